#pragma once
// A picture uploaded to the SDL renderer. The renderer frees every texture it still has when it
// is destroyed, so a texture that outlives the backend (a test holding a sprite, say) must not
// free its handle again: it watches the renderer's life token.
#include <SDL.h>

#include <memory>

#include "eng/Texture.h"

namespace eng {

class SdlTexture : public Texture {
 public:
  // Takes ownership of `tex` (may be null for an empty text block).
  SdlTexture(std::string path, int w, int h, SDL_Texture* tex, std::weak_ptr<void> rendererAlive);
  ~SdlTexture() override;
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;

  // Null once the renderer is gone or when there is nothing to draw.
  SDL_Texture* handle() const { return rendererAlive_.expired() ? nullptr : tex_; }

 private:
  SDL_Texture* tex_;
  std::weak_ptr<void> rendererAlive_;
};

}  // namespace eng
