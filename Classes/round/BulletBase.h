#pragma once
// A bullet fired by a removed cube: it flies straight at the monster and hits whatever monster
// stands there when it arrives.
#include <memory>

#include "eng/Sprite.h"

class BulletBase : public eng::Sprite {
 public:
  // A bullet at the point with the player's current attack and bonuses.
  static std::shared_ptr<BulletBase> createBullet(eng::Vec2 point);
  bool init(eng::Vec2 point);

  // Launches it at the monster after a short wait.
  void shootAction();
  void setIsMainBullet(bool on) { mainBullet_ = on; }
  bool getIsMainBullet() const { return mainBullet_; }
  int getBulletGrade() const { return grade_; }
  int getAttack() const { return attack_; }
  // The attack a bullet made now would carry.
  static int currentAttack();

  void update(float dt) override;

 private:
  void hitMonster();

  int grade_ = 0;
  int attack_ = 0;
  bool mainBullet_ = false;
  bool flying_ = false;
  eng::Rect target_;  // the monster's rectangle, fixed for the bullet's flight
};
