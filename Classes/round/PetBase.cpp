/*
 * Draws one pet and plays its effects. init builds a timer picture that fills in 0.2 seconds and
 * bobs for good, and the later effects are short-lived or tagged child sprites placed from that
 * picture's size or box, so init must have succeeded before they are called. The entrance light
 * starts the halo when it ends, while the attack flash stands alone. A missing effect animation
 * doesn't stop either chain.
 */
#include "round/PetBase.h"

#include <cstdio>

#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "round/AnimotePack.h"
#include "round/MonsterPictures.h"

namespace {

// These pets' pictures stand off-centre and are nudged right to sit on the halo.
bool nudgedRight(int type) {
  switch (type) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 10:
    case 13:
    case 14:
    case 15: return true;
    default: return false;
  }
}

// Gives null when there is no AnimotePack, so callers must test the result before making an
// Animate from it.
eng::AnimationPtr animation(const std::string& name, float delay, int count) {
  AnimotePack* pack = AnimotePack::getInstance();
  return pack ? pack->getAnimate(name, delay, count) : nullptr;
}

}  // namespace

std::shared_ptr<PetBase> PetBase::createPetBase(int type, int attack) { return eng::create<PetBase>(type, attack); }

// A quarter across the visible area and 18% down from its top: with 640 x 960 at the origin that
// is (160, 787.2).
eng::Vec2 PetBase::getPetPosition() {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  return {vis.minX() + 0.25f * vis.size.width, vis.maxY() - 0.18f * vis.size.height};
}

bool PetBase::init(int type, int attack) {
  if (!eng::Sprite::init()) return false;
  type_ = type;
  attack_ = attack;
  char name[32];
  std::snprintf(name, sizeof name, "h_pet_%d.png", type);
  auto sprite = monsterpic::picture(name);
  if (!sprite) return false;
  picture_ = eng::ProgressTimer::create(sprite);
  if (!picture_) return false;
  const eng::Size size = sprite->getContentSize();
  picture_->setMidpoint(eng::Vec2(0, 0));
  picture_->setBarChangeRate(eng::Vec2(0, 1));
  picture_->setAnchorPoint(eng::Vec2(0.5f, 0));
  picture_->setPercentage(0);
  picture_->setPosition(nudgedRight(type) ? 7.0f : 0.0f, -(size.height / 2 + 20));
  picture_->runAction(eng::ProgressFromTo::create(0.2f, 0, 100));
  // Each round trip takes 0.4 seconds. The two MoveBy steps of +10 and -10 cancel out, so the pet
  // doesn't drift however long it bobs.
  picture_->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::Spawn::create({eng::RotateTo::create(0.2f, -3), eng::MoveBy::create(0.2f, eng::Vec2(0, 10))}),
       eng::Spawn::create({eng::RotateTo::create(0.2f, 0), eng::MoveBy::create(0.2f, eng::Vec2(0, -10))})})));
  addChild(picture_, 0, kPictureTag);
  setPosition(getPetPosition());
  return true;
}

void PetBase::playYanWuAnimation() {
  auto light = eng::Sprite::create();
  if (!light) return;
  const eng::Size size = picture_->getContentSize();
  light->setScale(1.2f);
  light->setPosition(0, -0.4f * size.height);
  // The empty delay stands in for a missing animation, so the sequence still reaches the halo call
  // and removes the light.
  eng::FiniteActionPtr play = eng::DelayTime::create(0);
  if (auto anim = animation("z_guangshu", 0.2f, 4)) play = eng::Animate::create(anim);
  light->runAction(eng::Sequence::create(
      {play, eng::CallFunc::create([this] { playGuanQuanAnimation(); }), eng::RemoveSelf::create()}));
  addChild(light, 2);
}

void PetBase::playGuanQuanAnimation() {
  // Clears an earlier halo first, so repeated calls don't stack halos under the one tag.
  removeGuanQuan();
  auto halo = eng::Sprite::create();
  if (!halo) return;
  const eng::Size size = picture_->getContentSize();
  halo->setScale(1.3f);
  halo->setPosition(-0.1f * size.width, -0.32f * size.height);
  if (auto anim = animation("z_doudong", 0.1f, 4))
    halo->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
  addChild(halo, -1, kHaloTag);
}

void PetBase::removeGuanQuan() { removeChildByTag(kHaloTag); }

void PetBase::playGongjiAnimation() {
  auto flash = eng::Sprite::create();
  if (!flash) return;
  // The box is read at the moment of the attack because the picture is bobbing; the content size
  // alone would miss its current offset and tilt.
  const eng::Rect pic = picture_->boundingBox();
  flash->setScale(1.2f);
  flash->setPosition(pic.minX() + 0.5f * pic.size.width, pic.minY() + 0.3f * pic.size.height);
  eng::FiniteActionPtr play = eng::DelayTime::create(0);
  if (auto anim = animation("z_petgongji", 0.15f, 3)) play = eng::Animate::create(anim);
  flash->runAction(eng::Sequence::create({play, eng::RemoveSelf::create()}));
  addChild(flash, 3);
}
