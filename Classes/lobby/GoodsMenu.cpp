/*
 * Builds three groups, centred at 18, 53 and 87 percent of the visible width, and keeps the first
 * two counts current. init creates one button menu and then runs the add methods, two of which
 * hang a plus button on it. The counts are read from UserManager when the strip is built and again
 * whenever kShopFreshdata arrives; the level, its bar and its percentage are drawn at build time,
 * and that notification leaves them as they are. Presses come back through buttonOver, which picks
 * the shop by the button's tag.
 */
#include "lobby/GoodsMenu.h"

#include <string>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "round/AnimotePack.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundButton = 32;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// The label is anchored at its centre, so a count that grows from 99 to 100 widens equally to both
// sides of its position.
std::shared_ptr<eng::LabelAtlas> countFont(int n) {
  auto label = eng::LabelAtlas::create(std::to_string(n), "GameFont/xx_sz_1.png", 19, 28, '+');
  label->setAnchorPoint({0.5f, 0.5f});
  return label;
}

// A shine that plays its frames, fades out, rests, fades back in, for ever.
void shine(eng::Node* parent, const eng::Vec2& at, const char* frames, int count, float fadeOut, float rest,
           float fadeIn, int tag) {
  // Starts on the first frame of its animation.
  auto sprite = eng::Sprite::createWithSpriteFrameName(std::string(frames) + std::to_string(1) + ".png");
  sprite->setPosition(at);
  auto animation = AnimotePack::getInstance()->getAnimate(frames, 0.2f, count);
  // The fade-in closes the cycle so that the next repeat starts with the sprite visible again. For
  // the crystal shine the part after the frames takes 0.1 + 1.0 + 0.15 = 1.25 seconds.
  sprite->runAction(
      eng::RepeatForever::create(eng::Sequence::create({eng::Animate::create(animation), eng::FadeOut::create(fadeOut),
                                                        eng::DelayTime::create(rest), eng::FadeIn::create(fadeIn)})));
  parent->addChild(sprite, 3, tag);
}

}  // namespace

bool GoodsMenu::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plistR_5.plist");
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  // A plain pointer beside the child list's ownership. It must be set before the groups are added,
  // because addCrytalGroup and addMintGroup use it without a null test.
  menu_ = menu.get();
  addChild(menu, 5, kTagMenu);
  addCrytalGroup();
  addMintGroup();
  addLevelGroup();
  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kShopFreshdata,
                                                      [this](const eng::NotificationPayload& p) { freshShopData(p); });
  return true;
}

// The observer registered in init captures this, so the registration has to end with the strip;
// otherwise a later notification would call into a destroyed object.
GoodsMenu::~GoodsMenu() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

void GoodsMenu::addCrytalGroup() {
  const float x = 0.18f * VisibleRect::getVisibleRect().size.width;
  auto back = picture("x_UpBootomBack.png");
  back->setPosition(x, 0);
  addChild(back, 1, kTagCrytalBack);
  const float left = x - back->getContentSize().width / 2;
  auto icon = picture("x_CrytalIcon.png");
  icon->setPosition(left + 8, 0);
  addChild(icon, 2);
  shine(this, icon->getPosition(), "crytalAni_", 7, 0.1f, 1.0f, 0.15f, kTagCrytalShine);
  auto count = countFont(UserManager::shareManager()->getTotalCrytal());
  count->setPosition(x + 6, 0);
  addChild(count, 2, kTagCrytalNums);
  // The plus straddles the right edge of the back, 4 units inwards: a back 200 wide would put it
  // at x + 96.
  auto plus = STBButton::create("x_AddiconUp.png", "x_AddiconUp.png", {x + back->getContentSize().width / 2 - 4, 0},
                                [this](STBButton* b) { buttonOver(b); });
  // The tag given here is what buttonOver compares, so a button added without it would play the
  // sound and open nothing.
  menu_->addChild(plus, 0, kTagAddCrytal);
}

