/*
 * Builds a round's monster and carries it from arrival through damage to death. Player and pet
 * hits lower currentHp_ through separate methods, while update copies the value to the bar each
 * frame. When it drops below zero, the hit tells the director, pays the kill's mint and asks the
 * monster area for the next monster, in that order. Whole-monster movement runs on this node,
 * whereas swaying, shaking and shooting run on the picture inside it, so the bar stays level
 * during those.
 */
#include "round/MonsterBase.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "pets_shops/PETSKILLTYPE.h"
#include "round/AnimotePack.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterHomeUI.h"
#include "round/MonsterPictures.h"

namespace {

constexpr int kHurtShakeTag = 7001;
constexpr int kEffectArrival = 41;
constexpr int kMintKindMonster = 2;
constexpr int kMintKindBoss = 3;

MonsterHomeUI* home() {
  GameUI* ui = GameUI::sharedManager();
  return ui ? ui->getMonsterUI() : nullptr;
}

// Ordered by picture type, with type 1 at index 0. The order must match the numbering of the
// z_monster pictures.
const char* const kMonsterNames[MonsterBase::kLastStage] = {
    "老鼠", "兔子", "金鱼",   "蝴蝶", "螳螂",   "鸡",   "海胆",   "鼹鼠",     "仓鼠", "龙猫",
    "猪",   "刺猬", "斑点狗", "狐狸", "哈巴狗", "猴子", "沙皮犬", "羊",       "马",   "牛",
    "熊猫", "蛇",   "狼",     "水獭", "袋鼠",   "狗熊", "豹",     "银背猩猩", "狮子", "虎"};

}  // namespace

const char* MonsterBase::monsterName(int stage) {
  // Stages below 1 would give a negative index, since pictureTypeForStage passes them through
  // unchanged.
  if (stage < 1) return "";
  return kMonsterNames[pictureTypeForStage(stage) - 1];
}

std::shared_ptr<MonsterBase> MonsterBase::createMonster(int stage) { return eng::create<MonsterBase>(stage); }

int MonsterBase::pictureTypeForStage(int stage) {
  if (stage <= kLastStage) return stage;
  // Pictures repeat after the last one: stage 31 uses picture 1 and stage 60 uses picture 30.
  return (stage - 1) % kLastStage + 1;
}

bool MonsterBase::init(int stage) {
  if (!eng::Sprite::init()) return false;
  type_ = pictureTypeForStage(stage);
  // Health comes from the real stage, not the repeated picture type, so stage 31 is not given
  // stage 1's value.
  maxHp_ = currentHp_ = GameDataManager::calculateMonsterHp(stage);

  char name[32];
  std::snprintf(name, sizeof name, "z_monster%d.png", type_);
  picture_ = monsterpic::picture(name);
  if (!picture_) return false;
  const eng::Size pic = picture_->getContentSize();
  // The pivot sits a fifth of the way up, so the monster rocks about its lower part. Lowering the
  // picture by the same fifth puts its bottom edge at -0.4 of its height, above the bar at -0.6.
  picture_->setAnchorPoint(eng::Vec2(0.5f, 0.2f));
  picture_->setPosition(0, -0.2f * pic.height);
  // The turns of 10, -20 and 10 degrees add up to zero, so the endless loop does not drift.
  picture_->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::RotateBy::create(0.8f, 10), eng::RotateBy::create(1.6f, -20), eng::RotateBy::create(0.8f, 10)})));
  addChild(picture_, 0, kPictureTag);

  if (isBoss()) {
    picture_->setScale(1.2f);
    if (auto glow = eng::Sprite::create()) {
      glow->setPosition(0, 20);
      if (AnimotePack* pack = AnimotePack::getInstance())
        glow->runAction(eng::RepeatForever::create(eng::Animate::create(pack->getAnimate(ANIMOTE_BOSS_GLOW))));
      addChild(glow, 1);
    }
  }

  const float barY = -0.6f * pic.height;
  if (auto frame = monsterpic::picture("z_shijiantiao.png")) {
    frame->setPosition(0, barY);
    addChild(frame, 2);
  }
  if (auto barPicture = monsterpic::picture("z_xueliangtiao.png")) {
    hpBar_ = eng::ProgressTimer::create(barPicture);
    hpBar_->setMidpoint(eng::Vec2(0, 0));
    // Only the width follows the percentage; with the midpoint at x = 0 the bar shrinks towards
    // its left end.
    hpBar_->setBarChangeRate(eng::Vec2(1, 0));
    hpBar_->setPercentage(100);
    hpBar_->setPosition(0, barY);
    addChild(hpBar_, 3, kHpBarTag);
  }
  setPosition(MonsterHomeUI::getTheMonsterPosition());
  scheduleUpdate();
  return true;
}

