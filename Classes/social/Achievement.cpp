/*
 * Lists the achievements, shows the selected one and lets the player share it or claim its reward.
 * initData fills reached_ from the player's profile and rewarded_ from the server's status list;
 * changeBotton and changeAchievement then rebuild the buttons and the panel from them. A touched
 * cell comes back through selectCell, which runs both and repaints the list. Claims and shares
 * note the reward in GameDataManager first and finish later, when a notification brings the
 * handlers in, so the object must stay registered until its destructor.
 */
#include "social/Achievement.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TableViewCell.h"
#include "net/HttpManager.h"
#include "social/AchieveShareBox.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_2.plist";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
constexpr int kSoundClose = 48;
// reached_ is padded with false to this length, so indexes past the real achievements read as not
// reached.
constexpr int kReachedSlots = 14;
// The slide's duration is worked out from this speed and the distance.
constexpr float kSlideSpeed = 4500;  // points per second
constexpr int kShareBoxZOrder = 200;

const char* const kCellNames[AchieveTableView::kCells] = {"  七天乐",   " 不离不弃", " 积少成多",
                                                          " 聚沙成塔",  " 百战天王", " 成千累万",
                                                          "满满一箩筐", " 坚持不懈", " 敬请期待"};
// Indexed by achievement, in the same order as the names and descriptions. The last text has no
// %d; snprintf ignores the spare argument, so one call serves all entries.
const char* const kProgress[] = {"登陆天数:%d / 7",
                                 "登陆天数:%d / 28",
                                 "玩家总得分：%d / 30000000",
                                 "玩家总得分：%d / 300000000",
                                 "游戏次数：%d / 100",
                                 "游戏次数：%d / 1000",
                                 "使用数：%d / 50",
                                 "玩家等级：%d / 20",
                                 "待更新"};
const char* const kDescriptions[] = {
    "七天乐：拿到任意一周登陆的所有奖励",  "不离不弃：拿到连续四周登陆的所有奖励", "积少成多：玩家总得分超过30000000分",
    "聚沙成塔：玩家总得分超过300000000分", "百战天王：游戏次数超过100次",          "成千累万：游戏次数超过1000次",
    "满满一箩筐：玩家总共使用了50个道具",  "坚持不懈：玩家等级达到20级",           "敬请期待"};

const std::string kReachedOverlay = "h_cell_bg.png";
const std::string kUnreachedOverlay = "w_cover.png";
const std::string kSelectedOverlay = "w_chooseBack.png";

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// The screen is laid out on the design area; these are its lines from the top.
const eng::Size kPanelSize(682, 1023);

}  // namespace

// --- the list ------------------------------------------------------------------------------

bool AchieveTableView::init() {
  if (!eng::Layer::init()) return false;
  // Both arrays must be filled before reloadData, because building a cell reads its overlay from
  // them.
  reached_.assign(kCells, false);
  overlays_.fill(kUnreachedOverlay);
  auto table = eng::TableView::create(this, {kWidth, kHeight});
  table->setDirection(eng::ScrollDirection::Horizontal);
  table->setDelegate(this);
  addChild(table, 0, 10);
  table->reloadData();
  return true;
}

eng::TableView* AchieveTableView::getTable() const { return getChildByTag<eng::TableView>(10); }

// Gives an empty string for a cell out of range, so the result can go straight to a label.
const char* AchieveTableView::cellName(int cell) { return cell >= 0 && cell < kCells ? kCellNames[cell] : ""; }

void AchieveTableView::setReached(const std::vector<bool>& reached, int selected) {
  reached_ = reached;
  // A shorter list is padded with false and a longer one cut, so the loop below can index every
  // cell.
  reached_.resize(kCells, false);
  for (int i = 0; i < kCells; ++i) {
    const bool on = reached_[static_cast<size_t>(i)];
    // Being reached is tested before being selected: with cells 0 and 1 reached and 1 selected, 0
    // gets the reached overlay and 1 the selected one, while a selected but unreached cell keeps
    // its cover.
    overlays_[static_cast<size_t>(i)] = !on ? kUnreachedOverlay : i == selected ? kSelectedOverlay : kReachedOverlay;
  }
  if (eng::TableView* table = getTable())
    for (int i = 0; i < kCells; ++i) table->updateCellAtIndex(i);
}

