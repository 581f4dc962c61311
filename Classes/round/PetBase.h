#pragma once
// A pet waiting at the top left of the round screen for its pet cube to reach the bottom.
#include <memory>

#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"

class PetBase : public eng::Sprite {
 public:
  static constexpr int kPictureTag = 1;
  static constexpr int kHaloTag = 21;

  static std::shared_ptr<PetBase> createPetBase(int type, int attack);
  bool init(int type, int attack);

  int getPetType() const { return type_; }
  int getAttack() const { return attack_; }
  // Where a pet waits.
  static eng::Vec2 getPetPosition();

  // The light of its entrance, then the halo.
  void playYanWuAnimation();
  void playGuanQuanAnimation();
  void removeGuanQuan();
  void playGongjiAnimation();

  eng::ProgressTimer* getPicture() const { return picture_.get(); }

 private:
  int type_ = 0;
  int attack_ = 0;
  std::shared_ptr<eng::ProgressTimer> picture_;
};