void MonsterBase::update(float) {
  // The bar is missing when its picture could not be loaded; the monster works without it.
  if (!hpBar_) return;
  const float percent = maxHp_ > 0 ? static_cast<float>(currentHp_) / maxHp_ * 100.0f : 0.0f;
  hpBar_->setPercentage(percent);
  // An empty bar stays empty: the dying monster keeps it while it spins away.
  if (percent <= 0) unscheduleUpdate();
}

void MonsterBase::bornAt(eng::Vec2 target) {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  // Starts 0.4 of the visible height above the target and drops onto it in 0.3 s; smoke, sound and
  // the board's shake follow on landing.
  setPosition(target + eng::Vec2(0, 0.4f * vis.size.height));
  if (isBoss())
    if (GameUI* ui = GameUI::sharedManager()) ui->displayBossComing();
  runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.3f, target), eng::CallFunc::create([this] { playYanWuAnimation(); })}));
}

void MonsterBase::monsterBornedAction() { bornAt(MonsterHomeUI::getTheMonsterPosition()); }

void MonsterBase::monsterBornedActionByPet(int n) {
  // Each step of n moves the landing place 100 to the right, so n = 2 lands 200 beside the usual
  // spot.
  bornAt(MonsterHomeUI::getTheMonsterPosition() + eng::Vec2(100.0f * n, 0));
}

void MonsterBase::playYanWuAnimation() {
  if (auto smoke = eng::Sprite::create()) {
    smoke->setScale(0.6f);
    // The bounding box is in this node's coordinates, so the smoke appears at the monster's lower
    // edge, boss scaling included.
    smoke->setPosition(0, picture_->boundingBox().minY());
    if (AnimotePack* pack = AnimotePack::getInstance())
      smoke->runAction(eng::Sequence::create(
          {eng::Animate::create(pack->getAnimate("z_petyan", 0.2f, 4)), eng::RemoveSelf::create()}));
    addChild(smoke, 5);
  }
  MusicManager::sharedManager()->playOneEffect(kEffectArrival);
  if (GameUI* ui = GameUI::sharedManager())
    if (CubeMatrixUI* board = ui->getCubeUI()) board->mainNodeShakeByPet();
}

void MonsterBase::monsterDeadAction() {
  // Ends an arrival or other movement still running on this node, which would otherwise compete
  // with the flight away.
  stopAllActions();
  const eng::Rect vis = VisibleRect::getVisibleRect();
  runAction(eng::Sequence::create(
      {eng::Spawn::create({eng::RotateBy::create(1.0f, 720), eng::ScaleTo::create(1.0f, 0.2f),
                           eng::MoveBy::create(1.0f, eng::Vec2(0.2f * vis.size.width, 0.1f * vis.size.height))}),
       eng::RemoveSelf::create()}));
}

void MonsterBase::monsterDeadActionByPet() {
  stopAllActions();
  // The half second leaves the pet's hit and its number visible before the monster spins off.
  runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { monsterDeadAction(); })}));
}

namespace {

eng::FiniteActionPtr hurtShake() {
  // The second half undoes the first: 20 out and 20 back, ending upright, so the picture returns
  // to its place after 0.2 s.
  return eng::Sequence::create(
      {eng::Spawn::create({eng::RotateTo::create(0.1f, 20), eng::MoveBy::create(0.1f, eng::Vec2(20, 20))}),
       eng::Spawn::create({eng::RotateTo::create(0.1f, 0), eng::MoveBy::create(0.1f, eng::Vec2(-20, -20))})});
}

}  // namespace

void MonsterBase::monsterGetHertAction() {
  // Hits can follow faster than the 0.2 s shake; one already running is left to finish. The pet's
  // version below has no such test and shakes on every hit.
  if (picture_->getActionByTag(kHurtShakeTag)) return;
  auto shake = hurtShake();
  shake->setTag(kHurtShakeTag);
  picture_->runAction(shake);
}

