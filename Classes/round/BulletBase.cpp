/*
 * Fires one bullet from a point to the monster and takes hit points off when it arrives. The
 * attack is worked out once at creation, the target is read once at launch, and update then checks
 * each frame whether the bullet has entered the target rectangle. On the hit the bullet deals its
 * damage and removes itself.
 */
#include "round/BulletBase.h"

#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "pets_shops/PETSKILLTYPE.h"
#include "round/AnimotePack.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"
#include "round/MonsterPictures.h"

namespace {

constexpr int kEffectHit = 10;
constexpr int kPushedBulletBonus = 5;

}  // namespace

std::shared_ptr<BulletBase> BulletBase::createBullet(eng::Vec2 point) { return eng::create<BulletBase>(point); }

int BulletBase::currentAttack() {
  GameDirector* director = GameDirector::sharedManager();
  int attack = UserManager::shareManager()->getUserInfo().bulletAttack;
  // Bonuses build on each other in this order, with fractions cut off. Attack 20 with the pushed
  // bonus is 25, a 10 percent skill makes it 27, and the active buffer turns 27 into 29.
  if (director->getIsTuiSongZiDan()) attack += kPushedBulletBonus;
  if (director->IsHaveThisSkill(PETSKILL_BULLET_DAMAGE))
    attack = attack + attack * director->getThisSkillNum(PETSKILL_BULLET_DAMAGE) / 100;
  if (GameDataManager::sharedManager()->getBufferInf(BUFFER_ATTACK).active)
    attack = static_cast<int>(attack + attack * 0.1);
  return attack;
}

bool BulletBase::init(eng::Vec2 point) {
  auto pic = monsterpic::picture("yx_zd.png");
  if (!pic || !pic->displayFrame() || !eng::Sprite::initWithSpriteFrame(pic->displayFrame())) return false;
  grade_ = UserManager::shareManager()->getUserInfo().bulletGrade;
  attack_ = currentAttack();
  setPosition(point);
  runAction(eng::RepeatForever::create(eng::RotateBy::create(0.3f, 360)));
  return true;
}

void BulletBase::shootAction() {
  const eng::Vec2 target = MonsterHomeUI::getTheMonsterPosition();
  target_ = MonsterHomeUI::getTheMonsterRect();
  const float speed = 0.5f * VisibleRect::getVisibleRect().size.height;
  // The speed is half the screen height per second whatever the distance: on a 960 high screen,
  // 240 units take 0.5 s. The check avoids dividing by zero.
  const float seconds = speed > 0 ? getPosition().distance(target) / speed : 0;
  // flying_ stays false during the wait, so a bullet that starts inside the target rectangle does
  // not hit before it is launched.
  runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), eng::CallFunc::create([this] { flying_ = true; }),
                                   eng::MoveTo::create(seconds, target)}));
  scheduleUpdate();
}

void BulletBase::update(float) {
  if (!flying_ || !target_.containsPoint(getPosition())) return;
  hitMonster();
}

void BulletBase::hitMonster() {
  flying_ = false;
  // Removal from the parent may drop the last owner, so this reference keeps the bullet alive to
  // the end of the method.
  auto keep = sharedFromThis();
  unscheduleUpdate();
  stopAllActions();
  GameDirector* director = GameDirector::sharedManager();
  // The super bullet only counts while a frenzy is on; the director drops it when the first ends.
  const int damage = director->getIsSuperBullet() && director->getIsCrazyIng() ? attack_ * 2 : attack_;
  GameUI* ui = GameUI::sharedManager();
  MonsterHomeUI* area = ui ? ui->getMonsterUI() : nullptr;
  // The monster is looked up at the moment of the hit. If none stands there, the bullet just
  // disappears without damage.
  if (MonsterBase* monster = area ? area->getMonster() : nullptr) {
    if (mainBullet_) {
      MusicManager::sharedManager()->playOneEffect(kEffectHit);
      if (AnimotePack* pack = AnimotePack::getInstance()) pack->playAnimation(ANIMOTE_HIT, monster->getPosition());
    }
    monster->reduceHP(damage);
  }
  removeFromParent();
}
