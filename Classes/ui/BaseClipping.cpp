/*
 * Lays out the stage figures on one strip inside a clip and moves only that strip. Two things
 * drive it: clippingAction runs a timed move to a stage, and dragging sets velocity_, which update
 * turns into movement frame by frame. The first drag step cancels the timed move. update keeps the
 * strip between leftBound_ and kRightBound and chooses the damping.
 */
#include "ui/BaseClipping.h"

#include <cmath>

#include "eng/Actions.h"
#include "eng/ClippingNode.h"
#include "eng/Sprite.h"
#include "round/MonsterAccount.h"
#include "round/MonsterPictures.h"

namespace {
constexpr float kBounceDamping = 0.85f;
constexpr float kGlideDamping = 0.95f;
constexpr float kStopSpeed = 0.01f;
// The figures stand a little below the backing's middle, leaving room for the rising rewards.
constexpr float kFigureY = -20;
}  // namespace

bool BaseClipping::init() {
  if (!eng::Layer::init()) return false;
  // The settlement places this layer by its origin: the backing is centred on it.
  auto backing = monsterpic::picture("n_changwuliebiao.png");
  backing->setPosition(0, 0);
  addChild(backing, 0);
  backing_ = backing.get();
  const eng::Size size = backing_->getContentSize();

  auto clip = eng::ClippingNode::create(eng::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
  addChild(clip, 1);
  auto strip = eng::Node::create();
  strip->setPosition(0, 0);
  clip->addChild(strip);
  strip_ = strip.get();

  // The first figure stands half a slot inside the backing's left edge; figure s is s - 1 slots
  // further right.
  const float firstX = -size.width / 2 + kFigureSpacing / 2;
  figures_.clear();
  for (int s = 1; s <= kFigures; ++s) {
    auto figure = MonsterAccount::createMonsterAcc(s);
    if (!figure) return false;
    const float x = firstX + static_cast<float>(s - 1) * kFigureSpacing;
    figure->setPosition(x, kFigureY + (figure->isBoss() ? kBossRaise : 0));
    strip_->addChild(figure, 1);
    figures_.push_back(figure.get());
  }
  // 23 slots of 110.5 give -2541.5. The indexes need at least 29 figures, and the boss raise does
  // not matter as it changes only y.
  leftBound_ = figures_[5]->getPositionX() - figures_[28]->getPositionX();

  setTouchMode(true, true);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  scheduleUpdate();
  return true;
}

// Null for a stage outside the figures built.
MonsterAccount* BaseClipping::getFigure(int stage) const {
  if (stage < 1 || stage > static_cast<int>(figures_.size())) return nullptr;
  return figures_[static_cast<size_t>(stage - 1)];
}

void BaseClipping::clippingAction(int n) {
  // Stages 1 to 3 need no move. Stage 10 moves 7 steps, about 773.5 points left, in 2 seconds. The
  // move is relative, so it lands on its stage only from the strip's starting place.
  if (n > 3) {
    auto move = eng::MoveBy::create(kStepTime * static_cast<float>(n),
                                    eng::Vec2(-static_cast<float>(n - 3) * kStepPerStage, 0));
    move->setTag(kTagMove);
    strip_->runAction(move);
  }
  for (MonsterAccount* figure : figures_) figure->monsterDownAction(n - 1);
}

bool BaseClipping::onTouchBegan(eng::Touch* touch) {
  if (!isRunning() || !isVisibleInTree()) return false;
  if (!backing_->worldBoundingBox().containsPoint(touch->getLocation())) return false;
  // A finger put down stops the glide.
  velocity_ = 0;
  return true;
}

void BaseClipping::onTouchMoved(eng::Touch* touch) {
  // Keeps just the finger's last step; update does the moving.
  velocity_ = touch->getLocation().x - touch->getPreviousLocation().x;
  strip_->stopActionByTag(kTagMove);
}

// Works per frame and ignores the elapsed time. At x = 360 with velocity 10, x returns to 351, the
// velocity becomes -10, then -8.5 after damping, and x ends at 342.5.
void BaseClipping::update(float) {
  float x = strip_->getPositionX();
  if (x > kRightBound || x < leftBound_) {
    x = x > kRightBound ? kRightBound : leftBound_;
    velocity_ = -velocity_;
    damping_ = kBounceDamping;
  }
  if (std::fabs(velocity_) > kStopSpeed) {
    velocity_ *= damping_;
    x += velocity_;
  } else {
    velocity_ = 0;
    // The stronger bounce damping lasts until the strip has come to rest.
    damping_ = kGlideDamping;
  }
  strip_->setPositionX(x);
}
