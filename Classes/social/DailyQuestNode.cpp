/*
 * Builds the daily task window and claims its gift box. init() copies the task list into tasks_,
 * hangs the panel, menu and rows under frame_, and has addGiftPlace() and initview() fill them
 * from that copy. A press is told apart by its tag in menuAllCallback(); a claim notes in
 * GameDataManager what the reply will show, sends the request and holds claimPending_ until the
 * data refresh or setBlock(true) clears it. Whether the box was paid is then read from
 * GameDataManager, not from tasks_.
 */
#include "social/DailyQuestNode.h"

#include <algorithm>
#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/ParticleSystem.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HttpManager.h"
#include "ui/FrameTypes.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_8.plist";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
constexpr int kSoundClose = 48;
constexpr float kStarsDelay = 0.2f;
const eng::Color3B kClaimedColour{60, 25, 2};
const eng::Color3B kTaskColour{205, 126, 60};
const eng::Color3B kRewardColour{120, 70, 30};
constexpr float kClaimedSize = 35;
constexpr float kTaskTextSize = 30;
constexpr float kRewardSize = 24;
// The frame's layout: the gift panel under the title, the rows below it.
const eng::Size kPanelSize(627, 347);
constexpr float kPanelTop = 60;
// 60 + 347 + 20 = 427 below the frame's top. The 347 repeats the height in kPanelSize, so the two
// must change together.
constexpr float kRowsTop = kPanelTop + 347 + 20;
constexpr float kRowsBottom = 30;
constexpr float kRowWidth = 580;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

eng::LabelPtr text(const std::string& utf8, float size, const eng::Color3B& colour) {
  auto label = eng::Label::create(utf8, heitiFont(), size);
  label->setColor(colour);
  return label;
}

// The 64 bytes hold two ints of up to 11 characters each and a slash with room to spare; snprintf
// would cut a longer result short rather than run over the buffer.
std::string format(const char* fmt, int a, int b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The gift box has its own place in the panel, and the week login gets no row. initview() uses
// this one test both to count the rows and to draw them; two differing tests would put rows at
// wrong heights.
bool isRowTask(int type) { return type != TASK_ACTIVITY_BOX && type != TASK_WEEK_LOGIN; }

}  // namespace

// The sheet is loaded before init() creates sprites by frame name. The destructor unloads the same
// sheet, so the two calls stay a pair.
DailyQuestNode::DailyQuestNode() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

// Both singletons are tested for null, so a window that outlives them can still be destroyed. The
// observers go first because their callbacks capture this.
DailyQuestNode::~DailyQuestNode() {
  if (auto* nc = eng::NotificationCenter::getInstance()) {
    nc->removeAllObservers(this);
    // The main board counts its badges again: a gift box claimed here may have changed them.
    nc->postNotification(Notify::kEmailNewBegin, "");
  }
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

bool DailyQuestNode::init() {
  if (!eng::Layer::init()) return false;
  tasks_ = GameDataManager::sharedManager()->getTaskInfo();
  const eng::Rect vis = VisibleRect::getVisibleRect();
  // The window slides up to y = 80: everything is drawn 80 lower, so it ends up centred.
  constexpr float kRestY = 80;
  // 160 taller than the screen and placed 160 below it: at y = 0 it ends level with the top edge,
  // and at rest it reaches 80 past the screen both above and below. No strip stays undimmed at
  // either end of the slide.
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height + 2 * kRestY);
  dim->setPosition(vis.origin.x, vis.origin.y - 2 * kRestY);
  addChild(dim, 0, kTagDim);

  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({kFrameWidth, kFrameHeight});
  frame->setPosition(VisibleRect::center().x, VisibleRect::center().y - kRestY);
  // A plain pointer; the node tree keeps the frame alive. getRows(), rowOf() and getPanel() all
  // search from it.
  frame_ = frame.get();
  addChild(frame, 1, kTagFrame);

  auto title = picture("jiugong/renwu.png");
  title->setPosition(kFrameWidth / 2, kFrameHeight - 8);
  frame->addChild(title, 3);

  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong2.png");
  panel->setPreferredSize(kPanelSize);
  panel->setPosition(kFrameWidth / 2, kFrameHeight - kPanelTop - kPanelSize.height / 2);
  frame->addChild(panel, 1, kTagPanel);
  auto gift = picture("Background/liwu.png");
  gift->setPosition(150, kPanelSize.height / 2);
  panel->addChild(gift, 1);

  // The menu stands at the frame's origin, so button positions are frame coordinates. menu_ has to
  // be set before addGiftPlace() runs, which uses it directly.
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu_ = menu.get();
  auto close = STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {kFrameWidth - 30, kFrameHeight - 30},
                                 [this](STBButton* b) { menuAllCallback(b); });
  menu->addChild(close, 0, kTagClose);
  frame->addChild(menu, 5, kTagMenu);

  addGiftPlace();

  // The stars come 0.2 seconds after the window is built. Their z order of 4 puts them over the
  // title at 3 and under the menu at 5.
  scheduleOnce(
      [this](float) {
        if (!frame_) return;
        auto stars = eng::ParticleSystem::create("xingxing.plist");
        stars->setPosition(kFrameWidth / 2, kFrameHeight - kPanelTop - 40);
        frame_->addChild(stars, 4, kTagStars);
      },
      kStarsDelay, "stars");

  auto* nc = eng::NotificationCenter::getInstance();
  // The reward reply refreshes the lists and the balances: that is when a gift box claim is paid.
  nc->addObserver(this, Notify::kShopFreshdata, [this](const eng::NotificationPayload& p) { giftClaimAnswered(p); });
  initview();
  return true;
}

