/*
 * Runs the wheel from building its layer to paying out its two spins. A button press enters
 * menuCallBack, which picks the free or the paid prize and hands it to spin; from there two
 * scheduled callbacks run side by side, beginLucky turning the disc and playEffect sounding the
 * ticks. The last tick, not the disc's stop, leads to showJiangPing, which reports and displays
 * the prize. New presses are ignored until the disc has stopped and both the ticking and the prize
 * callback are gone. The child tree owns the nodes, and the raw member pointers only refer into
 * it, so close clears both together.
 */
#include "round/LuckyWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "ui/STBButton.h"

namespace {
constexpr const char* kSheet = "plistR_16.plist";
constexpr const char* kSheetPicture = "plistR_16.png";
constexpr const char* kStepKey = "beginLucky";
constexpr const char* kTickKey = "playEffect";
constexpr const char* kShowKey = "showJiangPing";
// Degrees the disc advances per step of beginLucky: 50 at first, then a tenth less each step, but
// never under kMinStep, so the disc cannot stall short of its target.
constexpr float kStartStep = 50;
constexpr float kMinStep = 10;
constexpr float kEndOfRun = 0.6f;  // of the target: from there on the disc slows down
constexpr float kSlowDown = 0.9f;
constexpr int kEffectTick = 43;
constexpr int kEffectPrize = 44;
constexpr int kEffectClose = 48;
constexpr float kPi = 3.14159265358979f;
const eng::Color3B kPriceColour{179, 93, 34};

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// Also selects the glyph set: these prizes use the x2 sign and suzi2 digits, the others x1 and
// suzi1. Prize 3 is the one shown with the crystal icon; 1 and 5 show the leaf.
bool isMintOrDiamonds(int prize) { return prize == 1 || prize == 3 || prize == 5; }

// The wheel's prop shown on a prop prize (2, 4, 6), 0 for the others.
int propOfPrize(int prize) {
  // Even prizes map to list positions 0, 1 and 2: prize 4 gives 4 / 2 - 1 = 1. A configuration
  // with fewer entries yields 0, which propPicture turns into an empty name, so no icon is drawn.
  if (isMintOrDiamonds(prize) || prize < 1 || prize > 6) return 0;
  const std::vector<int> props = GameDataManager::sharedManager()->getPropConfig();
  const size_t i = static_cast<size_t>(prize / 2 - 1);
  return i < props.size() ? props[i] : 0;
}

std::string propPicture(int prop) {
  // Props 21 to 28 have pictures numbered 1 to 8, so prop 23 gives x_props_3.png. Callers must
  // test for the empty name before loading a picture.
  if (prop < 21 || prop > 28) return {};
  return "x_props_" + std::to_string(prop - 20) + ".png";
}

int amountOfPrize(int prize) {
  const std::vector<int> content = GameDataManager::sharedManager()->getWheelContent();
  // For prize 0 the subtraction wraps to a huge index; the prize >= 1 test below keeps it from
  // being used. Prizes beyond the content list count as 0.
  const size_t i = static_cast<size_t>(prize - 1);
  return prize >= 1 && i < content.size() ? content[i] : 0;
}

// "×" and the amount side by side, centred on the node's origin.
eng::NodePtr prizeLabel(int prize) {
  auto node = eng::Node::create();
  const bool gold = isMintOrDiamonds(prize);
  auto sign = picture(gold ? "GameFont/zhuanpan_x2.png" : "GameFont/zhuanpan_x1.png");
  auto amount =
      eng::LabelAtlas::create(std::to_string(amountOfPrize(prize)),
                              gold ? "GameFont/zhuanpan_suzi2.png" : "GameFont/zhuanpan_suzi1.png", 14, 20, '0');
  // Worked example: a sign 20 wide and an amount 28 wide give w = 48, so the sign is centred at
  // -14 and the amount starts at -4 and ends at 24.
  const float w = sign->getContentSize().width + amount->getContentSize().width;
  sign->setPosition(-w / 2 + sign->getContentSize().width / 2, 0);
  amount->setAnchorPoint({0, 0.5f});
  amount->setPosition(-w / 2 + sign->getContentSize().width, 0);
  node->addChild(sign);
  node->addChild(amount);
  return node;
}
}  // namespace

