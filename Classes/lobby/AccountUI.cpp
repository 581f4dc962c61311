/*
 * Builds the end-of-round panel, rolls the score label up to the final score on a timer, and then
 * opens the buttons to touches. init captures the round's numbers; addAllNodes builds the contents
 * and starts the roll; updateString ticks until the score is reached, and accountStopAllActions
 * and afterFinish close the roll. Buying the raise changes allScore_, and refreshTheScore rolls
 * again from the number on display. finished_ tells whether the latest roll has ended, while
 * rolledOnce_ and enabled_ decide through setBlock whether the menus take touches. Children are
 * found by tag, so tags must stay unique within one parent.
 */
#include "lobby/AccountUI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "lobby/LoveHeartMenu.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "round/AnimotePack.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "social/AchieveShareBox.h"
#include "ui/BaseClipping.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundButton = 32;
constexpr int kSoundContents = 49;
constexpr int kSoundRolling = 22;
constexpr int kSoundStamp = 41;
constexpr int kSoundNewScore = 19;
constexpr int kStampAnimation = 11;
constexpr float kRollInterval = 0.01f;
constexpr float kRollSoundInterval = 1.0f;
constexpr float kTextSize = 32;
// The diamond price list entry of the score raise.
constexpr int kRaisePriceEntry = 2;
// The share reward's claim: mint, for a share, 500.
constexpr int kShareRewardAmount = 500;
constexpr int kShareRewardType = 4;

// The panel and where it stands on the screen; everything else is placed inside it.
const eng::Size kPanelSize(667, 975);
const eng::Vec2 kPanelCentre(360, 610);
// The stamp flies in from the right, big, and lands beside the rolling score.
const eng::Vec2 kStampFrom(745, 614);
// The stamp's points are in the panel's own space, as the stamp is the panel's child. The panel is
// 667 wide, so the start at x 745 lies beyond its right edge.
const eng::Vec2 kStampTo(590, 576);
const eng::Vec2 kStampJiggle(591, 577);
const eng::Vec2 kStampEffectAt(610, 780);
constexpr float kStampFromScale = 3.8f;
// The hearts panel, options and mail sit above the panel, under the goods menu.
const eng::Vec2 kHeartsAt(180, 1150);

// The widest a number may be drawn inside the inner frames.
constexpr float kMaxNumberWidth = 560;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

std::string commas(int n) { return strAddComma(std::to_string(n)); }

// The inverse of commas: "12,345" becomes 12345. atoi gives 0 for text that doesn't start with a
// number, so an empty label counts as 0.
int readNumber(const std::string& shown) { return std::atoi(strDeleteComma(shown).c_str()); }

// A number that would outgrow the frame is drawn smaller rather than cut.
void fitWidth(eng::Node* label, float scale) {
  // The width is taken unscaled and the scale is set outright, so repeated calls don't compound. A
  // label 1000 wide at scale 0.8 would take up 800, so it gets 0.8 * 560 / 800 = 0.56.
  const float w = label->getContentSize().width * scale;
  label->setScale(w > kMaxNumberWidth ? scale * kMaxNumberWidth / w : scale);
}

void playEffect(int n) { MusicManager::sharedManager()->playOneEffect(n); }

// The sheet's first glyph is ',', and the digits follow it in ASCII order, so text made by commas
// can be drawn with it.
std::shared_ptr<eng::LabelAtlas> bestFont(const std::string& text) {
  return eng::LabelAtlas::create(text, "GameFont/xx_jiesuan_3.png", 30, 42, ',');
}
std::shared_ptr<eng::LabelAtlas> rollingFont(const std::string& text) {
  return eng::LabelAtlas::create(text, "GameFont/xx_jiesuan_2.png", 70, 101, ',');
}

}  // namespace

// --- building ------------------------------------------------------------------------------

