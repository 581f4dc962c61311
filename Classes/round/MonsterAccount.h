#pragma once
// A small monster figure of the settlement's stage strip: the monster (or its silhouette when the
// round never got there), which falls over with its kill reward rising above it when it was
// beaten, and hops when the round ended on it.
#include <memory>

#include "eng/Sprite.h"

namespace eng {
class LabelAtlas;
}

class MonsterAccount : public eng::Sprite {
 public:
  static constexpr float kScale = 0.6f;
  static constexpr float kBossScale = 0.8f;
  static constexpr float kTurnTime = 0.2f;
  static constexpr float kTurnBeaten = 45;
  static constexpr float kTurnLast = 80;
  // Seconds between one figure's fall and the next one's.
  static constexpr float kStepDelay = 0.15f;
  static constexpr float kHopTime = 25;
  static constexpr unsigned kHops = 50;
  static constexpr float kRewardTime = 2;
  static constexpr float kRewardScale = 0.8f;
  static constexpr int kRewardStep = 5000;
  static constexpr int kBestStageFactor = 5;
  static constexpr float kBossMarkRotation = -10;

  // Uses the round's current stage to choose monster or silhouette.
  static std::shared_ptr<MonsterAccount> createMonsterAcc(int stage);
  static std::shared_ptr<MonsterAccount> createMonsterAcc(int stage, int roundStage);
  bool init(int stage, int roundStage);

  // `beaten`: how many monsters the round killed.
  void monsterDownAction(int beaten);

  int getStage() const { return stage_; }
  bool isBoss() const { return stage_ % 5 == 0; }
  // The kill reward of a stage: 5000 per started decade, five times that on or above the
  // player's best stage.
  static int rewardFor(int stage, int bestStage);
  // The round's current stage (1 when no round is running).
  static int roundStage();
  // Set by monsterDownAction: the reward number (once shown) and the boss marker, both beside
  // the figure in its parent.
  eng::LabelAtlas* getRewardLabel() const { return reward_; }
  eng::Sprite* getBossMark() const { return bossMark_; }

 private:
  void showReward();
  void addBossMark();

  int stage_ = 0;
  eng::LabelAtlas* reward_ = nullptr;
  eng::Sprite* bossMark_ = nullptr;
};