// --- the prize tables -----------------------------------------------------------------------

std::vector<LuckyWheel::TargetChoice> LuckyWheel::targetAngles(int prize) {
  // Each angle is three full turns, 1080, plus a place on the disc: 1100 rests near 20 degrees.
  // The disc comes to rest up to 10 degrees before the target (see beginLucky), so an angle must
  // lie at least that far past its sector's start. Prize 1 can rest as low as 1090, which is 10
  // degrees, still inside 8 to 62.
  switch (prize) {
    case 1: return {{1100, 1}, {1110, 1}, {1120, 1}, {1130, 1}};
    case 2: return {{1165, 2}, {1175, 1}, {1185, 1}, {1200, 1}, {1210, 1}};
    case 3: return {{1235, 1}, {1240, 1}};
    case 4: return {{1260, 1}, {1270, 1}, {1280, 1}, {1290, 1}, {1300, 1}, {1310, 1}, {1320, 1}};
    case 5: return {{1345, 1}, {1355, 1}, {1365, 1}, {1375, 1}};
    case 6: return {{1395, 1}, {1405, 1}, {1415, 1}, {1425, 1}, {1435, 1}, {1445, 1}};
    default: return {};
  }
}

int LuckyWheel::tickCount(int prize) {
  // The ticks must last about as long as the disc turns, because the prize follows them. For
  // target 1100 the disc needs 34 steps, the first at once, so about 3.3 s; 17 ticks take 3.4 s,
  // and the prize comes half a second later.
  switch (prize) {
    case 1: return 17;
    case 2: return 20;
    case 3:
    case 4: return 22;
    case 5: return 24;
    case 6: return 25;
    default: return 0;
  }
}

LuckyWheel::Sector LuckyWheel::sectorOf(int prize) {
  // The same sectors as the disc's picture; each holds every angle a spin for its prize can stop
  // at, with room to spare on both sides.
  static const Sector sectors[] = {{8, 62}, {62, 137}, {137, 166}, {166, 247}, {247, 297}, {297, 368}};
  // Prize 6 runs past the full turn: 368 is 8 degrees, where prize 1 begins. An angle between 0
  // and 8 therefore needs 360 added before it is compared with these bounds.
  if (prize < 1 || prize > 6) return {0, 0};
  return sectors[prize - 1];
}

// --- building -------------------------------------------------------------------------------

bool LuckyWheel::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture);
  spins_ = 0;
  angle_ = 0;
  stopped_ = true;
  buildLayout();
  return true;
}

// Gives back the frames that init loaded, so the wheel's pictures are held no longer than the
// layer itself.
LuckyWheel::~LuckyWheel() { eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet); }

