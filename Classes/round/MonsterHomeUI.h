#pragma once
// The monster area of the round screen: the current monster, the pet waiting to attack it, and
// the hand-over from one to the next.
#include <memory>

#include "eng/Layer.h"

class MonsterBase;
class PetBase;

class MonsterHomeUI : public eng::Layer {
 public:
  static constexpr int kBaseMonsterZ = 4;
  static constexpr int kPetZ = 8;

  static std::shared_ptr<MonsterHomeUI> create() { return eng::create<MonsterHomeUI>(); }
  bool init() override;

  // After a bullet kill (the stage already raised): the next monster, the kill score, the death.
  void initCurrentMonster();
  // After a pet kill: the next monster beside the chain, no kill score.
  void initCurrentMonsterWhenPetAttack(int n);

  static eng::Vec2 getTheMonsterPosition();
  static eng::Rect getTheMonsterRect();
  MonsterBase* getMonster() const { return monster_.get(); }
  PetBase* getPet() const { return pet_.get(); }
  int getChainCount() const { return chainCount_; }
  bool getIsCouldCount() const { return couldCount_; }
  void setIsCouldCount(bool on) { couldCount_ = on; }
  void setBlock(bool enabled);

  // The current pet of the round enters.
  void initCurrentPet();
  void newPetAction();
  // The pet's leap at the monster, its hit and its leaving.
  void deadPetAction();
  void monsterReduceHpByPet();
  void removeDeadPet();

 private:
  std::shared_ptr<MonsterBase> monster_;
  std::shared_ptr<PetBase> pet_;
  int chainCount_ = 0;
  bool couldCount_ = true;
};
