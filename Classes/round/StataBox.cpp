/*
 * Shows the running figures of a round and takes the pause press. Score and mint are polled from
 * the director each frame through update, but the time bar moves only when something outside calls
 * updateTimeProgress. That bar and its seconds hang in GameUI's top overlay and not under this
 * layer, so GameUI and the director must exist before init. With no overlay the bar pointers stay
 * null and the time methods do without them.
 */
#include "round/StataBox.h"

#include <string>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/MenuItemImage.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"
#include "round/AnimotePack.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

namespace {

constexpr int kLastTenMs = 10000;

// Gives a point inside a node from fractions of its size: 0.15 and 0.55 of a 600 x 80 strip is
// (90, 44).
eng::Vec2 fractionOf(const eng::Node* node, float fx, float fy) {
  const eng::Size& s = node->getContentSize();
  return {fx * s.width, fy * s.height};
}

}  // namespace

std::shared_ptr<StataBox> StataBox::create() { return eng::create<StataBox>(); }

StataBox::~StataBox() = default;

bool StataBox::init() {
  if (!eng::Layer::init()) return false;
  eng::Rect vr = VisibleRect::getVisibleRect();

  auto strip = eng::Sprite::createWithSpriteFrameName("z_hengtiao1.png");
  strip->setPosition(vr.midX(), vr.maxY() - 0.52f * strip->getContentSize().height);
  addChild(strip, 0, kTagStrip);
  strip_ = strip.get();

  // The character map starts at ',', which precedes the digits in ASCII, so this counter can draw
  // separators as well as digits.
  auto score = eng::LabelAtlas::create("0", "GameFont/xx_sz_5.png", 28, 37, ',');
  score->setAnchorPoint({0, 0.5f});
  score->setPosition(fractionOf(strip_, 0.15f, 0.55f));
  strip_->addChild(score);
  scoreLabel_ = score.get();

  auto leaf = eng::Sprite::createWithSpriteFrameName("z_yezi.png");
  leaf->setPosition(fractionOf(strip_, 0.6f, 0.5f));
  strip_->addChild(leaf);

  auto mint = eng::LabelAtlas::create("0", "GameFont/xx_sz_6.png", 22, 28, '0');
  mint->setAnchorPoint({0, 0.5f});
  mint->setPosition(fractionOf(strip_, 0.7f, 0.5f));
  strip_->addChild(mint);
  boheLabel_ = mint.get();

  auto pause = eng::MenuItemImage::create("z_pause1.png", "z_pause1.png", [this](eng::MenuItem*) { buttonOver(); });
  pause->setPosition(fractionOf(strip_, 0.95f, 0.5f));
  pause->setTag(kTagPauseItem);
  auto menu = eng::Menu::create({pause});
  menu->setPosition(0, 0);
  strip_->addChild(menu);
  menu_ = menu.get();

  placeTimeBar();
  scheduleUpdate();
  return true;
}

void StataBox::placeTimeBar() {
  eng::Node* overlay = GameUI::sharedManager()->getTopOverlay();
  if (!overlay) return;
  // The overlay can outlive a strip, so a bar left under this tag by an earlier one is taken out
  // before the new one goes in.
  overlay->removeChildByTag(kTagTimeBar);
  auto bar = eng::ProgressTimer::create(eng::Sprite::createWithSpriteFrameName("z_jindutiao1.png"));
  bar->setType(eng::ProgressType::Bar);
  bar->setMidpoint({0, 0.5f});
  bar->setBarChangeRate({1, 0});
  bar->setPercentage(100);
  bar->setPosition(fractionOf(overlay, 0.555f, 0.11f));
  overlay->addChild(bar, 1, kTagTimeBar);
  timeBar_ = bar.get();

  GameDirector* director = GameDirector::sharedManager();
  // Milliseconds are cut down to whole seconds, so 59999 reads 59, just as in updateTimeProgress.
  auto seconds =
      eng::LabelAtlas::create(std::to_string(director->getCurrentCutTime() / 1000), "GameFont/sz4.png", 23, 35, '0');
  seconds->setAnchorPoint({0.5f, 0.5f});
  seconds->setColor({255, 255, 255});
  seconds->setPosition(fractionOf(timeBar_, 0.5f, 0.5f));
  timeBar_->addChild(seconds);
  timeLabel_ = seconds.get();
}

