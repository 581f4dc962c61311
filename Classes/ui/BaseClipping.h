#pragma once
// The settlement's strip of the thirty stage figures, clipped to its backing: it moves to the
// stage the round ended on, every figure shows how it fared, and the player can drag it sideways;
// it runs on with inertia and bounces back at its ends.
#include <memory>
#include <vector>

#include "eng/Layer.h"

namespace eng {
class ClippingNode;
class Sprite;
}  // namespace eng
class MonsterAccount;

class BaseClipping : public eng::Layer {
 public:
  static constexpr int kFigures = 30;
  static constexpr int kTouchPriority = -125;
  // How far the strip moves per stage beyond the third, a float just below 110.5.
  static constexpr float kStepPerStage = 110.49999f;
  // Figures stand one slot apart; a slot is the strip's per-stage move, rounded up so that the
  // move for stage 26 still ends inside the strip's left bound.
  static constexpr float kFigureSpacing = 110.5f;
  static constexpr float kBossRaise = 10;
  static constexpr float kStepTime = 0.2f;
  static constexpr float kRightBound = 351;
  static constexpr int kTagMove = 7;

  static std::shared_ptr<BaseClipping> create() { return eng::create<BaseClipping>(); }
  bool init() override;

  // The round ended on stage n.
  void clippingAction(int n);

  bool onTouchBegan(eng::Touch* touch) override;
  void onTouchMoved(eng::Touch* touch) override;
  // One frame of inertia and bounce.
  void update(float dt) override;

  eng::Node* getStrip() const { return strip_; }
  eng::Sprite* getBacking() const { return backing_; }
  // 1-based.
  MonsterAccount* getFigure(int stage) const;
  float getVelocity() const { return velocity_; }
  float getDamping() const { return damping_; }
  // The x distance between figures 6 and 29: negative.
  float getLeftBound() const { return leftBound_; }

 private:
  std::vector<MonsterAccount*> figures_;
  eng::Node* strip_ = nullptr;
  eng::Sprite* backing_ = nullptr;
  float velocity_ = 0;
  float damping_ = 0.95f;
  float leftBound_ = 0;
};