// Where the gift box stands: the box to open at full vitality, "已领取" once it was opened, or the
// bar of the vitality gathered so far.
void DailyQuestNode::addGiftPlace() {
  eng::Node* panel = getPanel();
  if (!panel) return;
  const int vitality = UserManager::shareManager()->getUserInfo().vitality;
  const eng::Vec2 place(420, kPanelSize.height / 2);
  for (const Task& t : tasks_) {
    if (t.taskType != TASK_ACTIVITY_BOX) continue;
    if (vitality == kVitalityTarget && !t.rewarded) {
      if (!menu_->getChildByTag(kTagGiftBox)) {
        // The button belongs to the menu, not to the panel, so its place is turned into frame
        // coordinates: the panel's centre (333.5, 643.5) less half its size (313.5, 173.5) plus
        // (420, 173.5) gives (440, 643.5).
        const eng::Vec2 at = panel->getPosition() - eng::Vec2(kPanelSize.width / 2, kPanelSize.height / 2) + place;
        auto box = STBButton::create("h_box.png", "h_box.png", at, [this](STBButton* b) { menuAllCallback(b); });
        // Large and breathing: the day's prize waits to be opened.
        constexpr float k = 1.5f;
        box->setScale(k);
        // One breath goes from 1.5 to 1.575, back to 1.5, down to 1.35 and back to 1.5 in 1.6
        // seconds. Ending on the starting scale lets it repeat without a jump.
        box->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(0.5f, k * 1.05f), eng::ScaleTo::create(0.3f, k),
                                   eng::ScaleTo::create(0.5f, k * 0.9f), eng::ScaleTo::create(0.3f, k)})));
        menu_->addChild(box, 0, kTagGiftBox);
      }
    } else if (vitality == kVitalityTarget) {
      showClaimed();
    } else if (!t.rewarded) {
      // A second gift box entry in the list would not draw a second bar over the first.
      if (panel->getChildByTag(kTagBarBack)) continue;
      auto back = picture("h_press_bg.png");
      back->setPosition(place);
      panel->addChild(back, 1, kTagBarBack);
      auto bar = eng::ProgressTimer::create(picture("h_press_up.png"));
      bar->setMidpoint({0, 0.5f});
      bar->setBarChangeRate({1, 0});
      // vitalityPercent() divides whole numbers, so the bar grows by 10 percent for every three
      // points: vitality 17 gives 17 / 3 = 5 and a bar at 50, while the digits above it read
      // 17/30.
      bar->setPercentage(static_cast<float>(vitalityPercent(vitality)));
      bar->setPosition(place);
      panel->addChild(bar, 2, kTagBar);
      // The picture font starts at '/', the character right before '0' in ASCII, so the slash and
      // the ten digits cover such a text.
      auto digits =
          eng::LabelAtlas::create(format("%d/%d", vitality, kVitalityTarget), "GameFont/sz_up.png", 21, 30, '/');
      digits->setAnchorPoint({0.5f, 0.5f});
      digits->setPosition(place.x, place.y + 45);
      panel->addChild(digits, 3, kTagBarText);
    }
  }
}

// Reached from addGiftPlace() and from giftClaimAnswered(); the tag check keeps a second caption
// from being laid over the first.
void DailyQuestNode::showClaimed() {
  eng::Node* panel = getPanel();
  if (!panel || panel->getChildByTag(kTagClaimed)) return;
  auto done = text(a2u("已领取"), kClaimedSize, kClaimedColour);
  done->setPosition(420, kPanelSize.height / 2);
  panel->addChild(done, 3, kTagClaimed);
}