const std::string& AchieveTableView::overlayOf(int cell) const {
  // A cell out of range gets the overlay of cell 0, so the returned reference stays valid.
  return overlays_[static_cast<size_t>(cell >= 0 && cell < kCells ? cell : 0)];
}

void AchieveTableView::setTouchEnabled(bool on) {
  // The inner table handles the dragging and the taps, so the switch has to reach it and not just
  // this layer.
  if (eng::TableView* table = getTable()) table->setTouchEnabled(on);
}

int AchieveTableView::numberOfCellsInTableView(eng::TableView*) { return kCells; }

eng::Size AchieveTableView::cellSizeForTable(eng::TableView*) { return {kCellWidth, kHeight}; }

eng::TableViewCellPtr AchieveTableView::tableCellAtIndex(eng::TableView* table, int idx) {
  // A recycled cell still holds the children of its former index; fill clears them and builds the
  // new ones.
  eng::TableViewCellPtr cell = table->dequeueCell();
  if (!cell) cell = eng::TableViewCell::create();
  fill(*cell, idx);
  return cell;
}

void AchieveTableView::fill(eng::TableViewCell& cell, int idx) {
  cell.removeAllChildrenWithCleanup(true);
  const eng::Vec2 mid(kCellWidth / 2, kHeight / 2);
  char name[32];
  // Picture numbers start at 1, so cell 0 takes w_achieveBei1.png. The last cell is the
  // placeholder, with its own picture at full size where the others shrink to 0.8.
  if (idx < kCells - 1)
    std::snprintf(name, sizeof name, "w_achieveBei%d.png", idx + 1);
  else
    std::snprintf(name, sizeof name, "w_achieve1.png");
  auto icon = picture(name);
  icon->setScale(idx < kCells - 1 ? 0.8f : 1.0f);
  icon->setPosition(mid.x, mid.y + 18);
  cell.addChild(icon, 1, kTagIcon);
  auto frame = picture("w_achieveIn.png");
  frame->setPosition(mid);
  cell.addChild(frame, 0, kTagFrame);
  auto label = eng::Label::create(a2u(cellName(idx)), heitiFont(), 20);
  label->setColor({110, 60, 20});
  label->setPosition(mid.x, 22);
  cell.addChild(label, 3, kTagLabel);
  auto overlay = picture(overlayOf(idx));
  overlay->setPosition(mid);
  // Depths run frame 0, icon 1, overlay 2, label 3, so a cover hides the trophy but leaves the
  // name readable.
  cell.addChild(overlay, 2, kTagOverlay);
}

void AchieveTableView::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
  if (!cell) return;
  const int idx = cell->getIdx();
  if (idx < 0 || idx >= kCells) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // The screen may rebuild this list's overlays; the cell stays where it is meanwhile.
  if (onSelect_) onSelect_(idx);
}

// --- the screen ----------------------------------------------------------------------------

Achievement::Achievement() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