void MonsterBase::monsterGetHertByPet() {
  auto shake = hurtShake();
  shake->setTag(kHurtShakeTag);
  picture_->runAction(shake);
}

void MonsterBase::monsterShootAction() {
  picture_->runAction(eng::Sequence::create({eng::RotateTo::create(0.1f, -15), eng::RotateTo::create(0.1f, 0)}));
}

void MonsterBase::showDamageNumber(int shown, bool byPet) {
  char text[24];
  std::snprintf(text, sizeof text, "%d", shown);
  auto label = eng::Label::create(text, heitiFont(), 40);
  if (!label) return;
  label->setColor(eng::Color3B::RED);
  const eng::Rect pic = picture_->boundingBox();
  if (byPet) {
    label->setScale(1.75f);
    label->setPosition(pic.midX(), pic.minY() - 30);
    label->runAction(eng::Sequence::create({eng::FadeOut::create(2.5f), eng::RemoveSelf::create()}));
  } else {
    // Scatters the numbers of quick hits over the picture: rx = 3 and ry = 4 put one 30% across
    // and 20% up from the lower left corner.
    const int rx = getRandNums(10);
    const int ry = getRandNums(10);
    label->setPosition(pic.minX() + 0.1f * pic.size.width * rx, pic.minY() + 0.05f * pic.size.height * ry);
    label->runAction(eng::Sequence::create({eng::MoveBy::create(0.5f, eng::Vec2(20, 60)), eng::RemoveSelf::create()}));
  }
  addChild(label, 6);
}

void MonsterBase::payKillMint() {
  GameDirector* director = GameDirector::sharedManager();
  GameUI* ui = GameUI::sharedManager();
  if (!ui) return;
  // The two skills are checked separately, so a boss can pay both kinds of mint for one kill.
  if (director->IsHaveThisSkill(PETSKILL_MONSTER_MINT)) ui->displayBoHeAction(getPosition(), kMintKindMonster);
  if (isBoss() && director->IsHaveThisSkill(PETSKILL_BOSS_MINT)) ui->displayBoHeAction(getPosition(), kMintKindBoss);
}

void MonsterBase::reduceHP(int damage) {
  currentHp_ -= damage;
  monsterGetHertAction();
  showDamageNumber(damage, false);
  // Exactly zero leaves it standing.
  if (currentHp_ >= 0) return;
  // Bringing in the next monster may release this one while its method is still running; the
  // reference holds it until the return.
  auto keep = sharedFromThis();
  GameDirector::sharedManager()->guankaUpgrad();
  // Paid before the area changes monsters, because the mint starts from this one's position.
  payKillMint();
  if (MonsterHomeUI* area = home()) area->initCurrentMonster();
}

void MonsterBase::petReduceHp(int damage) {
  const int before = currentHp_;
  currentHp_ -= damage;
  monsterGetHertByPet();
  // Shows no more than the health that was left, unlike reduceHP. With 300 left and a hit of 500
  // the number is 300, currentHp_ becomes -200, and the remaining 200 is handed to the area for
  // the next monster.
  showDamageNumber(damage > before ? before : damage, true);
  if (currentHp_ >= 0) return;
  auto keep = sharedFromThis();
  GameDirector::sharedManager()->guankaUpgrad();
  payKillMint();
  if (MonsterHomeUI* area = home()) area->initCurrentMonsterWhenPetAttack(-currentHp_);
}

void MonsterBase::addHP(int amount) {
  currentHp_ += amount;
  // Healing stops at the maximum, but the label shows the full amount: at 950 of 1000, adding 100
  // gives 1000 and displays +100.
  if (currentHp_ > maxHp_) currentHp_ = maxHp_;
  char text[24];
  std::snprintf(text, sizeof text, "+%d", amount);
  auto label = eng::Label::create(text, heitiFont(), 50);
  if (!label) return;
  label->setColor(eng::Color3B::GREEN);
  const eng::Rect pic = picture_->boundingBox();
  label->setPosition(pic.midX() - 0.2f * pic.size.width, pic.midY() - 0.1f * pic.size.height);
  label->runAction(eng::Sequence::create(
      {eng::Spawn::create({eng::MoveBy::create(1.0f, eng::Vec2(0, 50)), eng::FadeOut::create(1.0f)}),
       eng::RemoveSelf::create()}));
  addChild(label, 6);
}
