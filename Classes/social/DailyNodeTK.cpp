/*
 * Shows the daily login rewards as a row of four tiles above a row of the later days, and claims
 * today's reward when the confirm button is pressed. The day comes from the user's login count,
 * held within the range of the tiles; it decides how each tile looks and which amount is claimed.
 * The press notes the reward in the game data, sends the claim and removes the box without waiting
 * for a reply. The sprite sheet is loaded in the constructor, because init already looks up its
 * frames by name.
 */
#include "social/DailyNodeTK.h"

#include <algorithm>
#include <array>
#include <string>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HttpManager.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_18.plist";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundConfirm = 48;
constexpr int kHeartsDay = 4;
constexpr int kDiamondsDay = 7;
// The days the caption promises the big bundle after.
constexpr const char* kBundleDays = "3";
const eng::Color3B kAmountColour{120, 60, 20};

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

}  // namespace

DailyNodeTK::DailyNodeTK() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

// The sheet's frames are dropped with the box, provided the cache itself still exists at that
// point.
DailyNodeTK::~DailyNodeTK() {
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

// The tile's icon and the frame type noted for the claim both come from here, so the reward shown
// and the reward announced agree. Day 4 gives hearts, day 7 crystals, and the other days mint.
FRAMETYPE DailyNodeTK::rewardKind(int day) {
  if (day == kHeartsDay) return FRAME_LOVEHEART;
  if (day == kDiamondsDay) return FRAME_CRYTAL;
  return FRAME_MINT;
}

const char* DailyNodeTK::rewardIcon(int day) {
  switch (rewardKind(day)) {
    case FRAME_LOVEHEART: return "w_bigtili.png";
    case FRAME_CRYTAL: return "x_CrytalIcon.png";
    default: return "z_yezi.png";
  }
}

// A count of 0 becomes day 1, and a count past the last day stays on the last day. Callers use the
// result minus one as an array index, so it must never fall below 1.
int DailyNodeTK::loginDay(int loginTimes) { return std::clamp(loginTimes, 1, kDays); }

bool DailyNodeTK::init() {
  if (!eng::Layer::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 c = VisibleRect::center();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);
  auto back = eng::Sprite::create("Background/n_jianglibeijing.png");
  back->setScale(1.25f);
  back->setPosition(c);
  addChild(back, 0);

  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({kFrameWidth, kFrameHeight});
  frame->setPosition(c);
  // addTile hangs its tiles on this pointer, so it must be set before the loop over the days.
  frame_ = frame.get();
  addChild(frame, 1, kTagFrame);
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong3.png");
  inner->setPreferredSize({655, 490});
  inner->setPosition(kFrameWidth / 2, kFrameHeight / 2 + 50);
  frame->addChild(inner, 0);
  auto caption = picture("jiugong/wenzi.png");
  caption->setPosition(kFrameWidth / 2, kFrameHeight - 6);
  frame->addChild(caption, 3);

  const int today = loginDay(UserManager::shareManager()->getUserInfo().loginTimes);
  // One amount per day, day 1 at index 0; kDays may not exceed the seven entries.
  const std::array<int, 7> amounts = GameDataManager::sharedManager()->getDailySignInfo();
  const float mid = kFrameWidth / 2;
  for (int day = 1; day <= kDays; ++day) {
    const bool upper = day <= 4;
    // Each row is centred on the frame: days 1 to 4 stand at -225, -75, 75 and 225 from the
    // middle, days 5 to 7 at -160, 0 and 160.
    const float x = upper ? mid + (static_cast<float>(day) - 2.5f) * 150 : mid + (static_cast<float>(day) - 6) * 160;
    const float y = upper ? 465 : 295;
    addTile(day, today, amounts[static_cast<size_t>(day - 1)], {x, y});
  }

  auto bar = picture("h_wz_bg.png");
  bar->setPosition(mid, 160);
  frame->addChild(bar, 1);
  auto lead = picture("h_login_wz.png");
  auto days = eng::LabelAtlas::create(kBundleDays, "GameFont/sz1.png", 20, 28, '0');
  auto rest = picture("h_login_wz1.png");
  const float leadW = lead->getContentSize().width, restW = rest->getContentSize().width;
  // The three parts are centred as one line, with a slot of 28 for the digit. With pictures 200
  // and 100 wide the total is 328: the lead is centred at mid - 64, the digit at mid + 50 and the
  // rest at mid + 114, edge to edge.
  const float total = leadW + 28 + restW;
  lead->setPosition(mid - total / 2 + leadW / 2, 160);
  days->setAnchorPoint({0.5f, 0.5f});
  days->setPosition(mid - total / 2 + leadW + 14, 160);
  rest->setPosition(mid + total / 2 - restW / 2, 160);
  frame->addChild(lead, 2);
  frame->addChild(days, 2);
  frame->addChild(rest, 2);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->setTouchPriority(kMenuTouchPriority);
  auto confirm =
      STBButton::create("h_sure_off.png", "h_sure_off.png", {mid, 70}, [this](STBButton* b) { menuAllCallback(b); });
  confirm->setScale(1.1f);
  menu->addChild(confirm, 0, kTagConfirm);
  frame->addChild(menu, 5, kTagMenu);

  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);
  return true;
}

