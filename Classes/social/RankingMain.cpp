/*
 * Runs the ranking panel: RankingMain holds the tabs and one RankingNode at a time, and the node
 * holds the RankView for its type. A node shows the entries already stored or, for the city and
 * world types, asks the server when there are none, and it rebuilds its list after
 * Notify::kRankFresh. While getTaday_login is set, a new city node first asks the Java side for
 * the location. setBlock passes from panel to node to list, and true means that touches are on.
 */
#include "social/RankingMain.h"

#include <cmath>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TableView.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "social/RankView.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_15.plist";
constexpr int kSoundButton = 32;
constexpr int kWaitingOpacity = 140;
const eng::Color3B kHintColour{124, 75, 0};
const eng::Color3B kTabNameColour{255, 255, 255};
constexpr float kTabHeight = 64;
constexpr float kTabGap = 14;

const char* openPicture(int type) {
  switch (type) {
    case RANKING_FRIEND: return "x_Friend1.png";
    case RANKING_CITY: return "x_sameCity1.png";
    default: return "x_World1.png";
  }
}

const char* tabName(int type) {
  switch (type) {
    case RANKING_FRIEND: return "好友";
    case RANKING_CITY: return "同城";
    default: return "世界";
  }
}

GameDataManager* data() { return GameDataManager::sharedManager(); }

}  // namespace

// --- one tab ----------------------------------------------------------------------------------

double RankingNode::distance(double lat1, double lng1, double lat2, double lng2) {
  // Haversine formula. The result has the unit of kEarthRadius, and RankView::distanceText reads
  // it as kilometres.
  const double a = rad(lat1) - rad(lat2);
  const double b = rad(lng1) - rad(lng2);
  const double h =
      std::pow(std::sin(a / 2), 2) + std::cos(rad(lat1)) * std::cos(rad(lat2)) * std::pow(std::sin(b / 2), 2);
  double d = 2 * std::asin(std::sqrt(h)) * kEarthRadius;
  // Cuts to four decimals without rounding: 1.23456 becomes 1.2345. NaN must skip this step,
  // because converting it to an integer is undefined; distanceText has a text for it.
  if (std::isfinite(d)) d = static_cast<double>(static_cast<long long>(d * 10000)) / 10000;
  return d;
}

std::shared_ptr<RankingNode> RankingNode::create(int type, eng::Size listSize) {
  auto node = std::make_shared<RankingNode>();
  return node->init(type, listSize) ? node : nullptr;
}

bool RankingNode::init(int type, eng::Size listSize) {
  if (!eng::Layer::init()) return false;
  type_ = type;
  listSize_ = listSize;
  auto* nc = eng::NotificationCenter::getInstance();
  // Registered before the switch, because its early returns leave the list to be built when this
  // notification comes. The lambda captures this, hence the removal in the destructor.
  nc->addObserver(this, Notify::kRankFresh, [this](const eng::NotificationPayload& p) { requeRankNum(p); });
  schedule([this](float dt) { checkHeads(dt); }, "heads", kHeadCheck);

  const std::vector<Friend> list = data()->getRankingInfo(type);
  UserManager* user = UserManager::shareManager();
  switch (type) {
    case RANKING_CITY:
      if (user->getTaday_login()) {
        // Cleared before asking, so the next city node goes straight to the stored list.
        user->setTaday_login(false);
        askForLocation();
        return true;
      }
      if (list.empty()) {
        requestCityList();
        return true;
      }
      break;
    case RANKING_WORLD:
      if (list.empty()) {
        HttpManager::getInstance()->HttpSendData(HTTP_RANK, HttpManager::formatQuery("type=%d", {RANKING_WORLD}));
        return true;
      }
      break;
    default:
      if (list.empty()) {
        auto cat = eng::Sprite::create("Background/h_rank_cat.png");
        cat->setPosition(listSize_.width / 2, listSize_.height / 2 + 60);
        addChild(cat, 1, kTagHintPicture);
        auto coming = eng::Sprite::createWithSpriteFrameName("w_jqqd.png");
        coming->setScale(1.5f);
        coming->setPosition(listSize_.width / 2, listSize_.height / 2 - 160);
        addChild(coming, 2, kTagComingPicture);
        return true;
      }
      break;
  }
  freshRanking();
  return true;
}

RankingNode::~RankingNode() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
  // The location step's indicator goes with the tab that waited for it.
  if (waitingForLocation_)
    if (SceneManager* scenes = SceneManager::sharedManager()) scenes->removeRankProgress();
}

