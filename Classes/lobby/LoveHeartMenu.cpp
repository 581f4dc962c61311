/*
 * Draws the heart count as slots and a label, and follows UserManager's count by comparing it in
 * each update with shownCount_, the count last drawn. init lays the parts out from left to right
 * and then starts the updates. playHeartLoveAnimation lowers the real count at once and sends a
 * pink heart flying; the slots catch up through update. When the flight ends,
 * afterHHeartLoveAnimation either shows the tool screen or posts the notification that the
 * spending is done.
 */
#include "lobby/LoveHeartMenu.h"

#include <algorithm>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "round/GameDirector.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kBlackHeart = "x_LoveHrartBlack.png";
constexpr const char* kPinkHeart = "x_LoveHrartPink.png";
// A pitch below one makes neighbours overlap by 5 percent. From the first slot at -2.5 widths, the
// centres fall at -2.5, -1.55, -0.6, 0.35 and 1.3.
constexpr float kSlotPitch = 0.95f;  // in slot widths
constexpr float kFirstSlot = -2.5f;  // in slot widths, from the panel's origin
// A full period of the heart clock, in seconds.
constexpr int kHeartPeriod = 600;
constexpr int kSoundButton = 32;
constexpr int kSoundHeartSpent = 37;
constexpr int kPushEveryRounds = 4;

int hearts() { return UserManager::shareManager()->getUserOwnLoveHeartNums(); }

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

}  // namespace

bool LoveHeartMenu::init() {
  if (!eng::Node::init()) return false;
  shownCount_ = hearts();

  for (int j = 0; j < kSlots; ++j) {
    auto slot = picture(kBlackHeart);
    // Measured on the first pass, before the position below uses it.
    if (j == 0) slotWidth_ = slot->getContentSize().width;
    slot->setPosition((kFirstSlot + kSlotPitch * j) * slotWidth_, 0);
    // The slot's index is also its tag, which the slot methods rely on to find it again.
    addChild(slot, 1, j);
  }
  for (int j = 0; j < std::min(shownCount_, kSlots); ++j) fillSlot(j);

  // The board stands just right of the last slot.
  auto board = picture("x_loveheratBoradeBac.png");
  const eng::Size bs = board->getContentSize();
  // Centre 1.3 plus half a slot gives 1.8 widths: for a slot 60 wide the row ends at 108 and the
  // board's left edge stands at 114.
  const float lastRight = (kFirstSlot + kSlotPitch * (kSlots - 1) + 0.5f) * slotWidth_;
  board->setPosition(lastRight + 6 + bs.width / 2, 0);
  addChild(board, 0, kTagBoard);

  auto plus = picture("GameFont/x_Heart.png");
  plus->setPosition(board->getPositionX() - bs.width / 2 + 24, 0);
  addChild(plus, 2, kTagPlus);

  auto label = eng::LabelAtlas::create(labelText(shownCount_), "GameFont/sz_up.png", 21, 30, '/');
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition(board->getPositionX() + 8, 0);
  addChild(label, 2, kTagLabel);
  label_ = label.get();
  plus->setVisible(shownCount_ >= kSlots);

  auto add = STBButton::create("x_AddiconUp.png", "x_AddiconUp.png", {board->getPositionX() + bs.width / 2 + 4, 0},
                               [this](STBButton* b) { buttonOver(b); });
  add->setTag(kTagAddButton);
  auto menu = eng::Menu::create({add});
  menu->setPosition(0, 0);
  addChild(menu, 3, kTagMenu);
  menu_ = menu.get();

  // Started last, because update uses label_ without a null test.
  scheduleUpdate();
  return true;
}

// Four hearts show the remaining time, five show 0 and seven show 2.
std::string LoveHeartMenu::labelText(int count) {
  if (count < kSlots) return getSecondsToTime(GameDataManager::sharedManager()->getLoveTime());
  return std::to_string(count - kSlots);
}

void LoveHeartMenu::setBlock(bool enable) {
  if (menu_) menu_->setEnabled(enable);
}

bool LoveHeartMenu::isSlotPink(int slot) const {
  eng::Node* s = getChildByTag(slot);
  return s && s->getChildByTag(kTagPink);
}

// The pink child itself is the slot's state. A slot that has one is left alone, so repeated calls
// don't stack hearts.
void LoveHeartMenu::fillSlot(int slot) {
  eng::Node* s = getChildByTag(slot);
  if (!s || s->getChildByTag(kTagPink)) return;
  auto pink = picture(kPinkHeart);
  const eng::Size size = s->getContentSize();
  pink->setPosition(size.width / 2, size.height / 2);
  s->addChild(pink, 1, kTagPink);
}