bool AccountUI::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plistR_4.plist");

  auto bg = eng::Sprite::create("Background/bejing.png");
  bg->setScale(1.25f);
  bg->setPosition(360, 640);
  addChild(bg, 0, kTagBackground);

  auto box = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  box->setPreferredSize(kPanelSize);
  box->setPosition(kPanelCentre);
  addChild(box, 1, kTagPanel);
  auto top = picture("bombokuang.png");
  top->setPosition(kPanelSize.width / 2, 770);
  box->addChild(top, 0, kTagInnerTop);
  auto bottom = picture("jiesuanneikuang.png");
  bottom->setScale(1.0f, 0.6f);
  bottom->setPosition(kPanelSize.width / 2, 150);
  box->addChild(bottom, 0, kTagInnerBottom);

  // None of the contents exist yet, and setBlock skips missing children. What it can reach at this
  // point is the round screen's goods menu, which is switched off.
  setBlock(false);

  // What the round and the server settled: shown, never computed here.
  GameDirector* round = GameDirector::sharedManager();
  // Read once and kept: the roll, the share box and the ranking update all work from these copies.
  // allScore_ changes later if the raise is bought.
  gameScore_ = round->getTotalScore();
  allScore_ = round->getAllScore();
  bestScore_ = UserManager::shareManager()->getUserInfo().bestScore;
  maxCombo_ = round->getMaxComoboNum();

  const UpLevelInfo up = GameDataManager::sharedManager()->getUpLevel();
  // On a level-up the frame goes first and the panel stays without contents until addAllNodes is
  // called from outside.
  if (up.leveledUp)
    SceneManager::sharedManager()->showTk(FRAME_CRYTAL, REWARD_UPLEVEL, up.upLevelValue);
  else
    addAllNodes();

  auto* nc = eng::NotificationCenter::getInstance();
  nc->postNotification(Notify::kShopFreshdata);
  nc->addObserver(this, Notify::kSendHttpShareSucc1,
                  [this](const eng::NotificationPayload& p) { setHttp_shareSucce(p); });
  nc->addObserver(this, Notify::kAcountFreshdata, [this](const eng::NotificationPayload& p) { freashButton(p); });
  // The mail badge follows the mail box as the ready board's does.
  nc->addObserver(this, Notify::kEmailNewRead, [this](const eng::NotificationPayload&) { freshEmailBadge(); });
  return true;
}

AccountUI::~AccountUI() {
  // The observers added in init capture this, so they must not outlive the object.
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
  if (auto* frames = eng::SpriteFrameCache::getInstance()) {
    frames->removeSpriteFramesFromFile("plistR_13.plist");
    frames->removeSpriteFramesFromFile("plistR_16.plist");
  }
}

void AccountUI::addAllNodes() {
  // A second call does nothing, so the labels aren't doubled and the roll isn't restarted.
  if (contentsShown_) return;
  contentsShown_ = true;
  playEffect(kSoundContents);
  addLineUpData();
  addTuiSong();
  addLeftBoxData();
  addRightBoxImg();
  addBaseClipping();
  addLoveHeart();
  addUpBoard();
  // The menus just built don't know the current state, so it is applied once they exist. On the
  // first opening enabled_ is still false, and they stay off until afterFinish.
  setBlock(enabled_);
}

void AccountUI::addLineUpData() {
  eng::Node* box = panel();
  const float cx = kPanelSize.width / 2;
  auto title = picture("x_bestScoreTitle.png");
  title->setAnchorPoint({1, 0.5f});
  title->setPosition(cx - 10, 890);
  box->addChild(title, 2);
  auto best = bestFont(commas(bestScore_));
  best->setAnchorPoint({0, 0.5f});
  best->setPosition(cx + 10, 890);
  box->addChild(best, 2, kTagBestScore);

  // Must start out as a readable number, because updateString takes its running value from this
  // label's text.
  auto rolling = rollingFont("0");
  rolling->setAnchorPoint({0.5f, 0.5f});
  rolling->setPosition(cx, 775);
  box->addChild(rolling, 2, kTagRollingScore);

  auto comboTitle = eng::Label::create(a2u("最高连击"), heitiFont(), 28);
  comboTitle->setColor({150, 80, 30});
  comboTitle->setAnchorPoint({1, 0.5f});
  comboTitle->setPosition(cx - 10, 668);
  box->addChild(comboTitle, 2);
  // This sheet starts at '0' and so has no comma glyph; the combo is written without separators.
  auto combo = eng::LabelAtlas::create(std::to_string(maxCombo_), "GameFont/xx_jiesuan_1.png", 27, 34, '0');
  combo->setAnchorPoint({0, 0.5f});
  combo->setPosition(cx + 10, 668);
  box->addChild(combo, 2, kTagCombo);

  startRollUp();
}

