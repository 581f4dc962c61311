/*
 * Turns the director's visible origin and size into the edge, corner and centre points. Each point
 * is computed from getVisibleRect, which fills gVisible on demand and then returns the copy until
 * reset empties it. y grows upward, so the top points add the height and the bottom ones use
 * origin.y as it is.
 */
#include "Base/VisibleRect.h"

#include "eng/Director.h"

namespace {
eng::Rect gVisible;
}

eng::Rect VisibleRect::getVisibleRect() {
  // Computed the first time it is needed and kept: the view does not change during a run.
  if (gVisible.size.width == 0 && gVisible.size.height == 0) {
    // With no director yet the rectangle stays empty, so the next call asks again; until then the
    // points are all zero.
    if (auto* d = eng::Director::getInstance()) gVisible = eng::Rect(d->getVisibleOrigin(), d->getVisibleSize());
  }
  return gVisible;
}

void VisibleRect::reset() { gVisible = eng::Rect(); }

eng::Vec2 VisibleRect::left() {
  auto r = getVisibleRect();
  return {r.origin.x, r.origin.y + r.size.height / 2};
}
eng::Vec2 VisibleRect::right() {
  auto r = getVisibleRect();
  return {r.origin.x + r.size.width, r.origin.y + r.size.height / 2};
}
eng::Vec2 VisibleRect::top() {
  auto r = getVisibleRect();
  return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height};
}
eng::Vec2 VisibleRect::bottom() {
  auto r = getVisibleRect();
  return {r.origin.x + r.size.width / 2, r.origin.y};
}
eng::Vec2 VisibleRect::center() {
  auto r = getVisibleRect();
  return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}
eng::Vec2 VisibleRect::leftTop() {
  auto r = getVisibleRect();
  return {r.origin.x, r.origin.y + r.size.height};
}
eng::Vec2 VisibleRect::rightTop() {
  auto r = getVisibleRect();
  return {r.origin.x + r.size.width, r.origin.y + r.size.height};
}
eng::Vec2 VisibleRect::leftBottom() { return getVisibleRect().origin; }
eng::Vec2 VisibleRect::rightBottom() {
  auto r = getVisibleRect();
  return {r.origin.x + r.size.width, r.origin.y};
}