Achievement::~Achievement() {
  if (auto* nc = eng::NotificationCenter::getInstance()) {
    // The handlers hold a bare pointer to this screen, so they must be gone before it is. Both
    // singletons are tested for null in case they were torn down first.
    nc->removeAllObservers(this);
    // A claim here may have changed what the main board's badges say.
    nc->postNotification(Notify::kEmailNewBegin, "");
  }
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

bool Achievement::init() {
  if (!eng::Layer::init()) return false;
  auto* nc = eng::NotificationCenter::getInstance();
  nc->addObserver(this, Notify::kAchieveFreshdata, [this](const eng::NotificationPayload& p) { requestToServer(p); });
  nc->addObserver(this, Notify::kSendHttpShareSucc,
                  [this](const eng::NotificationPayload& p) { setHttp_shareSucce(p); });
  selected_ = 0;
  // Runs before anything is built, since the list, the buttons and the panel all read reached_.
  initData();

  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 c = VisibleRect::center();
  // Wider and taller than the screen: the dimming must cover it while the screen slides.
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width + 40, vis.size.height + 40);
  // slideIn leaves the screen at y 10, so starting 30 lower with 40 of extra height gives 20 of
  // spare dimming both above and below.
  dim->setPosition(vis.origin.x - 20, vis.origin.y - 30);
  addChild(dim, 0, kTagDim);
  auto back = picture("w_achieveBack.png");
  back->setPosition(c.x, c.y - 70);
  addChild(back, 1, kTagBack);
  auto bottom = picture("w_achieveBottom.png");
  bottom->setPosition(c.x, c.y - 520);
  addChild(bottom, 15, kTagBottomBar);
  auto title = picture("w_achievementTitle.png");
  title->setPosition(c.x, c.y + 475);
  addChild(title, 30);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  closeMenu_ = menu.get();
  auto press = [this](STBButton* b) { allCallBack(b); };
  menu->addChild(STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {c.x + 295, c.y + 455}, press), 0, kTagClose);
  menu->addChild(STBButton::create("w_mapButton.png", "w_mapButton.png", {c.x - 265, c.y + 455}, press), 0, kTagMap);
  addChild(menu, 40, kTagCloseMenu);

  auto list = AchieveTableView::create();
  list->setPosition(c.x - AchieveTableView::kWidth / 2, c.y + 225);
  // The list reports only an index; the screen decides what it means and sends the new overlays
  // back with setReached.
  list->setOnSelect([this](int i) { selectCell(i); });
  list->setReached(reached_, selected_);
  addChild(list, 20, kTagList);

  changeBotton(0);
  changeAchievement(0);
  shareFlag_ = false;
  return true;
}

void Achievement::slideIn() {
  setPosition(10, -2000);
  const float y = getPositionY();
  // From -2000 to 10 is 2010 points, about 0.45 seconds at this speed. The small sideways shift
  // from 10 to 0 happens in the same move.
  runAction(eng::MoveTo::create((10 - y) / kSlideSpeed, eng::Vec2(0, 10)));
}

void Achievement::initData() {
  reached_.clear();
  rewarded_.clear();
  const UserSelf profile = UserManager::shareManager()->getUserInfo();
  for (int i = 0; i < kAchievements; ++i) reached_.push_back(GameDataManager::isAchieveReachedOnScreen(i, profile));
  // Padding comes after the real entries, so their indexes still match the achievement numbers.
  reached_.resize(kReachedSlots, false);
  // This list can be shorter than reached_, even empty, when no status has been stored. isRewarded
  // then says false, so code that offers a claim must check the length as well.
  for (const AchievementInf& a : GameDataManager::sharedManager()->getAchievement()) rewarded_.push_back(a.rewarded);
}

bool Achievement::isReached(int index) const {
  return index >= 0 && static_cast<size_t>(index) < reached_.size() && reached_[static_cast<size_t>(index)];
}

bool Achievement::isRewarded(int index) const {
  return index >= 0 && static_cast<size_t>(index) < rewarded_.size() && rewarded_[static_cast<size_t>(index)];
}

std::string Achievement::progressText(int index, const UserSelf& profile) {
  // The index equal to kAchievements is let through on purpose: it is the placeholder's text.
  // Anything beyond would run off the table.
  if (index < 0 || index > kAchievements) return "";
  char text[128];
  // Three days logged in on achievement 0 gives a text ending in 3 / 7.
  std::snprintf(text, sizeof text, kProgress[index], GameDataManager::achieveProgress(index, profile));
  return a2u(text);
}

std::string Achievement::descriptionText(int index) {
  if (index < 0 || index > kAchievements) return "";
  return a2u(kDescriptions[index]);
}

eng::Menu* Achievement::getButtonMenu() const { return getChildByTag<eng::Menu>(kTagButtonMenu); }

AchieveTableView* Achievement::getList() const { return getChildByTag<AchieveTableView>(kTagList); }

