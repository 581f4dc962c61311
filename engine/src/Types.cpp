/*
 * Defines the colour constants and the arithmetic of rectangles and affine transforms, as
 * functions that return new values and change nothing.
 */
#include "eng/Types.h"

#include <algorithm>

namespace eng {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};

// An empty rectangle still counts as a point: (0,0,0,0) with (10,10,5,5) gives (0,0,15,15).
Rect Rect::unionWith(const Rect& r) const {
  float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
  float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& r) const {
  float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
  float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
  // Rectangles that are apart or merely share an edge give zero size, not a negative one.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::inverse() const {
  float det = a * d - b * c;
  // Such a transform flattens the plane and has no inverse.
  if (det == 0) return identity();
  float inv = 1.0f / det;
  Affine r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  // Undoes the move in inverted scale: scale 2 with tx 6 gives scale 0.5 and tx -3.
  r.tx = (c * ty - d * tx) * inv;
  r.ty = (b * tx - a * ty) * inv;
  return r;
}

Rect Affine::applyRect(const Rect& rc) const {
  // Under rotation or skew any corner can be the extreme one, so all four are transformed.
  Vec2 p[4] = {apply({rc.minX(), rc.minY()}), apply({rc.maxX(), rc.minY()}), apply({rc.maxX(), rc.maxY()}),
               apply({rc.minX(), rc.maxY()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace eng
