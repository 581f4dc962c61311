/*
 * Lays out the main menu's board, routes its buttons and decides which badges show. init builds
 * the background, the two button menus and the hearts panel, evaluates the badges, and leaves the
 * ranking panel to a timer. buttonOver answers a press either through SceneManager or by posting a
 * notification that carries kFromMainBoard. freshBadges feeds current data from UserManager and
 * GameDataManager to the static badge rules, at build time and whenever kEmailNewBegin arrives.
 * setBlock hands one enabled state to the menus and both panels.
 */
#include "lobby/MainBeginBoard.h"
#include "Base/GameUtils.h"

#include <string>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "lobby/LoveHeartMenu.h"
#include "social/RankingMain.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundStart = 47;
constexpr int kSoundButton = 32;
// What the board's notifications carry: the main board asked.
const char* const kFromMainBoard = "11";
// The board fills the screen below the hearts row and the goods menu.
const eng::Size kBoardSize(680, 1000);
// Relative to the screen's centre, the board reaches from -80 - 500 = -580 up to -80 + 500 = 420,
// which leaves room for the hearts row at 510.
constexpr float kBoardOffsetY = -80;
// The inner frame the ranking panel fills, and the height of its centre on the board.
const eng::Size kRankingPanel(620, 640);
// Measured from the board's lower edge: the frame covers 610 - 320 = 290 to 930, just under the
// ribbon centred at 970.
constexpr float kRankingPanelY = 610;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

void post(const char* name, const char* text) { eng::NotificationCenter::getInstance()->postNotification(name, text); }

}  // namespace

bool MainBeginBoard::init() {
  if (!eng::Layer::init()) return false;
  auto* frames = eng::SpriteFrameCache::getInstance();
  // The sheets are registered before the pictures below are looked up by frame name.
  for (const char* sheet : {"plistR_1.plist", "plistR_5.plist", "PlistR_6.plist", "plistR_15.plist"})
    frames->addSpriteFramesWithFile(sheet);

  const eng::Vec2 c = VisibleRect::center();
  auto back = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  back->setPreferredSize(kBoardSize);
  back->setPosition(c.x, c.y + kBoardOffsetY);
  addChild(back, 0, kTagBackground);
  // Where the ranking panel stands once it has come.
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong3.png");
  inner->setPreferredSize(kRankingPanel);
  // The frame is a child of the background, so this is in board coordinates; addRanking has to
  // convert the same spot to the layer's.
  inner->setPosition(back->getContentSize().width / 2, kRankingPanelY);
  back->addChild(inner, 0);
  auto ribbon = picture("jiugong/xogxo.png");
  ribbon->setPosition(back->getContentSize().width / 2, 970);
  back->addChild(ribbon, 1);

  addButtons();
  auto hearts = LoveHeartMenu::create();
  hearts->setPosition(c.x - 180, c.y + 510);
  addChild(hearts, 2, kTagHeartsPanel);
  // Must follow addButtons: setBadge looks for the badge on its button and does nothing when
  // either is absent.
  freshBadges();

  // The ranking panel comes a moment after the board, into the inner frame above.
  scheduleOnce([this](float) { addRanking(); }, kRankingDelay, "ranking");

  auto* nc = eng::NotificationCenter::getInstance();
  // Both observers capture this, which is why the destructor removes them.
  nc->addObserver(this, Notify::kGuidGotoRead, [this](const eng::NotificationPayload& p) { guid_gotoRead(p); });
  nc->addObserver(this, Notify::kEmailNewBegin, [this](const eng::NotificationPayload& p) { freshEmailNums(p); });
  return true;
}

MainBeginBoard::~MainBeginBoard() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