void StataBox::update(float) {
  // In other states the counters keep their last text unless updateTotalScore or updateTotalBoHe
  // is called directly.
  if (GameDirector::sharedManager()->getGameState() != ROUND_PLAYING) return;
  updateTotalScore();
  updateTotalBoHe();
}

void StataBox::updateTotalScore() {
  const int score = GameDirector::sharedManager()->getTotalScore();
  // The shown value starts at -1, so the first call writes even a score of 0. After that the label
  // is rewritten only on a change.
  if (score == shownScore_) return;
  shownScore_ = score;
  scoreLabel_->setString(strAddComma(std::to_string(score)));
}

void StataBox::updateTotalBoHe() {
  const int bohe = GameDirector::sharedManager()->getCurrentBoHe();
  if (bohe == shownBoHe_) return;
  shownBoHe_ = bohe;
  boheLabel_->setString(strAddComma(std::to_string(bohe)));
}

void StataBox::updateTimeProgress() {
  GameDirector* director = GameDirector::sharedManager();
  int left = director->getCurrentCutTime();
  if (left < 0 || !timeBar_) return;
  // Equality makes the warnings and the music change belong to one clock value instead of
  // repeating on every later tick. The clock must therefore land on exactly 10000; a step that
  // jumps over it gives no warning.
  if (left == kLastTenMs) {
    GameUI* screen = GameUI::sharedManager();
    AnimotePack::getInstance()->playAnimation(ANIMOTE_TIME_BAR, timeBar_->getPosition());
    AnimotePack::getInstance()->playAnimation(ANIMOTE_LOW_TIME, screen->convertToNodeSpace(VisibleRect::center()));
    MusicManager::sharedManager()->setBgMusic();
  }
  // Sounds at 10000, 9000 and so on down to 1000, ten values in all. 9500 and 0 stay silent.
  if (left <= kLastTenMs && left >= 1000 && left % 1000 == 0) MusicManager::sharedManager()->playOneEffect(3);
  int length = director->getMaxTime();
  // With 15000 left of 60000 the bar stands at 25 and the label reads 15. A round length of zero
  // empties the bar instead of dividing by zero.
  timeBar_->setPercentage(length > 0 ? 100.0f * static_cast<float>(left) / static_cast<float>(length) : 0);
  timeLabel_->setString(std::to_string(left / 1000));
}

void StataBox::buttonOver() {
  MusicManager::sharedManager()->playOneEffect(32);
  GameDirector* director = GameDirector::sharedManager();
  int state = director->getGameState();
  // The click sounds in any state, but only these three can be paused, so a press while already
  // paused doesn't pause again.
  if (state == ROUND_READY || state == ROUND_PLAYING || state == ROUND_BONUSRUSH) director->pauseGame();
}

void StataBox::setBlock(bool enable) {
  if (menu_) menu_->setEnabled(enable);
}

// The point is the label's own origin, its lower left corner, not the middle of the number.
eng::Vec2 StataBox::getScoreWorldPosition() const { return scoreLabel_->convertToWorldSpace({0, 0}); }

eng::Vec2 StataBox::getBoHeWorldPosition() const { return boheLabel_->convertToWorldSpace({0, 0}); }

eng::Vec2 StataBox::getTimeBarWorldPosition() const {
  // Without a time bar the middle of the strip serves as the target, so callers still get a usable
  // point.
  if (!timeBar_) return strip_->convertToWorldSpace(fractionOf(strip_, 0.5f, 0.5f));
  return timeBar_->convertToWorldSpace(fractionOf(timeBar_, 0.5f, 0.5f));
}