// Only the first %s is replaced, and a format without one passes unchanged. The byte search cannot
// hit half a character: the second byte of a two-byte GBK character is 0x40 or higher, above '%'.
// Digits are the same bytes in GBK and UTF-8, so converting after the replacement is fine.
std::string DailyQuestNode::taskText(int taskType, const taskDataStru* entry) {
  const char* fmt = GameDataManager::getTaskTextFormat(taskType);
  if (!fmt || !entry) return "";
  std::string gbk = fmt;
  const size_t at = gbk.find("%s");
  if (at != std::string::npos) gbk.replace(at, 2, std::to_string(entry->target));
  return a2u(gbk);
}

// Relies on the order of the task constants: both tests take a run of types as an unbroken range,
// so a new type changes the text by where it is inserted. In the second range a counter of 3 and a
// target of 5 give "3/5"; without an entry there is no target and the text is empty.
std::string DailyQuestNode::progressText(const Task& task, const taskDataStru* entry, int counter) {
  if (task.rewarded) return "";
  // A one-round task is judged when the round ends: until it is paid it has not been done.
  if (task.taskType >= TASK_ROUND_SCORE && task.taskType <= TASK_ROUND_COMBO) return format("%d/%d", 0, 1);
  if (task.taskType >= TASK_HEARTS_SPENT && task.taskType <= TASK_LAST && entry)
    return std::to_string(counter) + "/" + std::to_string(entry->target);
  return "";
}

// Can be called again: the old rows node goes with all its rows before the new one is added. The
// tasks come from the copy made in init(), while the reward table and the counters are read from
// GameDataManager on each call.
void DailyQuestNode::initview() {
  if (!frame_) return;
  frame_->removeChildByTag(kTagRows);
  auto rows = eng::Node::create();
  frame_->addChild(rows, 2, kTagRows);

  auto* data = GameDataManager::sharedManager();
  const std::vector<taskDataStru> table = data->getTaskJiangliInfo();
  int count = 0;
  for (const Task& t : tasks_) count += isRowTask(t.taskType) ? 1 : 0;
  // Rows stand 100 apart; a longer list than the frame holds is drawn closer together.
  const float room = kFrameHeight - kRowsTop - kRowsBottom;
  // The room is 877 - 427 - 30 = 420. Four rows keep the full pitch of 100, five get 420 / 5 = 84.
  // The test on count avoids dividing by zero.
  const float pitch = count > 0 ? std::min(kRowPitch, room / static_cast<float>(count)) : kRowPitch;
  // A pitch of 84 gives (84 - 6) / 90, about 0.87; from a pitch of 96 upwards the scale stays at
  // 1.
  const float lineScale = std::min(1.0f, (pitch - 6) / 90.0f);

  // The first task of the list at the bottom, the last on top.
  int slot = 0;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    const Task& t = tasks_[i];
    if (!isRowTask(t.taskType)) continue;
    // Null for a type the table does not hold: its row then gets neither task text nor rewards.
    const taskDataStru* entry = GameDataManager::taskReward(t.taskType, table);
    auto row = eng::Node::create();
    // The block hangs under the gift panel, so a short list leaves no gap there.
    const float top = kFrameHeight - kRowsTop;
    // The half pitch centres each row in its band. With four rows 100 apart the first task lands
    // at 450 - 350 = 100 and the last at 450 - 50 = 400.
    row->setPosition(kFrameWidth / 2, top - pitch * (static_cast<float>(count - 1 - slot) + 0.5f));
    // The tag is the position in tasks_, not the slot, because rowOf() is asked by list position.
    // With the gift box at position 0 the first row has tag 1 and rowOf(0) gives null.
    rows->addChild(row, 0, static_cast<int>(i));
    ++slot;

    auto line = picture("h_taskLine1.png");
    line->setScaleY(lineScale);
    row->addChild(line, 0);
    const float left = -kRowWidth / 2 + 24, right = kRowWidth / 2 - 24;
    const float upper = 14 * lineScale, lower = -22 * lineScale;

    const std::string words = taskText(t.taskType, entry);
    if (!words.empty()) {
      // The text follows the row's scale down to 0.85 and no further, to stay readable: six rows
      // scale to about 0.71, yet the text is drawn at 30 * 0.85 = 25.5.
      auto label = text(words, kTaskTextSize * std::max(lineScale, 0.85f), kTaskColour);
      label->setAnchorPoint({0, 0.5f});
      label->setPosition(left, upper);
      row->addChild(label, 1, kTagRowText);
    }
    if (entry) {
      auto caption = picture("h_huoli_wz.png");
      caption->setAnchorPoint({0, 0.5f});
      caption->setPosition(left, lower);
      caption->setScale(0.8f);
      row->addChild(caption, 1);
      auto vitality = text(std::to_string(entry->vitality), kRewardSize, kRewardColour);
      vitality->setAnchorPoint({0, 0.5f});
      vitality->setPosition(left + 56, lower);
      row->addChild(vitality, 1, kTagRowVitality);
      auto mintIcon = picture("x_mintLittle.png");
      mintIcon->setPosition(left + 130, lower);
      mintIcon->setScale(0.7f);
      row->addChild(mintIcon, 1);
      auto mint = text("+" + std::to_string(entry->mint), kRewardSize, kRewardColour);
      mint->setAnchorPoint({0, 0.5f});
      mint->setPosition(left + 156, lower);
      row->addChild(mint, 1, kTagRowMint);
    }
    if (t.rewarded) {
      auto done = picture("h_receive.png");
      done->setPosition(right - 30, 0);
      done->setScale(lineScale);
      row->addChild(done, 1, kTagRowDone);
    } else {
      const std::string progress = progressText(t, entry, data->getTaskCounter(t.taskType));
      if (!progress.empty()) {
        auto label = text(progress, kTaskTextSize * std::max(lineScale, 0.85f), {255, 255, 255});
        label->setAnchorPoint({1, 0.5f});
        label->setPosition(right - 14, 0);
        // White reads on the row only over a dark plate.
        auto plate = eng::Scale9Sprite::createWithSpriteFrameName("h_wz_bg.png");
        // Both are anchored at their right edge, so 28 more width and a label moved in by 14 leave
        // 14 on each side of the text.
        plate->setPreferredSize({label->getContentSize().width + 28, 44 * std::max(lineScale, 0.85f)});
        plate->setAnchorPoint({1, 0.5f});
        plate->setPosition(right, 0);
        row->addChild(plate, 1);
        row->addChild(label, 2, kTagRowProgress);
      }
    }
  }
}

