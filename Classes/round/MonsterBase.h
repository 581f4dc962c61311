#pragma once
// The monster standing above the board: hit points for its stage, a swaying picture, a hit-point
// bar, and the animations of its arrival, hits and death.
#include <memory>

#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"

class MonsterBase : public eng::Sprite {
 public:
  // Children by tag.
  static constexpr int kHpBarTag = 1;
  static constexpr int kPictureTag = 3;
  static constexpr int kLastStage = 30;

  // A monster for that stage, placed at the monster position.
  static std::shared_ptr<MonsterBase> createMonster(int stage);
  bool init(int stage);

  int getMonsterHP() const { return maxHp_; }
  int getMonsterCurrentHp() const { return currentHp_; }
  // The stage it was made for, reduced into 1..30 above the last boss.
  int getMonsterType() const { return type_; }
  bool isBoss() const { return type_ % 5 == 0; }
  // The picture's number: 1..30, repeating above stage 30.
  static int pictureTypeForStage(int stage);
  // The monster's name for the stage map (GBK, like the game's other texts); empty below stage 1.
  static const char* monsterName(int stage);

  // A bullet's damage; below zero hit points the stage goes up and the next monster comes.
  void reduceHP(int damage);
  // A pet's damage; a kill hands the overkill on to the next monster.
  void petReduceHp(int damage);
  // Boss 6's heal, never above the maximum.
  void addHP(int amount);

  void monsterBornedAction();
  void monsterBornedActionByPet(int n);
  void monsterDeadAction();
  void monsterDeadActionByPet();
  void monsterGetHertAction();
  void monsterGetHertByPet();
  // A boss leaning back as it uses a skill.
  void monsterShootAction();
  void playYanWuAnimation();

  void update(float dt) override;

  eng::Sprite* getPicture() const { return picture_.get(); }
  eng::ProgressTimer* getHpBar() const { return hpBar_.get(); }

 private:
  // The mint leaves pet skills 7 and 5 pay for a kill.
  void payKillMint();
  void showDamageNumber(int shown, bool byPet);
  // Where the arrival jump ends, 100 per chained pet kill to the right.
  void bornAt(eng::Vec2 target);

  int maxHp_ = 0;
  int currentHp_ = 0;
  int type_ = 0;
  std::shared_ptr<eng::Sprite> picture_;
  std::shared_ptr<eng::ProgressTimer> hpBar_;
  eng::Action* hurtShake_ = nullptr;
};