void Achievement::changeBotton(int index) {
  // The old buttons go before the reached test, so choosing an unreached achievement leaves none
  // on screen.
  removeChildByTag(kTagButtonMenu);
  selected_ = index;
  if (!isReached(index)) return;
  // Reads the status again, so the claim button disappears when this runs after a claim has been
  // recorded.
  initData();
  const eng::Vec2 c = VisibleRect::center();
  const float y = c.y - 520;
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  auto press = [this](STBButton* b) { allCallBack(b); };
  // Without the server's status of this achievement there is nothing to claim it by.
  const bool claimable = static_cast<size_t>(index) < rewarded_.size() && !isRewarded(index);
  // Alone, the share button is centred; with a claim button beside it, the two stand 150 to either
  // side of the centre.
  auto share = STBButton::create("w_bigShareDown.png", "w_bigShareDown.png", {claimable ? c.x - 150 : c.x, y}, press);
  // The badge shows only while getIsShare is false, the same condition under which
  // setHttp_shareSucce asks for the share reward.
  if (!UserManager::shareManager()->getIsShare()) {
    auto badge = picture("z_youjiang.png");
    badge->setPosition(share->getContentSize().width - 10, share->getContentSize().height - 6);
    share->addChild(badge, 5, kTagShareBadge);
  }
  menu->addChild(share, 0, kTagShare);
  if (claimable) menu->addChild(STBButton::create("w_get1.png", "w_get1.png", {c.x + 150, y}, press), 0, kTagClaim);
  addChild(menu, 200, kTagButtonMenu);
}

void Achievement::changeAchievement(int index) {
  // The panel is rebuilt from scratch for each selection, so nothing from the previous achievement
  // can remain on it.
  removeChildByTag(kTagPanel);
  const eng::Vec2 c = VisibleRect::center();
  const bool reached = isReached(index);
  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  panel->setPreferredSize(kPanelSize);
  panel->setPosition(c.x, c.y - 90);
  addChild(panel, 10, kTagPanel);
  const float w = kPanelSize.width;
  auto trophy = picture(reached ? "jiugong/beiji01.png" : "jiugong/eijing02.png");
  trophy->setPosition(w / 2, 530);
  panel->addChild(trophy, 1, kTagPicture);
  auto bar = picture("w_achieveBottom.png");
  bar->setPosition(w / 2, 225);
  panel->addChild(bar, 1);

  const UserSelf profile = UserManager::shareManager()->getUserInfo();
  // Progress is of use only until the goal is met. It stands at 250 and the description at 200,
  // either side of the bar's 225; once reached, the description moves to 225 alone.
  if (!reached) {
    auto progress =
        eng::Label::create(progressText(index, profile), heitiFont(), 28, {600, 0}, eng::TextHAlign::Center);
    progress->setColor({255, 240, 200});
    progress->setPosition(w / 2, 250);
    panel->addChild(progress, 2, kTagProgress);
  }
  auto description = eng::Label::create(descriptionText(index), heitiFont(), 28, {700, 0}, eng::TextHAlign::Center);
  description->setColor({255, 255, 255});
  description->setPosition(w / 2, reached ? 225 : 200);
  panel->addChild(description, 2, kTagDescription);
  // This bar lies at the height of the share and claim buttons, so it shows only when they do.
  if (eng::Node* bottom = getChildByTag(kTagBottomBar)) bottom->setVisible(reached);
}

void Achievement::selectCell(int index) {
  // The buttons come first because changeBotton may refresh reached_, which the panel and the list
  // then read.
  changeBotton(index);
  changeAchievement(index);
  if (AchieveTableView* list = getList()) list->setReached(reached_, index);
}

