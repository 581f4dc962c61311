/*
 * Pairs an SDL texture with a weak token that decides at destruction whether the handle is still
 * freed.
 */
#include "sdl/SdlTexture.h"

namespace eng {

SdlTexture::SdlTexture(std::string path, int w, int h, SDL_Texture* tex, std::weak_ptr<void> rendererAlive)
    : Texture(std::move(path), w, h), tex_(tex), rendererAlive_(std::move(rendererAlive)) {}

SdlTexture::~SdlTexture() {
  if (tex_ && !rendererAlive_.expired()) SDL_DestroyTexture(tex_);
}

}  // namespace eng
