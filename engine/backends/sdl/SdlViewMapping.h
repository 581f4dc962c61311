#pragma once
// Where the design space lands in the window's pixels. The director owns the resolution policy;
// this only caches its scale and offset for a frame so every quad and every touch agree on them.
#include "eng/Types.h"

namespace eng {

class Backend;

struct SdlViewMapping {
  Size frame;              // drawable pixels
  Size design{720, 1280};  // design points
  float scale = 1;         // pixels per design point
  Vec2 offset;             // lower-left corner of the design area, in pixels from the bottom left

  // The director's scale and offset when a director runs on `owner`, else show-all of 720 x 1280.
  static SdlViewMapping forFrame(Size frame, const Backend* owner);

  // Design (y up) to pixels (y down, origin at the top left).
  Vec2 toPixels(Vec2 design) const {
    return {offset.x + design.x * scale, frame.height - (offset.y + design.y * scale)};
  }
  Vec2 toDesign(Vec2 pixelTopLeft) const {
    if (scale <= 0) return pixelTopLeft;
    return {(pixelTopLeft.x - offset.x) / scale, (frame.height - pixelTopLeft.y - offset.y) / scale};
  }
};

}  // namespace eng
