/*
 * Runs the duel area of a round: it puts up the monster for the director's current stage, brings
 * in the current pet and plays that pet's attack. A pet's blow goes from deadPetAction through
 * monsterReduceHpByPet into the monster, and initCurrentMonsterWhenPetAttack passes any overkill
 * to the next one. chainCount_ grows with each monster brought in that way and decides its depth,
 * until removeDeadPet resets it. That method also brings in the next pet while the round has one
 * left.
 */
#include "round/MonsterHomeUI.h"

#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "pets_shops/PETSKILLTYPE.h"
#include "round/AnimotePack.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterBase.h"
#include "round/MonsterPictures.h"
#include "round/PetBase.h"

namespace {

constexpr int kEffectHit = 10;

}  // namespace

bool MonsterHomeUI::init() {
  if (!eng::Layer::init()) return false;
  monster_ = MonsterBase::createMonster(GameDirector::sharedManager()->getCurrentGuanKa());
  if (!monster_) return false;
  addChild(monster_, 0);
  monster_->monsterBornedAction();
  return true;
}

// On a visible area of 640 by 960 starting at 0, this is (441.6, 787.2).
eng::Vec2 MonsterHomeUI::getTheMonsterPosition() {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  return {vis.maxX() - 0.31f * vis.size.width, vis.maxY() - 0.18f * vis.size.height};
}

eng::Rect MonsterHomeUI::getTheMonsterRect() {
  // Every monster is hit inside the first one's frame, whatever its own picture.
  static eng::Size size;
  // The size is read once and kept for later calls; while the picture can't be had, the width
  // stays 0 and the next call tries again.
  if (size.width <= 0)
    if (auto pic = monsterpic::picture("z_monster1.png")) size = pic->getContentSize();
  const eng::Vec2 p = getTheMonsterPosition();
  return {p.x - size.width / 2, p.y - size.height / 2, size.width, size.height};
}

void MonsterHomeUI::initCurrentMonster() {
  auto old = monster_;
  monster_ = MonsterBase::createMonster(GameDirector::sharedManager()->getCurrentGuanKa());
  if (!monster_) {
    // Without a successor the old monster stays current, with no score and no death.
    monster_ = old;
    return;
  }
  addChild(monster_, kBaseMonsterZ - chainCount_);
  monster_->monsterBornedAction();
  if (old) {
    GameDirector::sharedManager()->addScore(old->getMonsterHP(), SCORE_MONSTERKILL);
    old->monsterDeadAction();
  }
}

// The stage must be raised before this call, since the newcomer is made for the director's current
// stage. petReduceHp can lead back here when the rest kills the newcomer too, so monster_ and
// chainCount_ are updated first. The second monster of a chain gets z 2, behind the first at 3.
void MonsterHomeUI::initCurrentMonsterWhenPetAttack(int n) {
  auto old = monster_;
  monster_ = MonsterBase::createMonster(GameDirector::sharedManager()->getCurrentGuanKa());
  if (!monster_) {
    monster_ = old;
    return;
  }
  ++chainCount_;
  addChild(monster_, kBaseMonsterZ - chainCount_);
  monster_->monsterBornedActionByPet(chainCount_);
  if (old) old->monsterDeadActionByPet();
  // What the pet's blow had left over goes on into the newcomer, which may fall to it too.
  if (n > 0) monster_->petReduceHp(n);
}

// True turns touches on, false turns them off.
void MonsterHomeUI::setBlock(bool enabled) { setTouchEnabled(enabled); }

void MonsterHomeUI::initCurrentPet() {
  const PETDATA data = GameDirector::sharedManager()->getCurrentPetData();
  if (pet_) pet_->removeFromParent();
  pet_ = PetBase::createPetBase(data.petId, data.attack);
  if (!pet_) return;
  addChild(pet_, kPetZ);
  newPetAction();
}

void MonsterHomeUI::newPetAction() {
  if (!pet_) return;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 place = PetBase::getPetPosition();
  pet_->setPosition(place - eng::Vec2(0, 0.12f * vis.size.height));
  PetBase* pet = pet_.get();
  // The plain pointer is enough because the action runs on the pet itself.
  pet_->runAction(eng::Sequence::create({eng::JumpTo::create(0.7f, place, 0.2f * vis.size.height, 1),
                                         eng::CallFunc::create([pet] { pet->playYanWuAnimation(); })}));
}

void MonsterHomeUI::deadPetAction() {
  if (!pet_) return;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 monster = getTheMonsterPosition();
  PetBase* pet = pet_.get();
  // Ends an entry jump still under way, which would pull the pet back to its place.
  pet->stopAllActions();
  // The hit lands 1.8 seconds in (1.5 + 0.1 + 0.2), with the pet turned by 45 degrees, and the pet
  // is removed at 2.6 seconds, a quarter of the width beyond the right edge.
  pet->runAction(eng::Sequence::create({
      eng::DelayTime::create(1.5f),
      eng::CallFunc::create([pet] { pet->removeGuanQuan(); }),
      eng::Spawn::create(
          {eng::MoveTo::create(0.1f, eng::Vec2(vis.midX() - 150, monster.y)), eng::RotateBy::create(0.1f, 15)}),
      eng::Spawn::create(
          {eng::MoveTo::create(0.2f, eng::Vec2(monster.x - 100, monster.y)), eng::RotateBy::create(0.2f, 30)}),
      eng::CallFunc::create([this, pet] {
        pet->playGongjiAnimation();
        MusicManager::sharedManager()->playOneEffect(kEffectHit);
        if (GameUI* ui = GameUI::sharedManager()) ui->displayBossOutAction();
        monsterReduceHpByPet();
      }),
      eng::DelayTime::create(0.5f),
      eng::MoveTo::create(0.3f, eng::Vec2(vis.minX() + 1.25f * vis.size.width, vis.maxY() - 0.18f * vis.size.height)),
      eng::CallFunc::create([this] { removeDeadPet(); }),
  }));
}

void MonsterHomeUI::monsterReduceHpByPet() {
  if (!pet_ || !monster_) return;
  GameDirector* director = GameDirector::sharedManager();
  int damage = pet_->getAttack();
  if (director->IsHaveThisSkill(PETSKILL_EXTRA_DAMAGE)) damage += director->getThisSkillNum(PETSKILL_EXTRA_DAMAGE);
  monster_->petReduceHp(damage);
}

void MonsterHomeUI::removeDeadPet() {
  chainCount_ = 0;
  if (monster_) {
    // A monster that came in during a chain stands off to the side, so the survivor slides back to
    // the normal place and depth.
    monster_->runAction(eng::MoveTo::create(0.5f, getTheMonsterPosition()));
    reorderChild(monster_.get(), kBaseMonsterZ);
  }
  // The pet's own action is what calls here: keep it alive until the call returns.
  auto leaving = pet_;
  pet_.reset();
  if (leaving) leaving->removeFromParent();

  GameDirector* director = GameDirector::sharedManager();
  const int next = director->getCurrentPet() + 1;
  // With three pets, index 2 is the last: next is 3, nothing enters, and pet_ stays null, which
  // makes deadPetAction return at once.
  if (next < static_cast<int>(director->getPetVec().size())) {
    couldCount_ = true;
    // Must come before initCurrentPet, which reads the current pet's data.
    director->setCurrentPet(next);
    initCurrentPet();
  }
}