void LuckyWheel::buildLayout() {
  const eng::Vec2 c = VisibleRect::center();
  addChild(eng::LayerColor::create({0, 0, 0, 140}), 0);

  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  panel->setPreferredSize({667, 800});
  panel->setPosition(c);
  addChild(panel, 1);
  const eng::Size panelSize = panel->getContentSize();
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong2.png");
  inner->setPreferredSize({607, 130});
  // The inner box is a child of the panel, so the height 0.65 * c.y is converted from layer to
  // panel coordinates by subtracting the panel's bottom edge. With c.y = 480 and a panel 800 high
  // the bottom is at 80, giving 312 - 80 = 232. showJiangPing places the prize at the same layer
  // height, so change both together.
  inner->setPosition(panelSize.width / 2, 0.65f * c.y - (c.y - panelSize.height / 2));
  panel->addChild(inner);

  auto stars = picture("jiugong/04.png");
  stars->setPosition(c.x - 0.62f * c.x, 1.5f * c.y);
  addChild(stars, 2);
  auto ribbon = picture("jiugong/05.png");
  ribbon->setPosition(c.x, c.y + panelSize.height / 2);
  addChild(ribbon, 2);
  auto title = picture("jiugong/jiagnping.png");
  title->setPosition(c.x, c.y + panelSize.height / 2);
  addChild(title, 3);

  auto disc = picture("h_lucky_top.png");
  disc->setPosition(c.x, 1.15f * c.y);
  addChild(disc, 4, kTagDisc);
  disc_ = disc.get();
  addPrizeLabels();
  auto pointer = picture("h_lucky_center.png");
  pointer->setPosition(c.x, 1.47f * c.y);
  addChild(pointer, 5);

  auto press = [this](STBButton* b) { menuCallBack(b); };
  auto startMenu = eng::Menu::create();
  auto start = STBButton::create("sure_free.png", "sure_free.png", {c.x, 0.45f * c.y}, press);
  startButton_ = start.get();
  startMenu->addChild(start, 0, kTagStart);
  addChild(startMenu, 6, kTagStartMenu);
  startMenu_ = startMenu.get();

  auto bottomMenu = eng::Menu::create();
  auto bottomClose = STBButton::create("h_close.png", "h_close.png", {c.x, 0.45f * c.y}, press);
  // Shares its place with the start button and stays hidden until the paid spin removes that
  // button.
  bottomClose->setVisible(false);
  bottomMenu->addChild(bottomClose, 0, kTagClose);
  addChild(bottomMenu, 6, kTagBottomMenu);
  bottomMenu_ = bottomMenu.get();

  auto topMenu = eng::Menu::create();
  topMenu->addChild(STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {1.87f * c.x, 1.515f * c.y}, press), 0,
                    kTagClose);
  addChild(topMenu, 6, kTagTopMenu);
  topMenu_ = topMenu.get();
}

void LuckyWheel::addPrizeLabels() {
  const eng::Size size = disc_->getContentSize();
  const eng::Vec2 centre{size.width / 2, size.height / 2};
  const float radius = std::min(size.width, size.height) / 2;
  for (int prize = 1; prize <= 6; ++prize) {
    const Sector s = sectorOf(prize);
    // For prize 1 the middle is (8 + 62) / 2 = 35 degrees, so its label lies up and to the left of
    // the disc's centre.
    const float middle = (s.from + s.to) / 2;
    // A sector lies anticlockwise from the top by the turn that brings it under the pointer.
    const float rad = middle * kPi / 180;
    const eng::Vec2 outward{-std::sin(rad), std::cos(rad)};
    const std::string prop = propPicture(propOfPrize(prize));
    if (!prop.empty()) {
      auto p = picture(prop);
      p->setScale(0.8f);
      p->setPosition(centre + outward * (radius * 0.56f));
      // Turned back by the same angle the disc must turn to bring this sector to the top, so the
      // picture stands upright when it gets there.
      p->setRotation(-middle);
      disc_->addChild(p);
    }
    auto label = prizeLabel(prize);
    label->setPosition(centre + outward * (radius * 0.32f));
    label->setRotation(-middle);
    disc_->addChild(label);
  }
}

// --- buttons --------------------------------------------------------------------------------

