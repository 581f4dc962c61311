#pragma once
// One stage's base on the stage map: the plate with the stage number, and above it the monster
// with its shadow and name once the player got that far (a win mark when it was beaten), or the
// monster's dark silhouette for a stage still ahead.
#include <memory>
#include <string>

#include "eng/Sprite.h"

namespace eng {
class Label;
class LabelAtlas;
}  // namespace eng

class MonsterBottom : public eng::Sprite {
 public:
  static constexpr int kTagNumber = 1;
  static constexpr int kTagFigure = 2;
  static constexpr int kTagShadow = 3;
  static constexpr int kTagName = 4;
  static constexpr int kTagWin = 5;
  // The topple: a quarter turn and a short jump down, in one second.
  static constexpr float kToppleTime = 1.0f;

  static std::shared_ptr<MonsterBottom> createMonsterBottom(int stage, int reachedStage);
  bool init(int stage, int reachedStage);

  // The monster falls over after `delay` seconds.
  void monsterBackDown(float delay);

  int getStage() const { return stage_; }
  // The monster or its silhouette.
  eng::Sprite* getMonster() const { return monster_; }
  eng::LabelAtlas* getNumber() const;
  // Null on stages ahead.
  eng::Label* getNameLabel() const;
  eng::Sprite* getShadow() const;
  // Null unless the stage was beaten.
  eng::Sprite* getWinMark() const;
  static bool isBossStage(int stage) { return stage % 5 == 0; }

 private:
  int stage_ = 0;
  eng::Sprite* monster_ = nullptr;
  std::string text_;
};
