/*
 * Shows a window of viewSize_ onto a container and lets a finger, a fling or a timed animation
 * move that container behind it. The scroll offset is simply the container's position, which
 * applyOffset sets before telling the delegate. While the finger is down the touch handlers feed
 * dragTo; on lifting, the view either starts a slowing slide or calls relocate to return within
 * the limits. Fling and animation share step and one scheduler key, and stopScrolling ends
 * whichever is running.
 */
#include "eng/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "eng/Backend.h"
#include "eng/Clock.h"
#include "eng/Director.h"

namespace eng {

namespace {
const std::string kScrollKey = "eng.scrollview.slide";
// A fling loses this share of its speed every 1/60 s, and stops below kMinFlingSpeed.
constexpr float kFlingFriction = 0.95f;
constexpr float kMinFlingSpeed = 60;  // design units per second: one unit per frame
// A finger that rested this long before lifting does not fling.
constexpr double kFlingMaxRest = 0.1;

// Without a Director both ends of a measurement read 0, so a lifted finger then counts as having
// just moved.
double nowSeconds() {
  auto* d = Director::getInstance();
  return d ? d->clock().monotonicSeconds() : 0;
}
}  // namespace

std::shared_ptr<ScrollView> ScrollView::create(const Size& viewSize, const NodePtr& container) {
  auto v = eng::create<ScrollView>();
  if (v && !v->initWithViewSize(viewSize, container)) return nullptr;
  return v;
}

bool ScrollView::init() { return initWithViewSize({200, 200}); }

bool ScrollView::initWithViewSize(const Size& viewSize, const NodePtr& container) {
  ignoreAnchorPointForPosition(true);
  setAnchorPoint({0, 0});
  viewSize_ = viewSize;
  setContainer(container ? container : Node::create());
  return true;
}

void ScrollView::setContainer(const NodePtr& container) {
  if (!container || container == container_) return;
  if (container_) removeChild(container_.get(), true);
  container_ = container;
  container_->ignoreAnchorPointForPosition(true);
  container_->setAnchorPoint({0, 0});
  container_->setPosition(0, 0);
  addChild(container_);
  // The base version is called on purpose: the override below would write the size back to the
  // container it came from.
  Node::setContentSize(container_->getContentSize());
}

void ScrollView::setContentSize(const Size& s) {
  Node::setContentSize(s);
  if (container_) container_->setContentSize(s);
}

void ScrollView::setViewSize(const Size& s) { viewSize_ = s; }

void ScrollView::setDirection(ScrollDirection d) { direction_ = d; }

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// The node's content size is that of the content, not of the window. A 200 high view on 500 high
// content gives y = -300, which shows the content's top. Content only 150 high gives 50: with
// restAtTop_ both limits are 50 and pin it to the top, otherwise both are 0 and it rests at the
// bottom.
Vec2 ScrollView::minContainerOffset() const {
  const Size& c = getContentSize();
  const float x = std::min(0.0f, viewSize_.width - c.width);
  float y = viewSize_.height - c.height;
  if (y > 0 && !restAtTop_) y = 0;
  return {x, y};
}

Vec2 ScrollView::maxContainerOffset() const {
  const float y = viewSize_.height - getContentSize().height;
  return {0, y > 0 && restAtTop_ ? y : 0};
}

// Only the axes that direction_ scrolls are limited; another axis passes through unchanged, so
// callers comparing result and input see no overrun there.
Vec2 ScrollView::clampOffset(Vec2 o) const {
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  if (direction_ == ScrollDirection::Horizontal || direction_ == ScrollDirection::Both)
    o.x = std::clamp(o.x, lo.x, hi.x);
  if (direction_ == ScrollDirection::Vertical || direction_ == ScrollDirection::Both) o.y = std::clamp(o.y, lo.y, hi.y);
  return o;
}

Vec2 ScrollView::project(Vec2 v) const {
  switch (direction_) {
    case ScrollDirection::Horizontal: return {v.x, 0};
    case ScrollDirection::Vertical: return {0, v.y};
    case ScrollDirection::Both: return v;
    case ScrollDirection::None: break;
  }
  return {};
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  stopScrolling();
  if (!bounceable_) offset = clampOffset(offset);
  // Moved from outside during a drag (a reload, say): the drag goes on from the new place.
  if (dragging_ && touchMoved_) {
    dragAnchorOffset_ = offset;
    dragAnchorPoint_ = lastFinger_;
  }
  applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
  stopScrolling();
  if (!bounceable_) offset = clampOffset(offset);
  if (seconds <= 0) {
    applyOffset(offset);
    return;
  }
  animating_ = true;
  animFrom_ = getContentOffset();
  animTo_ = offset;
  animElapsed_ = 0;
  animDuration_ = seconds;
  schedule([this](float dt) { step(dt); }, kScrollKey);
}

void ScrollView::stopScrolling() {
  if (animating_ || decelerating_) unschedule(kScrollKey);
  // step reads decelerating_ again after notifying the delegate, so a stop from inside that
  // callback ends the fling.
  animating_ = decelerating_ = false;
}

void ScrollView::applyOffset(Vec2 offset) {
  if (!container_) return;
  container_->setPosition(offset);
  scrollViewDidScroll();
}

void ScrollView::scrollViewDidScroll() {
  if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::relocate(bool animated) {
  const Vec2 now = getContentOffset();
  const Vec2 target = clampOffset(now);
  if (target == now) return;
  if (animated)
    setContentOffsetInDuration(target, kBounceDuration);
  else
    setContentOffset(target, false);
}

void ScrollView::step(float dt) {
  // The delegate may take this view off the screen from inside the scroll notification.
  auto keep = weak_from_this().lock();
  if (animating_) {
    animElapsed_ += dt;
    const float t = animDuration_ > 0 ? std::min(1.0f, animElapsed_ / animDuration_) : 1.0f;
    // Eases out: at half the time, t = 0.5 gives 1 - 0.25 = 0.75 of the way.
    const float eased = 1 - (1 - t) * (1 - t);
    const bool done = animElapsed_ >= animDuration_ - 1e-6f;
    if (done) {
      // The animation is closed before its last applyOffset, so a new one started by the delegate
      // from that notification is not unscheduled here.
      animating_ = false;
      unschedule(kScrollKey);
    }
    applyOffset(done ? animTo_ : animFrom_ + (animTo_ - animFrom_) * eased);
    return;
  }
  if (!decelerating_) return;
  const Vec2 next = getContentOffset() + velocity_ * dt;
  // The exponent ties the loss to time, not to frames: dt = 1/60 multiplies by 0.95, dt = 1/30 by
  // 0.95 squared. From 600 units per second the speed falls below 60 after 45 steps of 1/60 s.
  velocity_ = velocity_ * std::pow(kFlingFriction, dt * 60);
  applyOffset(next);
  if (!decelerating_) return;  // the notification stopped or restarted the slide
  // The slide may pass a limit with its last step; relocate then animates the content back, and
  // does nothing if it is within range.
  const bool outside = clampOffset(next) != next;
  if (outside || velocity_.length() < kMinFlingSpeed) {
    decelerating_ = false;
    unschedule(kScrollKey);
    relocate(true);
  }
}

bool ScrollView::isPointInView(Vec2 designPoint) const {
  const Vec2 local = convertToNodeSpace(designPoint);
  return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

void ScrollView::registerTouch() {
  auto* disp = TouchDispatcher::current();
  if (!disp) return;
  disp->addTargetedDelegate(this, priority_, swallows_);
}

// Switching off in mid-drag lets go of the finger and brings overpulled content back. Switching on
// while the node is not running only stores the flag, and onEnter registers later.
void ScrollView::setTouchEnabled(bool on) {
  if (touchEnabled_ == on) return;
  touchEnabled_ = on;
  if (!on) {
    if (dragging_) {
      dragging_ = false;
      trackedTouch_ = -1;
      relocate(true);
    }
    if (auto* disp = TouchDispatcher::current()) disp->removeDelegate(this);
  } else if (isRunning()) {
    registerTouch();
  }
}

void ScrollView::setTouchPriority(int priority) {
  if (priority_ == priority) return;
  priority_ = priority;
  if (auto* disp = TouchDispatcher::current())
    if (disp->isRegistered(this)) disp->setPriority(this, priority);
}

void ScrollView::setSwallowsTouches(bool on) {
  if (swallows_ == on) return;
  swallows_ = on;
  if (auto* disp = TouchDispatcher::current())
    if (disp->isRegistered(this)) registerTouch();
}

void ScrollView::onEnter() {
  if (touchEnabled_) registerTouch();
  Node::onEnter();
}

void ScrollView::onExit() {
  if (auto* disp = TouchDispatcher::current()) disp->removeDelegate(this);
  // A drag flag left set would make onTouchBegan refuse every touch once the view is back.
  dragging_ = false;
  trackedTouch_ = -1;
  Node::onExit();
}

void ScrollView::visit(Renderer& renderer, const DrawContext& parent) {
  if (!isVisible()) return;
  // This transform serves the clip alone; Node::visit still gets the parent's context. The clip
  // covers viewSize_, since the content size may be far larger.
  const Affine world = parent.world * nodeToParentTransform();
  renderer.pushClip(world.applyRect(Rect(0, 0, viewSize_.width, viewSize_.height)));
  Node::visit(renderer, parent);
  renderer.popClip();
}

// One finger is followed at a time, so a second is refused during a drag. Its points are kept in
// the view's own space, which stays still while the container moves.
bool ScrollView::onTouchBegan(Touch* touch) {
  if (!touchEnabled_ || dragging_ || !isRunning() || !isVisibleInTree()) return false;
  if (!isPointInView(touch->getLocation())) return false;
  // A finger on a sliding list stops it where it is.
  stopScrolling();
  trackedTouch_ = touch->getId();
  dragging_ = true;
  touchMoved_ = false;
  dragAnchorPoint_ = lastFinger_ = convertToNodeSpace(touch->getLocation());
  dragAnchorOffset_ = getContentOffset();
  lastStep_ = {};
  lastMoveTime_ = nowSeconds();
  return true;
}

void ScrollView::dragTo(Vec2 local) {
  lastFinger_ = local;
  if (!touchMoved_) {
    if ((local - dragAnchorPoint_).length() < kDragThreshold) return;
    // Scrolling starts from where the finger left the tap zone, so the content does not jump.
    touchMoved_ = true;
    dragAnchorPoint_ = local;
    dragAnchorOffset_ = getContentOffset();
    lastStep_ = {};
    lastMoveTime_ = nowSeconds();
    return;
  }
  const Vec2 before = getContentOffset();
  // The target comes from the anchor, not from adding up steps: with an anchor offset of -100, a
  // finger 30 units up gives -70 however many moves it took.
  Vec2 target = dragAnchorOffset_ + project(local - dragAnchorPoint_);
  if (!bounceable_) target = clampOffset(target);
  lastStep_ = target - before;
  lastMoveTime_ = nowSeconds();
  if (target != before) applyOffset(target);
}

void ScrollView::onTouchMoved(Touch* touch) {
  if (!dragging_ || touch->getId() != trackedTouch_) return;
  dragTo(convertToNodeSpace(touch->getLocation()));
}

void ScrollView::onTouchEnded(Touch* touch) {
  if (!dragging_ || touch->getId() != trackedTouch_) return;
  auto keep = weak_from_this().lock();
  // A lift without movement skips dragTo, which would record a zero step and wipe out the speed
  // the fling needs.
  if (touch->getDelta() != Vec2()) dragTo(convertToNodeSpace(touch->getLocation()));
  dragging_ = false;
  trackedTouch_ = -1;
  const bool recent = nowSeconds() - lastMoveTime_ <= kFlingMaxRest;
  // Input comes at most once a frame, so the last step is the finger's speed per frame.
  const Vec2 speed = lastStep_ * 60;
  const bool inside = clampOffset(getContentOffset()) == getContentOffset();
  // A last step of 4 units becomes 240 units per second and slides on. Slower than one unit per
  // frame, rested too long or already past a limit, the content is only brought back into range.
  if (touchMoved_ && recent && inside && speed.length() >= kMinFlingSpeed) {
    velocity_ = speed;
    decelerating_ = true;
    schedule([this](float dt) { step(dt); }, kScrollKey);
    return;
  }
  relocate(true);
}

void ScrollView::onTouchCancelled(Touch* touch) {
  if (!dragging_ || touch->getId() != trackedTouch_) return;
  dragging_ = false;
  trackedTouch_ = -1;
  relocate(true);
}

}  // namespace eng