void LoveHeartMenu::emptySlot(int slot) {
  if (eng::Node* s = getChildByTag(slot)) s->removeChildByTag(kTagPink);
}

void LoveHeartMenu::update(float) {
  const int c = hearts();
  if (c > shownCount_) {
    // Going from 2 to 4 runs j from 1 to 3. Slot 1 is already pink and is skipped by fillSlot, and
    // the upper bound stops at the last slot.
    for (int j = std::max(shownCount_ - 1, 0); j <= std::min(c, kSlots) - 1; ++j) fillSlot(j);
  } else if (c < kSlots) {
    emptySlot(c);
  }
  // Below five the countdown has to be rewritten in each update; from five upwards the text
  // changes with the count alone.
  if (c < kSlots || c != shownCount_) label_->setString(labelText(c));
  if (eng::Node* plus = getChildByTag(kTagPlus)) plus->setVisible(c >= kSlots);
  if (c != shownCount_) shownCount_ = c;

  ++frameCounter_;
  if (frameCounter_ % kShineEvery == 0 && c > 0) {
    // The index moves before it is used: with three hearts, the shines from the start go to slots
    // 1, 2, 0 and so on.
    ++shineIndex_;
    if (shineIndex_ >= c) shineIndex_ = 0;
    playShine(shineIndex_);
  }
}

void LoveHeartMenu::playShine(int slot) {
  // Above five hearts the index runs past the last slot: nothing there to shine on.
  eng::Node* s = getChildByTag(slot);
  if (!s) return;
  auto shine = eng::Sprite::create();
  shine->setPosition(s->getPosition());
  addChild(shine, 8, kTagShine);
  auto animation = eng::Animation::createWithFrameNames("loveAni_", 1, 6, 0.2f);
  // RemoveSelf ends the sequence so that finished shines don't pile up on the panel.
  shine->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), eng::Animate::create(animation),
                                          eng::DelayTime::create(0.2f), eng::RemoveSelf::create()}));
}

// Subtracting the panel's position turns a point of its parent into panel space. With a visible
// size of 640 by 960 and the panel at (140, 900), the result is (148, -976.8), which is below the
// parent's lower edge.
eng::Vec2 LoveHeartMenu::flightTarget() const {
  const eng::Size vis = VisibleRect::getVisibleRect().size;
  const eng::Vec2 at = getPosition();
  return {0.45f * vis.width - at.x, -at.y - 0.08f * vis.height};
}

void LoveHeartMenu::playHeartLoveAnimation() {
  const int c = hearts();
  // The heart leaves from the last pink slot: three hearts give slot 2, seven give slot 4. The
  // count is read before the spending below, which restarts the clock when five become four; other
  // counts leave the clock as it is.
  const int slot = c < kSlots ? c - 1 : kSlots - 1;
  removeChildByTag(kTagFlyingHeart);
  auto heart = picture(kPinkHeart);
  if (eng::Node* s = getChildByTag(std::max(slot, 0))) heart->setPosition(s->getPosition());
  addChild(heart, 3, kTagFlyingHeart);
  auto burst = eng::Animation::createWithFrameNames("z_tili", 1, 6, 0.05f);
  heart->runAction(eng::Sequence::create({eng::MoveTo::create(1.0f, flightTarget()), eng::Animate::create(burst),
                                          eng::CallFunc::create([this] { afterHHeartLoveAnimation(); })}));

  // Spent now, not when the flight ends: the panel and the server see the same count at once.
  if (c == kSlots) GameDataManager::sharedManager()->setLoveTime(kHeartPeriod);
  UserManager::shareManager()->addLoveHeartNums(-1);
}

void LoveHeartMenu::afterHHeartLoveAnimation() {
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plistR_13.plist", "plistR_13.png");
  MusicManager::sharedManager()->playOneEffect(kSoundHeartSpent);
  removeChildByTag(kTagFlyingHeart);
  const int rounds = UserManager::shareManager()->getUserInfo().totalRounds;
  // True after 4, 8 or 12 rounds. Zero needs its own test because 0 % 4 is also 0. This branch
  // returns without posting kSendSpendForGame.
  if (rounds > 0 && rounds % kPushEveryRounds == 0) {
    SceneManager::sharedManager()->showToolTuiSong();
    return;
  }
  GameDirector* director = GameDirector::sharedManager();
  // Both flags are cleared before the post, so that whoever reacts to it doesn't find values left
  // from an earlier round.
  director->setTuiSongZiDan(false);
  director->setTuiSongDouble(false);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendSpendForGame, 0);
}

void LoveHeartMenu::buttonOver(STBButton* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  if (button && button->getTag() == kTagAddButton) SceneManager::sharedManager()->showLoveHeartShop();
}
