#pragma once
// Draws one picture of the pack with cairo and pango, in the pack's single friendly style.
#include <cairo.h>

#include <string>

#include "Manifest.h"

namespace assetgen {

// Family used for every Chinese text drawn into pictures (labels on buttons, titles, names).
inline constexpr const char* kLabelFont = "WenQuanYi Zen Hei";

// Renders a picture entry into a new ARGB32 surface of exactly the entry's size. The caller owns it.
cairo_surface_t* renderPicture(const Entry& e);
// Renders a glyph atlas: one row of atlasCount() glyphs, each width x height.
cairo_surface_t* renderAtlas(const Entry& e);

}  // namespace assetgen
