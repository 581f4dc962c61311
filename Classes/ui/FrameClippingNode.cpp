/*
 * Builds a clipped list of reward lines and moves it with the finger and then with inertia. The
 * setup step fills the list, puts it back at its low bound and decides from the line count whether
 * touches and per-frame updates run. Touch handlers do not move the list themselves: they leave a
 * velocity and a dragging flag, which update reads to shift it. While nothing is dragged, update
 * also holds the list between its two bounds and bounces it there. Velocity is in units per update
 * call, so elapsed time plays no part.
 */
#include "ui/FrameClippingNode.h"
#include "Base/GameUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Base/VisibleRect.h"
#include "eng/ClippingNode.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "ui/FrameTypes.h"

namespace {
constexpr float kBounceDamping = 0.85f;
constexpr float kGlideDamping = 0.95f;
constexpr float kStopSpeed = 0.01f;
constexpr float kAmountSize = 38;
// Where the title sits in the list, so that it shows at the top of the panel at rest.
constexpr float kTitleY = FrameClippingNode::kPanelHeight - FrameClippingNode::kLowBound - 40;

}  // namespace

// Types 3 to 10 index the props table after subtracting 3, so 5 gives x_props_3.png. A type
// outside 0 to 10 gives an empty name.
const char* FrameClippingNode::iconOf(int giveType) {
  static const char* const kProps[] = {"x_props_1.png", "x_props_2.png", "x_props_3.png", "x_props_4.png",
                                       "x_props_5.png", "x_props_6.png", "x_props_7.png", "x_props_8.png"};
  switch (giveType) {
    case 0: return "x_MintMax.png";
    case 1: return "x_CrytalIcon.png";
    case 2: return "w_bigtili.png";
    default:
      if (giveType >= 3 && giveType <= 10) return kProps[giveType - 3];
      return "";
  }
}

bool FrameClippingNode::init() {
  if (!eng::Layer::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  setContentSize({kPanelWidth, kPanelHeight});
  // The clip is a child of this layer, so the layer's own position is subtracted to turn the
  // screen point into local coordinates. This needs setPosition to have run already.
  setPosition(vis.origin.x + 0.19f * vis.size.width, vis.origin.y + 0.36f * vis.size.height);
  // The clip is the panel's size centred on the visible area.
  const eng::Vec2 clipOrigin = VisibleRect::center() - eng::Vec2(kPanelWidth / 2, kPanelHeight / 2) - getPosition();
  clip_ = eng::ClippingNode::create(eng::Rect(clipOrigin, {kPanelWidth, kPanelHeight}));
  addChild(clip_);
  list_ = eng::Node::create();
  list_->setPosition(0, kLowBound);
  clip_->addChild(list_);
  return true;
}

// May be called again on the same node: old lines are removed and the scroll state starts afresh.
void FrameClippingNode::setup(int frameType, const std::vector<int>& kinds, const std::vector<int>& amounts,
                              bool compensationShown) {
  frameType_ = frameType;
  list_->removeAllChildren();
  const eng::Size vis = VisibleRect::getVisibleRect().size;
  const float midX = kPanelWidth / 2;

  float y = kTitleY;
  if (compensationShown) {
    auto title = eng::Sprite::createWithSpriteFrameName("w_buySuccessText2.png");
    title->setPosition(midX, y);
    list_->addChild(title);
    // The lowered y serves the subtitle, which hangs from its top edge. Reward lines are measured
    // from kTitleY, so they keep their places under either title.
    y -= title->getContentSize().height / 2 + 10;
    auto sub = eng::Sprite::createWithSpriteFrameName("w_emialTitle.png");
    sub->setAnchorPoint({0.5f, 1});
    sub->setPosition(midX, y);
    list_->addChild(sub);
  } else {
    const char* name = nullptr;
    switch (frameType) {
      case FRAME_BUCHANG: name = "w_systemAll.png"; break;
      case FRAME_ACTIVEMAIL: name = "w_activeRewardTitle.png"; break;
      case FRAME_WELFARE: name = "w_buySuccessText2.png"; break;
      case FRAME_LOGINMAIL: name = "w_denglujiangltitle.png"; break;
      default: break;
    }
    if (name) {
      auto title = eng::Sprite::createWithSpriteFrameName(name);
      title->setPosition(midX, y);
      list_->addChild(title);
    }
  }

  const size_t n = std::min(kinds.size(), amounts.size());
  const float gap = 0.08f * vis.height;
  for (size_t i = 0; i < n; ++i) {
    // kTitleY is 350 - 200 - 40 = 110. With a visible height of 1000 the gap is 80, so the lines
    // sit at 30, -50, -130 and so on.
    const float lineY = kTitleY - gap * static_cast<float>(i + 1);
    auto icon = eng::Sprite::createWithSpriteFrameName(iconOf(kinds[i]));
    icon->setPosition(midX - 60, lineY);
    list_->addChild(icon);
    char text[24];
    std::snprintf(text, sizeof text, "+%d", amounts[i]);
    auto amount = eng::Label::create(text, heitiFont(), kAmountSize);
    amount->setAnchorPoint({0, 0.5f});
    amount->setPosition(midX, lineY);
    list_->addChild(amount);
  }
  lines_ = static_cast<int>(n);
  // Three lines give 100 and five give 300. One line gives -100, which does no harm because update
  // is not scheduled below three lines.
  extent_ = static_cast<float>(lines_) * 100 - 200;
  velocity_ = 0;
  damping_ = kGlideDamping;
  dragging_ = false;
  list_->setPosition(0, kLowBound);

  // Two lines fit the panel: nothing to scroll.
  if (canScroll()) {
    setTouchMode(true, true);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    scheduleUpdate();
  } else {
    // An earlier setup with more lines may have left touches and updates on, so both are switched
    // off here.
    setTouchEnabled(false);
    unscheduleUpdate();
  }
}

// Refuses touches outside the panel, compared in world coordinates like the touch itself. An
// accepted touch stops a list that is still gliding.
bool FrameClippingNode::onTouchBegan(eng::Touch* touch) {
  if (!canScroll() || !isRunning() || !isVisibleInTree()) return false;
  const eng::Rect panel = eng::Rect(convertToWorldSpace({0, 0}), getContentSize());
  if (!panel.containsPoint(touch->getLocation())) return false;
  velocity_ = 0;
  return true;
}

// The last finger step becomes the velocity, so a quick flick carries on after release. Dragging
// starts here and not at touch down, so a still finger does not lift the bounds.
void FrameClippingNode::onTouchMoved(eng::Touch* touch) {
  velocity_ = touch->getLocation().y - touch->getPreviousLocation().y;
  dragging_ = true;
}

void FrameClippingNode::onTouchEnded(eng::Touch*) { dragging_ = false; }

// Bounds apply once the finger is off. With five lines the upper bound is 300 + 200 = 500: a list
// at 503 moving by 10 is set to 500, turned to -10, damped to -8.5 and ends at 491.5. The stronger
// bounce damping then stays until the list stops.
void FrameClippingNode::update(float) {
  const float high = extent_ + kLowBound;
  float y = list_->getPositionY();
  if (!dragging_ && (y >= high || y <= kLowBound)) {
    y = y >= high ? high : kLowBound;
    velocity_ = -velocity_;
    damping_ = kBounceDamping;
  }
  // A glide starting at 10 falls below the stop speed after about 135 updates, having moved the
  // list roughly 190 units.
  if (std::fabs(velocity_) > kStopSpeed) {
    velocity_ *= damping_;
    y += velocity_;
  } else {
    velocity_ = 0;
    damping_ = kGlideDamping;
  }
  list_->setPositionY(y);
}