eng::Node* DailyQuestNode::getRows() const { return frame_ ? frame_->getChildByTag(kTagRows) : nullptr; }

eng::Node* DailyQuestNode::rowOf(int index) const {
  eng::Node* rows = getRows();
  return rows ? rows->getChildByTag(index) : nullptr;
}

eng::Node* DailyQuestNode::getPanel() const { return frame_ ? frame_->getChildByTag(kTagPanel) : nullptr; }

void DailyQuestNode::menuAllCallback(STBButton* button) {
  if (!button) return;
  switch (button->getTag()) {
    case kTagGiftBox: claimGiftBox(); break;
    case kTagClose: menuCloseCallback(); break;
    default: break;
  }
}

// The sound answers each press, but nothing is sent while a claim is pending or the vitality is
// below 30.
void DailyQuestNode::claimGiftBox() {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  if (claimPending_) return;
  auto* data = GameDataManager::sharedManager();
  auto* user = UserManager::shareManager();
  if (user->getUserInfo().vitality < kVitalityTarget) return;
  for (const Task& t : tasks_) {
    if (t.taskType != TASK_ACTIVITY_BOX || t.rewarded) continue;
    // What the reply's frame will show is noted before the request leaves, so it is in place
    // whenever the answer comes.
    data->setLingQuFrameType(FRAME_CRYTAL);
    data->setLingQuRewardType(REWARD_TASK);
    data->setLingQuNum(data->getLastZuanShi());
    HttpManager::getInstance()->HttpSendData(
        HTTP_GETREWARD, HttpManager::formatQuery("uid=%d&type=2&messageId=%d", {user->getUid(), t.messageId}));
    claimPending_ = true;
    // One box a day: the list holds one.
    break;
  }
}

// The box shows "已领取" only once the server has paid it: a refused claim leaves it as it was.
void DailyQuestNode::giftClaimAnswered(const eng::NotificationPayload&) {
  // Cleared ahead of the early return below, so no path through here leaves the claim locked.
  claimPending_ = false;
  if (!menu_ || !menu_->getChildByTag(kTagGiftBox)) return;
  // The list is read again because tasks_ still holds the box as unpaid. While the new list does
  // not show it as rewarded, the button stays and can be pressed again.
  for (const Task& t : GameDataManager::sharedManager()->getTaskInfo()) {
    if (t.taskType != TASK_ACTIVITY_BOX || !t.rewarded) continue;
    menu_->removeChildByTag(kTagGiftBox);
    showClaimed();
  }
}

void DailyQuestNode::menuCloseCallback() {
  MusicManager::sharedManager()->playOneEffect(kSoundClose);
  // Whoever owns this window may let go of it here: the post comes from the stack.
  auto keep = sharedFromThis();
  removeFromParent();
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
}

void DailyQuestNode::setBlock(bool enable) {
  // Blocking leaves claimPending_ alone; only giving touch back clears it.
  if (menu_) menu_->setEnabled(enable);
  // Touch given back after a reply that paid nothing: the claim may be tried again.
  if (enable) claimPending_ = false;
}