void RankingNode::askForLocation() {
  // Flag and observer have to be in place before the Java call, since an answer may arrive inside
  // it and sendcity_get ignores anything that comes while the flag is off.
  waitingForLocation_ = true;
  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kSendHttpLoading,
                                                      [this](const eng::NotificationPayload& p) { sendcity_get(p); });
  SceneManager::sharedManager()->addRankProgress(kWaitingOpacity, {0, 0}, "");
  // The Java part answers through "sendhttp_loading", possibly before the call returns. Without
  // an answer the server's stored location still gives a city list, and the indicator, which
  // takes every touch, goes.
  if (!JavaBridge::call("getCity", {"8"}))
    stopWaitingForLocation();
  else if (waitingForLocation_)
    scheduleOnce([this](float) { stopWaitingForLocation(); }, kLocationWait, "location");
}

void RankingNode::stopWaitingForLocation() {
  // The flag lets only one of answer and timeout act, so the indicator is removed once and one
  // request goes out.
  if (!waitingForLocation_) return;
  waitingForLocation_ = false;
  eng::NotificationCenter::getInstance()->removeObserver(this, Notify::kSendHttpLoading);
  SceneManager::sharedManager()->removeRankProgress();
  requestCityList();
}

void RankingNode::requestCityList() {
  HttpManager::getInstance()->HttpSendData(
      HTTP_RANK, HttpManager::formatQuery("type=%d&uid=%d", {RANKING_CITY, UserManager::shareManager()->getUid()}));
}

// An answer split into a, b and c is sent on as coordinate=a;b;c. The third piece may be empty,
// the first two may not.
void RankingNode::sendcity_get(const eng::NotificationPayload& payload) {
  if (!waitingForLocation_) return;
  waitingForLocation_ = false;
  unschedule("location");
  eng::NotificationCenter::getInstance()->removeObserver(this, Notify::kSendHttpLoading);
  const std::string t = payload.hasText() ? payload.asText() : "";
  const std::string a = GetStrByIndex(t, 0, '$'), b = GetStrByIndex(t, 1, '$'), c = GetStrByIndex(t, 2, '$');
  SceneManager::sharedManager()->removeRankProgress();
  if (GetCount(t, '$') < 3 || a.empty() || b.empty()) {
    // The Java part could not tell where the device is: the city list still comes, from the
    // location the server already holds.
    requestCityList();
    return;
  }
  HttpManager::getInstance()->HttpSendData(
      HTTP_COORDINATE,
      HttpManager::formatQuery("uid=%d&coordinate=%s;%s;%s", {UserManager::shareManager()->getUid(), a, b, c}));
}

// freshRanking removes the list, so it waits kFreshDelay instead of running in the middle of the
// notification.
void RankingNode::requeRankNum(const eng::NotificationPayload&) {
  scheduleOnce([this](float) { freshRanking(); }, kFreshDelay, "fresh");
}

RankView* RankingNode::getList() const { return dynamic_cast<RankView*>(getChildByTag(kTagList)); }

// Replaces what the node shows instead of updating it. The four tags cover what init or an earlier
// run may have left, so no placeholder stays behind a new list.
void RankingNode::freshRanking() {
  removeChildByTag(kTagList);
  removeChildByTag(kTagHint);
  removeChildByTag(kTagHintPicture);
  removeChildByTag(kTagComingPicture);
  const std::vector<Friend> list = data()->getRankingInfo(type_);
  // An unknown city name brings the hint even when there are entries. An empty world list has no
  // placeholder and becomes a table without rows.
  if (type_ == RANKING_CITY && (UserManager::shareManager()->getUserInfo().cityName == a2u("未知") || list.empty())) {
    auto hint = eng::Label::create(a2u("糟糕，获取不了位置！去设置里打开网络位置服务吧！(不是GPS哦！)"), heitiFont(),
                                   35, {550, 0}, eng::TextHAlign::Center);
    hint->setColor(kHintColour);
    hint->setPosition(listSize_.width / 2, listSize_.height - 110);
    addChild(hint, 2, kTagHint);
    auto cat = eng::Sprite::create("Background/h_rank_cat.png");
    cat->setPosition(listSize_.width / 2, listSize_.height / 2 - 90);
    addChild(cat, 1, kTagHintPicture);
    return;
  }
  if (list.empty() && type_ == RANKING_FRIEND) {
    auto cat = eng::Sprite::create("Background/h_rank_cat.png");
    cat->setPosition(listSize_.width / 2, listSize_.height / 2 + 60);
    addChild(cat, 1, kTagHintPicture);
    auto coming = eng::Sprite::createWithSpriteFrameName("w_jqqd.png");
    coming->setScale(1.5f);
    coming->setPosition(listSize_.width / 2, listSize_.height / 2 - 160);
    addChild(coming, 2, kTagComingPicture);
    return;
  }
  auto view = RankView::create();
  view->setType(type_);
  view->setEntries(list);
  view->build(listSize_, {listSize_.width / 2, listSize_.height / 2});
  addChild(view, 1, kTagList);
  // A new list knows nothing of an earlier setBlock, so the state kept in enabled_ is applied to
  // it.
  view->setBlock(enabled_);
}

