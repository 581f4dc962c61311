/*
 * Builds one figure of the settlement strip and plays its part in the result. The stage is
 * compared with the round's stage to choose the picture, and later with the number of beaten
 * monsters to choose falling, hopping or standing still. Reward number and boss mark are added to
 * the figure's parent, so monsterDownAction must be called after the figure has been placed there;
 * the parent owns both.
 */
#include "round/MonsterAccount.h"

#include <cstdio>

#include "Base/SceneManager.h"
#include "Base/SceneTypes.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/LabelAtlas.h"
#include "eng/SpriteFrameCache.h"
#include "round/GameDirector.h"
#include "round/MonsterPictures.h"

namespace {

// Prefers a frame from the loaded sheets and falls back to a separate image file of the same name.
bool initPicture(eng::Sprite& sprite, const std::string& name) {
  if (auto* frames = eng::SpriteFrameCache::getInstance())
    if (auto frame = frames->spriteFrameByName(name)) return sprite.initWithSpriteFrame(frame);
  return sprite.initWithFile(name);
}

}  // namespace

int MonsterAccount::roundStage() {
  // Outside the game scene there is no round to ask.
  if (SceneManager::sharedManager()->getCurrentScene() != SCENE_GAME) return 1;
  return GameDirector::sharedManager()->getCurrentGuanKa();
}

std::shared_ptr<MonsterAccount> MonsterAccount::createMonsterAcc(int stage) {
  return createMonsterAcc(stage, roundStage());
}

std::shared_ptr<MonsterAccount> MonsterAccount::createMonsterAcc(int stage, int roundStage) {
  return eng::create<MonsterAccount>(stage, roundStage);
}

bool MonsterAccount::init(int stage, int roundStage) {
  char name[32];
  // With the round at stage 7, figure 7 uses z_monster7.png and figure 8 the silhouette
  // zy_monster8.png.
  std::snprintf(name, sizeof name, stage > roundStage ? "zy_monster%d.png" : "z_monster%d.png", stage);
  if (!initPicture(*this, name)) return false;
  // Set before the scale, because isBoss works from stage_.
  stage_ = stage;
  setScale(isBoss() ? kBossScale : kScale);
  return true;
}

int MonsterAccount::rewardFor(int stage, int bestStage) {
  // Integer division groups stages by ten: stage 10 gives 5000, stage 11 gives 10000. Stage 23
  // gives 15000, or 75000 when the best stage is 23 or lower.
  const int reward = kRewardStep * ((stage - 1) / 10) + kRewardStep;
  return stage >= bestStage ? kBestStageFactor * reward : reward;
}

void MonsterAccount::monsterDownAction(int beaten) {
  // With three beaten, figures 1 and 2 tip by 45 degrees after 0.15 and 0.3 s, figure 3 by 80
  // after 0.45 s, and figure 4 hops; later figures stay as they are.
  if (stage_ <= beaten) {
    if (isBoss()) addBossMark();
    const float turn = stage_ < beaten ? kTurnBeaten : kTurnLast;
    runAction(eng::Sequence::create({eng::DelayTime::create(kStepDelay * static_cast<float>(stage_)),
                                     eng::CallFunc::create([this] { showReward(); }),
                                     eng::RotateBy::create(kTurnTime, turn)}));
  } else if (stage_ == beaten + 1) {
    if (isBoss()) addBossMark();
    const float height = getContentSize().height * getScaleY();
    runAction(eng::JumpBy::create(kHopTime, eng::Vec2(0, 0), 0.2f * height, kHops));
  }
}

void MonsterAccount::addBossMark() {
  eng::Node* parent = getParent();
  // Without a parent there is nowhere to put the mark, and a repeated call must not add a second
  // one.
  if (!parent || bossMark_) return;
  const eng::Size size = boundingBox().size;
  auto mark = monsterpic::picture("boss.png");
  mark->setRotation(kBossMarkRotation);
  mark->setPosition(getPosition() + eng::Vec2(0.3f * size.width, 0.4f * size.height));
  parent->addChild(mark, getZOrder() + 1);
  bossMark_ = mark.get();
}

void MonsterAccount::showReward() {
  eng::Node* parent = getParent();
  if (!parent || reward_) return;
  // Read when the figure falls, not when it is created, so a best stage changed in between affects
  // the number shown.
  const int best = UserManager::shareManager()->getUserInfo().bestLevel;
  const float height = getContentSize().height * getScaleY();
  auto label = eng::LabelAtlas::create(std::to_string(rewardFor(stage_, best)), "GameFont/sz4.png", 23, 35, '0');
  label->setAnchorPoint({0.5f, 0});
  // Five digits at full size are wider than a figure's slot: neighbours' numbers would touch.
  label->setScale(kRewardScale);
  // Beside the figure rather than on it, so the number stays upright while the figure turns.
  label->setPosition(getPosition() + eng::Vec2(0, 0.5f * height + 0.1f * height));
  parent->addChild(label, getZOrder() + 2);
  label->runAction(eng::Spawn::create(
      {eng::MoveBy::create(kRewardTime, eng::Vec2(0, 0.7f * height)), eng::FadeOut::create(kRewardTime)}));
  // The label fades out but is not removed, so the pointer keeps blocking a second reward.
  reward_ = label.get();
}