void AccountUI::startRollUp() {
  // finished_ drops back for each roll, which holds off freashButton. rolledOnce_ is left alone,
  // so a second roll doesn't lock the menus again.
  finished_ = false;
  schedule([this](float dt) { updateString(dt); }, kRollKey, kRollInterval);
  // Played by hand at once, since the timer's first call comes only after a full second.
  shuzigundongMusic(0);
  schedule([this](float dt) { shuzigundongMusic(dt); }, kRollSoundKey, kRollSoundInterval);
}

void AccountUI::addTuiSong() {
  eng::Node* box = panel();
  auto offer = eng::Node::create();
  box->addChild(offer, 3, kTagOfferMenu);

  auto raise = eng::Label::create(a2u("分数提升10%"), heitiFont(), kTextSize);
  raise->setColor({200, 60, 90});
  raise->setAnchorPoint({0, 0.5f});
  raise->setPosition(50, 348);
  offer->addChild(raise);
  // For display only: 12345 is offered as 13579. The score that is really booked comes from
  // raisedScore when the button is pressed.
  auto raised = eng::Label::create(commas(raisedScoreOffer(allScore_)), heitiFont(), kTextSize);
  raised->setColor({200, 60, 90});
  raised->setAnchorPoint({0, 0.5f});
  raised->setPosition(50 + raise->getContentSize().width + 16, 348);
  offer->addChild(raised, 0, kTagOfferScore);

  char cost[48];
  std::snprintf(cost, sizeof cost, "消耗%d", GameDataManager::sharedManager()->getZuanShiByIndex(kRaisePriceEntry));
  auto price = eng::Label::create(a2u(cost), heitiFont(), kTextSize);
  price->setColor({110, 70, 40});
  price->setAnchorPoint({0, 0.5f});
  price->setPosition(50, 304);
  offer->addChild(price, 0, kTagOfferPrice);
  auto diamond = picture("w_littlecrytalIcon.png");
  diamond->setAnchorPoint({0, 0.5f});
  diamond->setPosition(50 + price->getContentSize().width + 8, 304);
  offer->addChild(diamond);

  auto button = STBButton::create("z_jiachenganniu.png", "z_jiachenganniu.png", {500, 326},
                                  [this](STBButton* b) { menuAllCallback(b); });
  // A large score would run under the button: it is drawn smaller to end short of the button's
  // widest pulse.
  const float room = 500 - 0.5f * 1.05f * button->getContentSize().width - 10 - raised->getPositionX();
  // With a button 200 wide and this label at x 250, room is 500 - 105 - 10 - 250 = 135, so a label
  // 180 wide is scaled to 0.75. The test for room > 0 keeps out a zero or negative scale.
  if (raised->getContentSize().width > room && room > 0) raised->setScale(room / raised->getContentSize().width);
  runPulse(button.get());
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->addChild(button, 0, kTagRaise);
  // The menu carries the same tag as its button, one level up. refreshTheScore and setBlock use it
  // to find the menu under the offer, while menuAllCallback reads it off the button.
  offer->addChild(menu, 1, kTagRaise);
}

