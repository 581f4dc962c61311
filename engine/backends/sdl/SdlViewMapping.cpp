/*
 * Fills a frame's mapping from the director or, without one on this backend, by a centred fit.
 */
#include "sdl/SdlViewMapping.h"

#include <algorithm>

#include "eng/Director.h"

namespace eng {

SdlViewMapping SdlViewMapping::forFrame(Size frame, const Backend* owner) {
  SdlViewMapping m;
  m.frame = frame;
  if (Director* d = Director::getInstance(); d && &d->backend() == owner) {
    m.design = d->getDesignResolutionSize();
    m.scale = d->getViewScale();
    m.offset = d->getViewOffset();
    return m;
  }
  if (frame.empty()) return m;
  m.scale = std::min(frame.width / m.design.width, frame.height / m.design.height);
  // A 1080 x 1280 frame gives scale 1 and offset (180, 0): equal side bars.
  m.offset = {(frame.width - m.design.width * m.scale) / 2, (frame.height - m.design.height * m.scale) / 2};
  return m;
}

}  // namespace eng