void MainBeginBoard::addButtons() {
  auto press = [this](STBButton* b) { buttonOver(b); };
  const eng::Vec2 c = VisibleRect::center();
  auto side = eng::Menu::create();
  side->setPosition(0, 0);
  sideMenu_ = side.get();
  struct Row {
    int tag;
    const char* picture;
    eng::Vec2 at;
    bool badge;
  };
  // The lower edge is at c.y - 580, so the button row lies at c.y - 380 and Start at c.y - 495.
  const float bottom = c.y + kBoardOffsetY - kBoardSize.height / 2;
  const float row = bottom + 200;
  // The first four stand 160 apart, symmetrical about the centre; the last two share the height of
  // the hearts panel. A row marked false gets no badge, so setBadge has no effect on that button.
  const Row rows[] = {
      {kTagAchieve, "x_AchieveUp.png", {c.x - 240, row}, true},
      {kTagTask, "x_TaskIcon.png", {c.x - 80, row}, true},
      {kTagBenefits, "z_meizhoufuli.png", {c.x + 80, row}, true},
      {kTagMap, "w_mapButton.png", {c.x + 240, row}, false},
      {kTagOption, "x_SetButtonUp.png", {c.x + 200, c.y + 510}, false},
      {kTagEmail, "x_EmailButtonDown.png", {c.x + 295, c.y + 510}, true},
  };
  for (const Row& r : rows) {
    auto button = STBButton::create(r.picture, r.picture, r.at, press);
    side->addChild(button, 0, r.tag);
    if (r.badge) addBadge(button.get());
  }
  addChild(side, 2, kTagSideMenu);

  auto start = eng::Menu::create();
  start->setPosition(0, 0);
  startMenu_ = start.get();
  auto begin = STBButton::create("h_begin_off.png", "h_begin_off.png", {c.x, bottom + 85}, press);
  runPulse(begin.get());
  start->addChild(begin, 0, kTagStart);
  addChild(start, 2, kTagStartMenu);
}

// The badge starts hidden and waits for freshBadges. It sits 12 units in from the button's upper
// right corner.
void MainBeginBoard::addBadge(STBButton* button) {
  auto badge = picture("h_emailRedIcon_little.png");
  badge->setPosition(button->getContentSize().width - 12, button->getContentSize().height - 12);
  badge->setVisible(false);
  button->addChild(badge, 5, kTagBadge);
}

// Start lives in a menu of its own, so both are searched and the first match wins. Button tags
// therefore have to be distinct across the two menus. An unknown tag gives null.
STBButton* MainBeginBoard::getButton(int tag) const {
  for (eng::Menu* menu : {sideMenu_, startMenu_})
    if (menu)
      if (auto* b = dynamic_cast<STBButton*>(menu->getChildByTag(tag))) return b;
  return nullptr;
}

void MainBeginBoard::setBadge(int buttonTag, bool shown) {
  if (STBButton* b = getButton(buttonTag))
    if (eng::Node* badge = b->getChildByTag(kTagBadge)) badge->setVisible(shown);
}

// False also covers an unknown button and a button that carries no badge.
bool MainBeginBoard::isBadgeShown(int buttonTag) const {
  STBButton* b = getButton(buttonTag);
  eng::Node* badge = b ? b->getChildByTag(kTagBadge) : nullptr;
  return badge && badge->isVisible();
}

// --- the badge rules -----------------------------------------------------------------------

bool MainBeginBoard::mailBadge(int unreadMails) { return unreadMails > 0; }

// The search result is an index, so 0 is already a hit and a negative value means there is nothing
// to claim.
bool MainBeginBoard::taskBadge(const std::vector<Task>& tasks, const std::vector<taskDataStru>& table,
                               const RoundCounters& round, const UserSelf& profile) {
  // A task whose counter reached its target and whose mint has not been paid.
  return GameDataManager::findTaskToClaim(tasks, table, round, profile) >= 0;
}

bool MainBeginBoard::benefitsBadge(const std::vector<WELFARETINFO>& recharge, const std::vector<WELFARETINFO>& vigour,
                                   const UserSelf& profile) {
  // Reaching the threshold exactly is enough: with 50 reached, an unclaimed entry at 50 counts and
  // one at 60 doesn't. Each list is measured against its own weekly counter, and an empty list has
  // nothing waiting.
  auto waiting = [](const std::vector<WELFARETINFO>& list, int reachedBy) {
    for (const WELFARETINFO& w : list)
      if (reachedBy >= w.threshold && !w.claimed) return true;
    return false;
  };
  return waiting(recharge, profile.weekRecharge) || waiting(vigour, profile.weekVigour);
}

bool MainBeginBoard::achievementCondition(int index, const UserSelf& profile) {
  return GameDataManager::isAchieveReached(index, profile);
}