void AccountUI::addLeftBoxData() {
  eng::Node* box = panel();
  auto title = picture("n_youxidefen.png");
  title->setPosition(175, 225);
  box->addChild(title, 2);
  auto score = bestFont(commas(gameScore_));
  score->setAnchorPoint({0.5f, 0.5f});
  score->setPosition(175, 175);
  fitWidth(score.get(), 0.8f);
  box->addChild(score, 2, kTagGameScore);

  auto bonus = picture("n_dengjijiacheng.png");
  bonus->setPosition(175, 120);
  box->addChild(bonus, 2);
  // The level is derived from the total experience. Its right edge is fixed at 180 and the percent
  // sign starts at 184, so a longer number grows to the left.
  const int level = UserManager::getGrdeCalByExprice(UserManager::shareManager()->getTotalExPerice());
  auto grade = bestFont(std::to_string(level));
  grade->setScale(0.8f);
  grade->setAnchorPoint({1, 0.5f});
  grade->setPosition(180, 72);
  box->addChild(grade, 2, kTagLevelBonus);
  auto percent = picture("z_PecOverBox.png");
  percent->setAnchorPoint({0, 0.5f});
  percent->setPosition(184, 72);
  box->addChild(percent, 2);
}

void AccountUI::addRightBoxImg() {
  eng::Node* box = panel();
  GameDirector* round = GameDirector::sharedManager();
  // Builds one row of icon, plus sign and number. The numbers are anchored at their left edge, so
  // both rows start at x 472 whatever their length.
  auto line = [box](const char* icon, float y, int value, int tag) {
    auto pic = picture(icon);
    pic->setPosition(400, y);
    box->addChild(pic, 2);
    auto plus = picture("GameFont/plusSign.png");
    plus->setPosition(450, y);
    box->addChild(plus, 2);
    auto n = bestFont(commas(value));
    n->setScale(0.8f);
    n->setAnchorPoint({0, 0.5f});
    n->setPosition(472, y);
    box->addChild(n, 2, tag);
  };
  line("x_star.png", 200, round->getHuodeJingYan(), kTagExperience);
  line("x_MintMax.png", 100, round->getCurrentBoHe(), kTagMint);
}

void AccountUI::addBaseClipping() {
  eng::Node* box = panel();
  // Dropping the old strip first lets this be called again without two strips under one tag.
  box->removeChildByTag(kTagStageStrip);
  auto strip = BaseClipping::create();
  strip->setPosition(0.5f * kPanelSize.width, 0.495f * kPanelSize.height);
  box->addChild(strip, 1, kTagStageStrip);
  strip->clippingAction(GameDirector::sharedManager()->getCurrentGuanKa());
}

void AccountUI::addLoveHeart() {
  removeChildByTag(kTagHeartsPanel);
  auto hearts = LoveHeartMenu::create();
  hearts->setPosition(kHeartsAt);
  addChild(hearts, 3, kTagHeartsPanel);
}

void AccountUI::addUpBoard() {
  auto press = [this](STBButton* b) { menuAllCallback(b); };
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  // kTagOption and kTagUpMenu are both 105. They don't clash, because one marks a child of this
  // menu and the other a child of the settlement.
  auto option = STBButton::create("x_SetButtonUp.png", "x_SetButtonUp.png", {560, 1150}, press);
  menu->addChild(option, 0, kTagOption);
  auto email = STBButton::create("x_EmailButtonDown.png", "x_EmailButtonDown.png", {655, 1150}, press);
  menu->addChild(email, 0, kTagEmail);
  auto badge = picture("h_emailRedIcon_little.png");
  badge->setPosition(email->getContentSize().width - 12, email->getContentSize().height - 12);
  badge->setVisible(UserManager::shareManager()->getEmailNums() > 0);
  email->addChild(badge, 5, kTagEmailBadge);
  addChild(menu, 3, kTagUpMenu);
}

void AccountUI::freshEmailBadge() {
  // The notification can arrive before addUpBoard has run, so each lookup may come back empty.
  // Nothing is lost then, as addUpBoard reads the mail count itself.
  eng::Node* menu = getChildByTag(kTagUpMenu);
  eng::Node* email = menu ? menu->getChildByTag(kTagEmail) : nullptr;
  if (eng::Node* badge = email ? email->getChildByTag(kTagEmailBadge) : nullptr)
    badge->setVisible(UserManager::shareManager()->getEmailNums() > 0);
}