// Looks for head files that changed in the stored data since the list took them over. One
// difference is enough, because freshHeads copies every matching one and the next run then finds
// nothing to do.
void RankingNode::checkHeads(float) {
  RankView* view = getList();
  if (!view) return;
  const std::vector<Friend> now = data()->getRankingInfo(type_);
  const std::vector<Friend>& shown = view->getEntries();
  for (size_t i = 0; i < shown.size() && i < now.size(); ++i) {
    if (shown[i].uid == now[i].uid && shown[i].headFile != now[i].headFile) {
      view->freshHeads(now);
      return;
    }
  }
}

void RankingNode::setBlock(bool enable) {
  enabled_ = enable;
  if (RankView* view = getList()) view->setBlock(enable);
}

// --- the panel --------------------------------------------------------------------------------

bool RankingMain::init(eng::Size panelSize) {
  if (!eng::Layer::init()) return false;
  panelSize_ = panelSize;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  tabs_ = menu.get();
  const float tabWidth = 180;
  // Type 2 lands in the middle: with a panel 640 wide, left is 126, and steps of 194 put types 1,
  // 2 and 3 at 126, 320 and 514.
  const float left = panelSize.width / 2 - tabWidth - kTabGap;
  for (int type : {RANKING_FRIEND, RANKING_CITY, RANKING_WORLD}) {
    auto tab = STBButton::create("w_rankingBlock.png", "w_rankingBlock.png",
                                 {left + (type - 1) * (tabWidth + kTabGap), panelSize.height - kTabHeight / 2 - 8},
                                 [this](STBButton* b) { tabPressed(b); });
    // The closed tab's picture carries no name of its own.
    auto name = eng::Label::create(a2u(tabName(type)), heitiFont(), 30);
    name->setColor(kTabNameColour);
    name->setPosition(tab->getContentSize().width / 2, tab->getContentSize().height / 2);
    tab->addChild(name, 1, kTagTabName);
    // The type doubles as the button's tag, which getTab and tabPressed rely on.
    menu->addChild(tab, 0, type);
  }
  addChild(menu, 2, kTagTabMenu);
  // Comes after the menu is filled, because openTab changes the tab pictures through getTab.
  openTab(RANKING_CITY);
  return true;
}

STBButton* RankingMain::getTab(int type) const { return tabs_ ? tabs_->getChildByTag<STBButton>(type) : nullptr; }

RankingNode* RankingMain::getNode() const { return dynamic_cast<RankingNode*>(getChildByTag(kTagNode)); }

// A press on the open tab makes no sound and does not rebuild its list.
void RankingMain::tabPressed(STBButton* button) {
  if (!button || button->getTag() == openTab_) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  openTab(button->getTag());
}

void RankingMain::openTab(int type) {
  if (type == openTab_ || type < RANKING_FRIEND || type > RANKING_WORLD) return;
  openTab_ = type;
  data()->setRankingType(type);
  for (int t : {RANKING_FRIEND, RANKING_CITY, RANKING_WORLD}) {
    STBButton* tab = getTab(t);
    if (!tab) continue;
    const char* picture = t == type ? openPicture(t) : "w_rankingBlock.png";
    if (auto* normal = dynamic_cast<eng::Sprite*>(tab->getNormalImage())) normal->setSpriteFrame(picture);
    if (auto* selected = dynamic_cast<eng::Sprite*>(tab->getSelectedImage())) selected->setSpriteFrame(picture);
    if (eng::Node* name = tab->getChildByTag(kTagTabName)) name->setVisible(t != type);
  }
  // Dropping the old node first lets its destructor remove its observers, and a location indicator
  // still on screen, before the new node is created.
  removeChildByTag(kTagNode);
  const eng::Size listSize(RankingNode::kListWidth, panelSize_.height - kTabHeight - 30);
  auto node = RankingNode::create(type, listSize);
  if (!node) return;
  node->setPosition((panelSize_.width - listSize.width) / 2, 10);
  addChild(node, 1, kTagNode);
}

// The tabs are switched too, so no press can open another node while touches are off.
void RankingMain::setBlock(bool enable) {
  if (tabs_) tabs_->setEnabled(enable);
  if (RankingNode* node = getNode()) node->setBlock(enable);
  setTouchEnabled(enable);
}