bool MainBeginBoard::achieveBadge(const UserSelf& profile, const std::vector<AchievementInf>& status) {
  for (int i = 0; i < kAchieveCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The status list may be shorter than kAchieveCount. With three entries, index 5 counts as not
    // yet rewarded instead of reading past the end.
    const bool taken = k < status.size() && status[k].rewarded;
    // An achievement lights the badge while it is reached, not yet marked as shown for this user
    // and not rewarded; one such is enough.
    if (achievementCondition(i, profile) && !GameDataManager::getAchieveShown(profile.uid, i) && !taken) return true;
  }
  return false;
}

void MainBeginBoard::freshBadges() {
  // A copy, so the task, benefits and achievement rules judge the same state of the profile.
  const UserSelf profile = UserManager::shareManager()->getUserInfo();
  GameDataManager* data = GameDataManager::sharedManager();
  setBadge(kTagEmail, mailBadge(UserManager::shareManager()->getEmailNums()));
  setBadge(kTagTask, taskBadge(data->getTaskInfo(), data->getTaskJiangliInfo(), data->getRoundCounters(), profile));
  setBadge(kTagBenefits,
           benefitsBadge(data->getWelfareInfo(WELFARE_RECHARGE), data->getWelfareInfo(WELFARE_VIGOUR), profile));
  setBadge(kTagAchieve, achieveBadge(profile, data->getAchievement()));
}

void MainBeginBoard::addRanking() {
  // Makes a second call harmless: the panel is added once.
  if (getChildByTag(kTagRanking)) return;
  const eng::Vec2 c = VisibleRect::center();
  // Works out to c.y - 580 + 610 - 320 = c.y - 290, the inner frame's lower edge in the layer's
  // coordinates. Its left edge is c.x - 310.
  const float innerBottom = c.y + kBoardOffsetY - kBoardSize.height / 2 + kRankingPanelY - kRankingPanel.height / 2;
  auto ranking = RankingMain::create(kRankingPanel);
  // Without a ranking panel the board carries on with the inner frame empty.
  if (!ranking) return;
  ranking->setPosition(c.x - kRankingPanel.width / 2, innerBottom);
  addChild(ranking, kRankingZOrder, kTagRanking);
  // The board may have been shielded before the panel came.
  ranking->setBlock(sideMenu_ ? sideMenu_->isEnabled() : true);
}

void MainBeginBoard::freshEmailNums(const eng::NotificationPayload&) { freshBadges(); }

// --- buttons -------------------------------------------------------------------------------

void MainBeginBoard::buttonOver(STBButton* button) {
  if (!button) return;
  const int tag = button->getTag();
  // The sound is chosen and started before the switch, so a tag without a case is still heard.
  MusicManager::sharedManager()->playOneEffect(tag == kTagStart ? kSoundStart : kSoundButton);
  auto* scenes = SceneManager::sharedManager();
  switch (tag) {
    case kTagAchieve: post(Notify::kShowAchievement, kFromMainBoard); break;
    case kTagStart: gotoReadyBoard(); break;
    case kTagOption: scenes->showOption(); break;
    case kTagTask: post(Notify::kShowTask, kFromMainBoard); break;
    case kTagEmail: scenes->showEmailBox(); break;
    case kTagMap: scenes->showMap(); break;
    case kTagBenefits: post(Notify::kShowBenefits, kFromMainBoard); break;
    default: break;
  }
}

// Shared by the Start button and the tutorial, so both take the same way to the ready board.
void MainBeginBoard::gotoReadyBoard() { post(Notify::kShowReadyBoard, kFromMainBoard); }

void MainBeginBoard::guid_gotoRead(const eng::NotificationPayload&) { gotoReadyBoard(); }

// True enables and false disables. The ranking panel may not exist yet; the cast then gives null,
// and addRanking later copies the state from sideMenu_, so that menu has to be switched here as
// well.
void MainBeginBoard::setBlock(bool enable) {
  if (sideMenu_) sideMenu_->setEnabled(enable);
  if (startMenu_) startMenu_->setEnabled(enable);
  if (auto* hearts = dynamic_cast<LoveHeartMenu*>(getChildByTag(kTagHeartsPanel))) hearts->setBlock(enable);
  if (auto* ranking = dynamic_cast<Blockable*>(getChildByTag(kTagRanking))) ranking->setBlock(enable);
}