void AccountUI::addButton() {
  // The menu is rebuilt rather than patched, so the reward badge follows the current getIsShare.
  removeChildByTag(kTagButtonMenu);
  auto press = [this](STBButton* b) { menuAllCallback(b); };
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  auto share = STBButton::create("w_bigShareDown.png", "w_bigShareDown.png", {220, 62}, press);
  menu->addChild(share, 0, kTagShare);
  if (!UserManager::shareManager()->getIsShare()) {
    auto badge = picture("z_youjiang.png");
    badge->setPosition(share->getContentSize().width - 14, share->getContentSize().height - 6);
    share->addChild(badge, 5, kTagShareBadge);
  }
  auto ok = STBButton::create("h_sure_on.png", "h_sure_on.png", {500, 62}, press);
  menu->addChild(ok, 0, kTagOk);
  // A fresh menu has to take over the current state here, because freashButton rebuilds it without
  // calling setBlock afterwards.
  menu->setEnabled(enabled_);
  addChild(menu, 3, kTagButtonMenu);
}

eng::LabelAtlas* AccountUI::label(int tag) const {
  // Gives null when the panel or the child is missing or the child is no LabelAtlas, so callers
  // test the result.
  eng::Node* box = panel();
  return box ? dynamic_cast<eng::LabelAtlas*>(box->getChildByTag(tag)) : nullptr;
}

// --- the roll-up ---------------------------------------------------------------------------

int AccountUI::rollStep(int shown, int finalScore) {
  // Up to 2000 the step is a fixed 10, so 2000 takes 200 ticks. Above that it is a hundredth:
  // 123456 moves by 1234 and arrives on tick 101 at 124634. A final score of 0 or less adds
  // nothing, but updateString's >= test still ends a roll from 0 on its first tick. The sum is
  // made in 64 bits and capped at the largest int, so it can't overflow.
  long long next = shown;
  if (finalScore >= 1 && finalScore <= 2000)
    next += 10;
  else if (finalScore > 2000)
    next += finalScore / 100;
  return static_cast<int>(std::min<long long>(next, 2147483647LL));
}

int AccountUI::raisedScoreOffer(int finalScore) { return static_cast<int>(static_cast<float>(finalScore) * 1.1f); }

void AccountUI::updateString(float) {
  eng::LabelAtlas* rolling = label(kTagRollingScore);
  if (!rolling) return;
  // The running value lives in the label's text, not in a member. That is why a roll after a raise
  // goes on from the old score: from 10000 to 11000 the step is 110, and ten ticks finish it.
  const int next = rollStep(readNumber(rolling->getString()), allScore_);
  // Once the roll passes the old best, the best score climbs along with it.
  if (bestScore_ < next) {
    if (eng::LabelAtlas* best = label(kTagBestScore)) best->setString(commas(next));
  }
  rolling->setString(commas(next));
  fitWidth(rolling, 1.0f);
  // The last step can overshoot, and accountStopAllActions then writes the exact score. Both
  // timers are stopped first, or the next tick would finish the roll a second time.
  if (next >= allScore_) {
    unschedule(kRollKey);
    unschedule(kRollSoundKey);
    MusicManager::sharedManager()->stopEffect();
    accountStopAllActions();
  }
}

void AccountUI::shuzigundongMusic(float) { playEffect(kSoundRolling); }

void AccountUI::accountStopAllActions() {
  eng::Node* box = panel();
  // Reaches the panel's direct children, among them a stamp still flying in from an earlier roll.
  for (const auto& child : box->getChildren()) child->stopAllActions();
  if (eng::LabelAtlas* rolling = label(kTagRollingScore)) {
    rolling->setString(commas(allScore_));
    fitWidth(rolling, 1.0f);
  }
  finished_ = true;
  if (GameDirector::sharedManager()->getIsBestLevel()) {
    if (eng::LabelAtlas* best = label(kTagBestScore)) best->setString(commas(allScore_));
    playBestScoreStamp();
  }
  afterFinish();
}

