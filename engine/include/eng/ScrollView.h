#pragma once
// A window onto a larger container that the finger drags. The content offset is the position of
// the container's lower-left corner relative to the view's lower-left corner: (0, 0) shows the
// bottom-left of the content; a content taller than the view shows its top at
// y = viewHeight - contentHeight. The view clips what it draws to its own rectangle.
#include "eng/Node.h"
#include "eng/Touch.h"

namespace eng {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) {}
  // Zooming is not offered; kept so that delegates written for both compile unchanged.
  virtual void scrollViewDidZoom(ScrollView* view) {}
};

enum class ScrollDirection { None, Horizontal, Vertical, Both };

class ScrollView : public Node, public TouchDelegate {
 public:
  // A finger that moves less than this (design units) is a tap, not a drag.
  static constexpr float kDragThreshold = 10;
  // Time to slide back inside the bounds after a release out of them.
  static constexpr float kBounceDuration = 0.15f;

  static std::shared_ptr<ScrollView> create(const Size& viewSize, const NodePtr& container = nullptr);
  bool init() override;
  bool initWithViewSize(const Size& viewSize, const NodePtr& container = nullptr);

  void setViewSize(const Size& s);
  const Size& getViewSize() const { return viewSize_; }
  // The container holds what scrolls; its size is this node's content size.
  Node* getContainer() const { return container_.get(); }
  void setContainer(const NodePtr& container);
  void setContentSize(const Size& s) override;

  void setDirection(ScrollDirection d);
  ScrollDirection getDirection() const { return direction_; }

  // Animated: slides there in kBounceDuration. A non-bounceable view clamps to its bounds.
  void setContentOffset(Vec2 offset, bool animated = false);
  void setContentOffsetInDuration(Vec2 offset, float seconds);
  Vec2 getContentOffset() const;
  // The bounds of the offset at rest. Content smaller than the view rests at its left, and at
  // its top unless the view is told to rest it at the bottom.
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;
  void setBounceable(bool on) { bounceable_ = on; }
  bool isBounceable() const { return bounceable_; }

  // Touches: a targeted handler that takes touches inside the view rectangle while it and all
  // its ancestors are visible. It does not swallow by default: the lists built on it watch the
  // same touches from a handler of their own behind it (pull to refresh, where a pet was hit).
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setTouchPriority(int priority);
  int getTouchPriority() const { return priority_; }
  void setSwallowsTouches(bool on);
  bool isSwallowsTouches() const { return swallows_; }
  bool isDragging() const { return dragging_; }
  // True once the finger of the current (or last) touch has moved beyond kDragThreshold.
  bool isTouchMoved() const { return touchMoved_; }
  // True while sliding after a release (a fling or a bounce).
  bool isScrolling() const { return animating_ || decelerating_; }
  // Whether a design-space point lies inside the view rectangle.
  bool isPointInView(Vec2 designPoint) const;

  void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
  ScrollViewDelegate* getDelegate() const { return delegate_; }

  void onEnter() override;
  void onExit() override;
  void visit(Renderer& renderer, const DrawContext& parent) override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 protected:
  // Called after every change of the offset (subclasses lay out what became visible).
  virtual void scrollViewDidScroll();
  void setRestAtTop(bool on) { restAtTop_ = on; }
  // The offset moved inside the bounds on the axes this view scrolls along.
  Vec2 clampOffset(Vec2 offset) const;
  void stopScrolling();

 private:
  void applyOffset(Vec2 offset);
  void registerTouch();
  void relocate(bool animated);
  void step(float dt);
  Vec2 project(Vec2 v) const;
  void dragTo(Vec2 localPoint);

  NodePtr container_;
  Size viewSize_;
  ScrollDirection direction_ = ScrollDirection::Both;
  ScrollViewDelegate* delegate_ = nullptr;
  int priority_ = 0;
  int trackedTouch_ = -1;
  bool swallows_ = false;
  bool touchEnabled_ = true;
  bool bounceable_ = true;
  bool restAtTop_ = true;
  bool dragging_ = false;
  bool touchMoved_ = false;
  Vec2 dragAnchorPoint_;   // finger, in this node's space, when the drag started
  Vec2 dragAnchorOffset_;  // offset at that moment
  Vec2 lastFinger_;        // the finger's last point, in this node's space
  Vec2 lastStep_;          // the finger's last movement, for the fling
  double lastMoveTime_ = 0;
  // Sliding after a release.
  bool animating_ = false;
  bool decelerating_ = false;
  Vec2 animFrom_, animTo_;
  float animElapsed_ = 0, animDuration_ = 0;
  Vec2 velocity_;  // design units per second
};
using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace eng
