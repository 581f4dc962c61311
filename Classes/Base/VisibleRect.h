#pragma once
// The part of the 720 x 1280 design area that is on screen, and the points screens lay out by.
#include "eng/Types.h"

class VisibleRect {
 public:
  static eng::Rect getVisibleRect();
  static eng::Vec2 left();
  static eng::Vec2 right();
  static eng::Vec2 top();
  static eng::Vec2 bottom();
  static eng::Vec2 center();
  static eng::Vec2 leftTop();
  static eng::Vec2 rightTop();
  static eng::Vec2 leftBottom();
  static eng::Vec2 rightBottom();
  // Forgets the cached rectangle (a new engine in tests).
  static void reset();
};