void LuckyWheel::menuCallBack(STBButton* button) {
  // A press is heard only while the disc stands and the last spin's prize has been shown (and
  // reported): until then the spin is not over.
  if (!stopped_ || isScheduled(kTickKey) || isScheduled(kShowKey)) return;
  // Closing empties the box, menus and buttons too, while this press is still running in them.
  auto keep = sharedFromThis();
  // The free spin also takes the pressed button out of its menu below, so this reference is needed
  // there as well as on closing.
  eng::NodePtr keepButton = button->sharedFromThis();
  eng::NodePtr keepMenu = button->getParent() ? button->getParent()->sharedFromThis() : nullptr;
  if (button->getTag() == kTagClose) {
    close();
    return;
  }
  if (button->getTag() != kTagStart) return;
  const int price = GameDataManager::sharedManager()->getZuanShiByIndex(kPriceIndex);
  const TurnInfo turn = GameDataManager::sharedManager()->getTurnInfo();
  if (spins_ == 0) {
    // Must be cleared before spin, which reads it after its first step to decide whether to
    // schedule more.
    stopped_ = false;
    // The button for the paid spin takes the free one's place (and wobbles like any button).
    const eng::Vec2 at = startButton_->getPosition();
    startMenu_->removeChild(startButton_);
    auto paid =
        STBButton::create("h_zuanshi_menu.png", "h_zuanshi_menu.png", at, [this](STBButton* b) { menuCallBack(b); });
    startMenu_->addChild(paid, 0, kTagStart);
    startButton_ = paid.get();
    const eng::Size size = startButton_->getContentSize();
    char text[24];
    std::snprintf(text, sizeof text, "x%d", price);
    auto label = eng::Label::create(text, heitiFont(), 40);
    label->setColor(kPriceColour);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(size.width * 0.5f, size.height * 0.55f);
    startButton_->addChild(label, 5, kTagPriceLabel);
    spin(turn.freeTurnResult);
  } else if (spins_ == 1) {
    UserManager* user = UserManager::shareManager();
    // Too few diamonds leaves everything as it was: spins_ stays 1 and the paid button remains, so
    // the player can press again after buying.
    if (user->getTotalCrytal() < price) {
      SceneManager::sharedManager()->showTk(FRAME_NOCRYTAL, REWARD_BUY);
      return;
    }
    user->setCrytalNums(-price);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kShopFreshdata);
    stopped_ = false;
    spin(turn.paidTurnResult);
    // Visible from the start of the paid spin, but menuCallBack ignores presses on it until the
    // prize has been shown.
    if (eng::Node* closeButton = bottomMenu_->getChildByTag(kTagClose)) closeButton->setVisible(true);
    startButton_->removeChildByTag(kTagPriceLabel);
    startMenu_->removeChild(startButton_);
    // After two spins no start button is left; getStartButton returns null from here on.
    startButton_ = nullptr;
  }
}

void LuckyWheel::setBlock(bool enable) {
  for (eng::Menu* m : {startMenu_, bottomMenu_, topMenu_})
    if (m) m->setEnabled(enable);
}

void LuckyWheel::close() {
  MusicManager::sharedManager()->playOneEffect(kEffectClose);
  // Stops the callbacks before the nodes they work on are removed.
  unscheduleAllCallbacks();
  removeAllChildren();
  // These pointed into the children just removed. setBlock and beginLucky test for null, so they
  // can still be called afterwards.
  startMenu_ = bottomMenu_ = topMenu_ = nullptr;
  startButton_ = nullptr;
  disc_ = nullptr;
  GameUI::sharedManager()->removeLuckey();
  GameDirector::sharedManager()->resureGame();
}

// --- a spin ---------------------------------------------------------------------------------

void LuckyWheel::spin(int prize) {
  step_ = kStartStep;
  // Targets count from zero, so every spin starts there: the first step of the paid spin sets the
  // disc back to 0 before it turns.
  angle_ = 0;
  spins_ += 1;
  soundTicks_ = 0;
  accelerating_ = true;
  prize_ = prize;
  const std::vector<TargetChoice> choices = targetAngles(prize);
  int total = 0;
  for (const TargetChoice& t : choices) total += t.weight;
  // Weighted draw: each choice takes as many numbers as its weight. For prize 2 the weights 2, 1,
  // 1, 1, 1 total 6; a draw of 0 or 1 picks 1165, while 3 drops to 1, then to 0, and picks 1185.
  int draw = getRandNums(total);
  // An unknown prize has no choices and gets target 0, which the first step already passes, so the
  // disc does not turn.
  targetAngle_ = choices.empty() ? 0 : choices.back().angle;
  for (const TargetChoice& t : choices) {
    if (draw < t.weight) {
      targetAngle_ = t.angle;
      break;
    }
    draw -= t.weight;
  }
  schedule([this](float) { playEffect(); }, kTickKey, 0.2f);
  beginLucky();
  // Scheduling after the direct call matters: if that step already ended the spin, its unschedule
  // has run and a later schedule would keep stepping.
  if (!stopped_) schedule([this](float) { beginLucky(); }, kStepKey, 0.1f);
}