void GoodsMenu::addMintGroup() {
  const float x = 0.53f * VisibleRect::getVisibleRect().size.width;
  auto back = picture("x_UpBootomBackLitte.png");
  back->setPosition(x, 0);
  addChild(back, 1, kTagMintBack);
  const float left = x - back->getContentSize().width / 2;
  auto icon = picture("x_MintMax.png");
  icon->setPosition(left + 8, 0);
  addChild(icon, 2);
  shine(this, icon->getPosition(), "mintAni_", 4, 0.08f, 2.0f, 1.5f, kTagMintShine);
  auto count = countFont(UserManager::shareManager()->getTotalMints());
  count->setPosition(x + 4, 0);
  addChild(count, 2, kTagMintNums);
  auto plus = STBButton::create("x_AddiconUp.png", "x_AddiconUp.png", {x + back->getContentSize().width / 2 - 4, 0},
                                [this](STBButton* b) { buttonOver(b); });
  menu_->addChild(plus, 0, kTagAddMint);
}

void GoodsMenu::addLevelGroup() {
  const float x = 0.87f * VisibleRect::getVisibleRect().size.width;
  auto back = picture("x_Exerprice.png");
  back->setPosition(x, 0);
  addChild(back, 1, kTagLevelBack);

  const int grade = UserManager::shareManager()->getUserInfo().grade;
  const float percent = GameDataManager::getPercentExperceByGrade(grade);
  auto bar = eng::ProgressTimer::create(picture("x_ExperienceBottom.png"));
  bar->setType(eng::ProgressType::Bar);
  // With the midpoint at the left edge and change along x alone, the bar grows from left to right
  // at full height.
  bar->setMidpoint({0, 0.5f});
  bar->setBarChangeRate({1, 0});
  bar->setPercentage(percent);
  bar->setPosition(x + 12, -2);
  addChild(bar, 2, kTagProgress);

  // The cast drops the fraction, so 99.9 reads 99 while the bar still gets the exact value.
  auto value = eng::LabelAtlas::create(std::to_string(static_cast<int>(percent)), "GameFont/xx_sz_1.png", 19, 28, '+');
  value->setScale(0.8f);
  // The number ends at x + 24 and the percent sign starts at x + 26, so the gap between them stays
  // 2 units for one, two or three digits.
  value->setAnchorPoint({1, 0.5f});
  value->setPosition(x + 24, 0);
  addChild(value, 3, kTagPercent);
  auto sign = picture("GameFont/xx_percent.png");
  sign->setScale(0.7f);
  sign->setAnchorPoint({0, 0.5f});
  sign->setPosition(x + 26, 0);
  addChild(sign, 3);

  auto star = picture("x_star.png");
  const float left = x - back->getContentSize().width / 2;
  star->setPosition(left + 4, 0);
  addChild(star, 3);
  shine(this, star->getPosition(), "x_expericeAni_", 6, 0.05f, 3.0f, 1.0f, kTagLevelShine);
  auto level = eng::LabelAtlas::create(std::to_string(grade), "GameFont/xx_grade.png", 23, 30, '%');
  level->setAnchorPoint({0.5f, 0.5f});
  level->setScale(0.8f);
  level->setPosition(star->getPosition());
  addChild(level, 4, kTagGrade);
}

void GoodsMenu::freshShopData(const eng::NotificationPayload&) {
  freshCrytalNums();
  freshMintNums();
}

void GoodsMenu::freshCrytalNums() {
  // A missing child or one of another type gives null from the cast, and the refresh is then
  // skipped.
  if (auto* label = dynamic_cast<eng::LabelAtlas*>(getChildByTag(kTagCrytalNums)))
    label->setString(std::to_string(UserManager::shareManager()->getTotalCrytal()));
}

void GoodsMenu::freshMintNums() {
  if (auto* label = dynamic_cast<eng::LabelAtlas*>(getChildByTag(kTagMintNums)))
    label->setString(std::to_string(UserManager::shareManager()->getTotalMints()));
}

void GoodsMenu::buttonOver(STBButton* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  if (!button) return;
  if (button->getTag() == kTagAddCrytal) SceneManager::sharedManager()->showCrytalShop();
  if (button->getTag() == kTagAddMint) SceneManager::sharedManager()->showMintNumsShop();
}

// The argument is the enabled state: false stops the plus buttons and true lets them take touches
// again.
void GoodsMenu::setBlock(bool enable) {
  if (menu_) menu_->setEnabled(enable);
}