void AccountUI::playBestScoreStamp() {
  eng::Node* box = panel();
  // A raise leads to a second finish, so an older stamp is removed before the new one flies in.
  box->removeChildByTag(kTagBestStamp);
  auto stamp = picture("x_BestScoreIcon.png");
  stamp->setPosition(kStampFrom);
  stamp->setScale(kStampFromScale);
  box->addChild(stamp, 10, kTagBestStamp);
  eng::Node* panelNode = box;
  // The landing with its jiggle takes 0.3 s. The stamp sound comes then, the shine at 0.35 s and
  // the new-score sound at 0.45 s. The shine runs on its own sprite, so this sequence doesn't wait
  // for it.
  stamp->runAction(eng::Sequence::create({
      eng::Spawn::create({eng::ScaleTo::create(0.1f, 1.0f), eng::MoveTo::create(0.1f, kStampTo)}),
      eng::MoveTo::create(0.1f, kStampJiggle),
      eng::MoveTo::create(0.1f, kStampTo),
      eng::CallFunc::create([] { playEffect(kSoundStamp); }),
      eng::DelayTime::create(0.05f),
      eng::CallFunc::create([panelNode] {
        auto animation = AnimotePack::getInstance()->getAnimate(kStampAnimation);
        auto shine = eng::Sprite::create();
        shine->setPosition(kStampEffectAt);
        // A shine removes itself when its animation ends; this clears one that is still playing.
        panelNode->removeChildByTag(kTagStampEffect);
        panelNode->addChild(shine, 11, kTagStampEffect);
        shine->runAction(eng::Sequence::create({eng::Animate::create(animation), eng::RemoveSelf::create()}));
      }),
      eng::DelayTime::create(0.1f),
      eng::CallFunc::create([] { playEffect(kSoundNewScore); }),
  }));
}

void AccountUI::afterFinish() {
  // Has to be set before setBlock(true), which has no effect while it is false. All of this runs
  // after every finished roll, so a raise also brings another call of popThelevelAndMissionBox.
  rolledOnce_ = true;
  addButton();
  popThelevelAndMissionBox();
  setBlock(true);
}

// --- after the roll-up ---------------------------------------------------------------------

void AccountUI::popThelevelAndMissionBox() { Frame::showFirstKillFrame(firstKillShown_); }

// The buttons built in this class all end here and are told apart by tag alone. A new button needs
// its own tag and a case; an unknown tag just plays the sound.
void AccountUI::menuAllCallback(STBButton* button) {
  playEffect(kSoundButton);
  if (!button) return;
  switch (button->getTag()) {
    case kTagShare: finalShare(); break;
    case kTagOk: leave(); break;
    case kTagRaise: buyScoreRaise(); break;
    case kTagOption: SceneManager::sharedManager()->showOption(); break;
    case kTagEmail: SceneManager::sharedManager()->showEmailBox(); break;
    default: break;
  }
}

void AccountUI::buyScoreRaise() {
  // The price is read afresh at the press, and with too few diamonds the score is left alone.
  // Otherwise allScore_ must be raised before the request is formatted, because the request
  // carries the new total: 12345 is sent as 12345 + 1234 = 13579.
  const int price = GameDataManager::sharedManager()->getZuanShiByIndex(kRaisePriceEntry);
  if (UserManager::shareManager()->getTotalCrytal() < price) {
    SceneManager::sharedManager()->showTk(FRAME_NOCRYTAL, REWARD_BUY);
    return;
  }
  // Raised at once: the reply only confirms what the player already sees.
  allScore_ = raisedScore(allScore_);
  HttpManager::getInstance()->HttpSendData(
      HTTP_SCOREMULTIPLIER,
      HttpManager::formatQuery("uid=%d&score=%d", {UserManager::shareManager()->getUid(), allScore_}));
}