void LuckyWheel::beginLucky() {
  // The angle from the previous step is drawn before the next is computed, so the final advance is
  // never shown. For target 1100 the last angles are 1097.35 and 1107.35, and the disc rests at
  // 1097.35.
  if (disc_) disc_->setRotation(angle_);
  if (accelerating_) {
    angle_ += step_;
    // Despite the flag's name the step is constant in this phase. For target 1100 the limit is
    // 660, so it ends at 700 after 14 steps of 50.
    if (angle_ >= kEndOfRun * targetAngle_) accelerating_ = false;
  } else {
    step_ = std::max(kMinStep, step_ * kSlowDown);
    angle_ += step_;
  }
  if (angle_ >= targetAngle_) {
    stopped_ = true;
    unschedule(kStepKey);
  }
}

void LuckyWheel::playEffect() {
  soundTicks_ += 1;
  MusicManager::sharedManager()->playOneEffect(kEffectTick);
  if (soundTicks_ >= tickCount(prize_)) {
    unschedule(kTickKey);
    // Scheduled in the same call that ends the ticking, so menuCallBack finds one of the two keys
    // at any moment in between.
    scheduleOnce([this](float) { showJiangPing(); }, 0.5f, kShowKey);
  }
}

void LuckyWheel::showJiangPing() {
  const int uid = UserManager::shareManager()->getUid();
  // spin has already counted this spin, so type is 0 for the free one and 1 for the paid one.
  HttpManager::getInstance()->HttpSendData(
      HTTP_TURNTABLE, HttpManager::formatQuery("uid=%d&type=%d&reward=%d", {uid, spins_ - 1, prize_}));

  // The second spin's prize replaces the first one's, which is still on display.
  for (int tag : {kTagPrizePicture, kTagPrizeIcon, kTagPrizeAmount}) removeChildByTag(tag);
  const eng::Vec2 c = VisibleRect::center();
  const float y = 0.65f * c.y;
  const bool gold = isMintOrDiamonds(prize_);
  auto sign = picture(gold ? "GameFont/zhuanpan_x2.png" : "GameFont/zhuanpan_x1.png");
  sign->setPosition(c.x, y);
  addChild(sign, 7, kTagPrizePicture);
  const std::string iconName = prize_ == 3 ? "x_CrytalIcon.png"
                               : gold      ? "z_yezi.png"
                                           : propPicture(propOfPrize(prize_));
  if (!iconName.empty()) {
    auto icon = picture(iconName);
    icon->setPosition(0.8f * c.x, y);
    addChild(icon, 7, kTagPrizeIcon);
  }
  auto amount =
      eng::LabelAtlas::create(std::to_string(amountOfPrize(prize_)),
                              gold ? "GameFont/zhuanpan_suzi2.png" : "GameFont/zhuanpan_suzi1.png", 14, 20, '0');
  amount->setAnchorPoint({0, 0.5f});
  amount->setPosition(1.1f * c.x, y);
  addChild(amount, 7, kTagPrizeAmount);
  // The small wheel glyphs are drawn larger here, where the prize is announced.
  for (int tag : {kTagPrizePicture, kTagPrizeIcon, kTagPrizeAmount})
    if (eng::Node* n = getChildByTag(tag)) n->setScale(1.5f);
  MusicManager::sharedManager()->playOneEffect(kEffectPrize);
}