// Draws one day in one of three states: earlier days are marked as taken, today carries the
// receive mark, and later days have no mark. The parts are placed relative to the tile's own
// origin, so `at` moves them all together.
void DailyNodeTK::addTile(int day, int today, int amount, eng::Vec2 at) {
  auto tile = eng::Node::create();
  tile->setPosition(at);
  frame_->addChild(tile, 2, kTagFirstTile + day - 1);
  const bool earlier = day < today;
  const char* backName = day == today ? "h_in_bg1.png" : earlier ? "h_yilinqu.png" : "h_in_bg.png";
  tile->addChild(picture(backName), 0, kTagTileBack);
  // A soft glow behind the reward, dimmer on the days already taken.
  auto shine = picture(earlier ? "h_cheng.png" : "h_cheng1.png");
  shine->setPosition(0, 8);
  shine->setScale(1.5f);
  shine->setOpacity(earlier ? 40 : 70);
  tile->addChild(shine, 1);
  auto icon = picture(rewardIcon(day));
  icon->setPosition(0, 8);
  tile->addChild(icon, 2, kTagTileIcon);

  if (earlier) {
    auto digits = eng::LabelAtlas::create(std::to_string(amount), "GameFont/xx_sz_4.png", 17, 27, '0');
    digits->setAnchorPoint({0.5f, 0.5f});
    digits->setPosition(0, -48);
    // The amount is a LabelAtlas on earlier days and a Label on the others, under the same tag;
    // code that looks it up must not assume one type.
    tile->addChild(digits, 3, kTagTileAmount);
    auto taken = picture("h_login_end.png");
    taken->setPosition(0, 52);
    tile->addChild(taken, 3, kTagTileMark);
    // Earlier days stop here: the taken mark stands where the others show their day number.
    return;
  }
  auto label = eng::Label::create(std::to_string(amount), heitiFont(), 28);
  label->setColor(kAmountColour);
  label->setPosition(0, -48);
  tile->addChild(label, 3, kTagTileAmount);
  // Today and the days to come say which day of the week they are.
  auto caption = picture("h_login_day.png");
  caption->setScale(0.8f);
  caption->setPosition(-12, 54);
  tile->addChild(caption, 3);
  auto number = eng::LabelAtlas::create(std::to_string(day), "GameFont/xx_lingqutianshu.png", 24, 32, '0');
  number->setAnchorPoint({0.5f, 0.5f});
  number->setPosition(38, 54);
  tile->addChild(number, 3, kTagTileDay);
  if (day == today) {
    auto mark = picture("h_receive.png");
    mark->setScale(0.7f);
    mark->setPosition(36, -10);
    tile->addChild(mark, 4, kTagTileMark);
  }
}

// Null for a day outside 1 to kDays, and also before init has made the frame.
eng::Node* DailyNodeTK::tileOf(int day) const {
  return frame_ && day >= 1 && day <= kDays ? frame_->getChildByTag(kTagFirstTile + day - 1) : nullptr;
}

void DailyNodeTK::menuAllCallback(STBButton*) {
  MusicManager::sharedManager()->playOneEffect(kSoundConfirm);
  // The box goes with the first press; a second one in the same touch sends nothing.
  if (claimed_) return;
  // Set before anything is sent, so one box claims at most once.
  claimed_ = true;
  auto* data = GameDataManager::sharedManager();
  auto* user = UserManager::shareManager();
  const int day = loginDay(user->getUserInfo().loginTimes);
  // Amount, frame type and reward type are stored before the request goes out, so they are in
  // place whenever the reply is handled. The day is worked out again from the user's data rather
  // than kept from init.
  data->setLingQuNum(data->getDailySignInfo()[static_cast<size_t>(day - 1)]);
  data->setLingQuFrameType(rewardKind(day));
  data->setLingQuRewardType(REWARD_LOGIN);
  for (const Task& t : data->getTaskInfo()) {
    // Each weekly login task in the list gets its own request with its own message id; if there is
    // none, nothing is sent and the box still closes.
    if (t.taskType != TASK_WEEK_LOGIN) continue;
    HttpManager::getInstance()->HttpSendData(
        HTTP_GETREWARD, HttpManager::formatQuery("uid=%d&type=2&messageId=%d", {user->getUid(), t.messageId}));
  }
  // Removed after the menu is done with this touch.
  auto keep = sharedFromThis();
  // The parent may hold the last other reference; `keep` stops the layer from being destroyed
  // while its own method is still running.
  removeFromParent();
}

bool DailyNodeTK::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree(); }