void Achievement::allCallBack(STBButton* button) {
  if (!button) return;
  const int tag = button->getTag();
  MusicManager::sharedManager()->playOneEffect(tag == kTagClose ? kSoundClose : kSoundButton);
  // The placeholder has nothing to share or claim, so with it selected only close and map respond.
  if (selected_ >= kAchievements && tag != kTagClose && tag != kTagMap) return;
  auto* data = GameDataManager::sharedManager();
  switch (tag) {
    case kTagClose: {
      // Removal may drop the last other reference to this screen. Holding one here delays the
      // destructor until the main layer has been told.
      auto keep = sharedFromThis();
      removeFromParent();
      eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
      break;
    }
    case kTagShare: {
      // The reward is described before the box opens, so it is already in place when the share's
      // success comes back later.
      data->setLingQuFrameType(FRAME_MINT);
      data->setLingQuRewardType(REWARD_SHAREGIFT);
      data->setLingQuNum(kShareReward);
      // Opening the box again allows one new reward request; setHttp_shareSucce sets the flag once
      // it has sent one.
      shareFlag_ = false;
      removeChildByTag(kTagShareBox);
      auto box = AchieveShareBox::create();
      box->setChooseId(selected_, 0);
      // The screen stands a little off the origin; the box covers the screen as it is.
      box->setPosition(-getPosition());
      addChild(box, kShareBoxZOrder, kTagShareBox);
      break;
    }
    case kTagClaim: {
      // Drops further presses until requestToServer runs or setAllTouch(true) gives touch back, so
      // a double tap sends one claim.
      if (claimPending_) break;
      const std::vector<AchievementInf> status = data->getAchievement();
      // The status list can differ in length from the one the buttons were built from, so the
      // index is checked again before its achieveId is used.
      if (selected_ < 0 || static_cast<size_t>(selected_) >= status.size()) break;
      // The reward is stored before the request goes out, so the reply can be shown with the right
      // amount and kind.
      setTk();
      HttpManager::getInstance()->HttpSendData(
          HTTP_GETREWARD,
          HttpManager::formatQuery("uid=%d&type=%d&messageId=%d", {UserManager::shareManager()->getUid(), 3,
                                                                   status[static_cast<size_t>(selected_)].achieveId}));
      claimPending_ = true;
      break;
    }
    case kTagMap: showMap(); break;
    default: break;
  }
}

void Achievement::setTk() {
  auto* data = GameDataManager::sharedManager();
  data->setLingQuNum(data->getAchieveJiangli(selected_));
  // Even achievements pay in mint and odd ones in diamonds: 2 gives FRAME_MINT and 3 gives
  // FRAME_CRYTAL.
  data->setLingQuFrameType(selected_ % 2 == 0 ? FRAME_MINT : FRAME_CRYTAL);
  data->setLingQuRewardType(REWARD_ACHIEVE);
}

void Achievement::requestToServer(const eng::NotificationPayload&) {
  // Sends nothing, despite the name: it answers the fresh-data notification. The claim is released
  // first, then the buttons and the list are redrawn from the new status.
  claimPending_ = false;
  changeBotton(selected_);
  if (AchieveTableView* list = getList()) list->setReached(reached_, selected_);
}

void Achievement::setHttp_shareSucce(const eng::NotificationPayload&) {
  // Sends at most one request for each opening of the share box, and none once the account counts
  // as having shared.
  if (shareFlag_ || UserManager::shareManager()->getIsShare()) return;
  HttpManager::getInstance()->HttpSendData(
      HTTP_GETREWARD, HttpManager::formatQuery("uid=%d&type=%d", {UserManager::shareManager()->getUid(), 4}));
  shareFlag_ = true;
}

void Achievement::setAllTouch(bool enable) {
  if (AchieveTableView* list = getList()) list->setTouchEnabled(enable);
  if (closeMenu_) closeMenu_->setEnabled(enable);
  // The share and claim buttons exist only for a reached achievement, and even then the menu is
  // tested before use.
  if (isReached(selected_))
    if (eng::Menu* menu = getButtonMenu()) menu->setEnabled(enable);
  // Touch given back after a reply that paid nothing: the claim may be tried again.
  if (enable) claimPending_ = false;
}

void Achievement::showMap() {
  // Touch goes off before the map comes up, so the list and buttons underneath don't react. It
  // stays off until setAllTouch(true) is called.
  setAllTouch(false);
  SceneManager::sharedManager()->showMap();
}