void AccountUI::refreshTheScore() {
  // Hides the raise button so it can't be pressed again; the offer's labels stay visible.
  if (eng::Node* box = panel()) {
    if (eng::Node* offer = box->getChildByTag(kTagOfferMenu)) {
      if (eng::Node* menu = offer->getChildByTag(kTagRaise)) menu->setVisible(false);
    }
  }
  if (!label(kTagRollingScore)) return;
  // The reply may arrive while a roll is still running, so both timers are cleared before
  // startRollUp schedules them again under the same keys.
  unschedule(kRollKey);
  unschedule(kRollSoundKey);
  startRollUp();
}

void AccountUI::finalShare() {
  GameDataManager* data = GameDataManager::sharedManager();
  data->setLingQuFrameType(FRAME_MINT);
  data->setLingQuRewardType(REWARD_SHAREGIFT);
  data->setLingQuNum(kShareRewardAmount);
  // Lets this share claim its reward; setHttp_shareSucce sets the flag once the claim is sent.
  shareFlag_ = false;
  eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene();
  auto box = AchieveShareBox::create();
  box->setChooseId(kShareChoice, allScore_);
  // Hung on the scene, the box has its z-order weighed against the scene's other children. Without
  // a running scene the settlement holds it.
  if (scene)
    scene->addChild(box, kShareBoxZOrder);
  else
    addChild(box, kShareBoxZOrder);
}

void AccountUI::setHttp_shareSucce(const eng::NotificationPayload&) {
  UserManager* user = UserManager::shareManager();
  // shareFlag_ stops a second claim when the notification comes twice for one share, and
  // getIsShare stops it when the user already counts as having shared.
  if (shareFlag_ || user->getIsShare()) return;
  HttpManager::getInstance()->HttpSendData(
      HTTP_GETREWARD, HttpManager::formatQuery("uid=%d&type=%d", {user->getUid(), kShareRewardType}));
  shareFlag_ = true;
}

void AccountUI::freashButton(const eng::NotificationPayload&) {
  // During a roll nothing is built, since afterFinish calls addButton anyway and the share state
  // is read then.
  if (finished_) addButton();
}

void AccountUI::leave() {
  // The server already holds the result; the ranking lists take it now so the panel is right
  // before their next download.
  GameDataManager::sharedManager()->setRankingAfterGameOver(allScore_,
                                                            GameDirector::sharedManager()->getCurrentGuanKa());
  GameDirector::sharedManager()->backToMainMenuScene();
}

void AccountUI::setBlock(bool enable) {
  // The round screen hands the settlement its touches as soon as it opens; the screen itself
  // keeps them off until its numbers have rolled up once.
  enabled_ = enable && rolledOnce_;
  enable = enabled_;
  // GameUI is asked for only while the game scene is current; otherwise the goods menu is passed
  // over.
  if (GameUI* ui = SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME ? GameUI::sharedManager() : nullptr) {
    if (auto* goods = dynamic_cast<Blockable*>(ui->getChildByTag(GameUI::kTagGoodsMenu))) goods->setBlock(enable);
  }
  if (auto* hearts = dynamic_cast<LoveHeartMenu*>(getChildByTag(kTagHeartsPanel))) hearts->setBlock(enable);
  for (int tag : {kTagButtonMenu, kTagUpMenu})
    if (auto* menu = dynamic_cast<eng::Menu*>(getChildByTag(tag))) menu->setEnabled(enable);
  if (eng::Node* box = panel()) {
    if (eng::Node* offer = box->getChildByTag(kTagOfferMenu))
      if (auto* menu = dynamic_cast<eng::Menu*>(offer->getChildByTag(kTagRaise))) menu->setEnabled(enable);
  }
}

AccountUI* AccountUI::openSettlement() {
  if (SceneManager::sharedManager()->getCurrentScene() != SCENE_GAME) return nullptr;
  GameUI* screen = GameUI::sharedManager();
  eng::Node* holder = screen->getGameBox();
  // The same tag is used at two levels: for the holder under the screen and for the settlement
  // inside the holder. The cast gives null if something else sits there.
  if (!holder) holder = screen->getChildByTag(GameUI::kTagGameBox);
  return holder ? dynamic_cast<AccountUI*>(holder->getChildByTag(GameUI::kTagGameBox)) : nullptr;
}
