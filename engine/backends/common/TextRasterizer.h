#pragma once
// Lays out and renders label text with SDL_ttf. Both backends go through here, so a label has
// the same size headless as on screen. Works without a video device.
#include <SDL2/SDL_surface.h>

#include <string>
#include <vector>

#include "eng/Texture.h"
#include "eng/Types.h"

namespace eng {

// The text block as an RGBA32 surface of exactly measureText(textBlock) pixels: white glyphs on
// transparent pixels (the label's colour comes from the tint). The caller frees it. Null only
// when SDL cannot allocate the surface. A missing font gives a transparent block of the
// estimated size (logged once).
SDL_Surface* renderTextSurface(const TextSpec& textBlock);

// Size of the rendered block: the box when both dimensions are given; the box width by the
// wrapped text's height when only the width is; else the widest line by the lines' height.
Size measureText(const TextSpec& textBlock);

// The lines the text is broken into for its box (one per paragraph when no width is given).
std::vector<std::string> wrapText(const TextSpec& textBlock);

// Closes the cached fonts (engine shutdown; the next call opens them again).
void shutdownTextRasterizer();

}  // namespace eng
