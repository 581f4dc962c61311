/*
 * Leads a new player through a fixed chain of steps from a dimmed layer laid over the real
 * screens. It lets no touch through to them: it draws its own copies of their buttons and prop
 * cells in the same places, and when a copy is tapped it posts a notification for the real screen
 * to act on. step_ goes 1, 2, 4, 5, 6, 7, 8, 9: two pictures, a chain of buttons counted by row_,
 * three cells, the upgrade and Start. onTouchBegan() handles pictures and cells, buttonOver() the
 * buttons. Between the help button and the one after it the chain waits for kGuidBackOption, with
 * a timer in update() as the fallback.
 */
#include "lobby/freshmanGuide.h"

#include <algorithm>
#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/SceneTypes.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "lobby/DialogBase.h"
#include "lobby/ReadyBoard.h"
#include "social/OptionMenu.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_20.plist";
constexpr const char* kSheetPicture = "plistR_20.png";
// The ready board's sheet holds the pictures of the prop cells the tutorial copies.
constexpr const char* kCellSheet = "plistR_11.plist";
constexpr const char* kCellSheetPicture = "plistR_11.png";
// 140 of 255 is about 55 percent black, so the screens underneath stay visible.
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
// Above the menu (10) and the finger (12), so an opening picture covers the rest of the tutorial.
constexpr int kPictureZ = 20;
const eng::Color3B kTextColour{120, 62, 22};

// Where the screens under the tutorial put what it points at; each mirrors that screen's layout.
constexpr float kMainBoardOffsetY = -80, kMainBoardHeight = 1000;
// Must equal the shift in ReadyBoard::addBackground(), or the copies stand beside the real
// buttons.
constexpr float kReadyPanelOffsetY = -20;

void post(const char* name, const eng::NotificationPayload& payload = {}) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// Ties a button's tag to its picture and sentence. The upgrade and Start buttons are not in the
// table; showRow() supplies theirs.
struct Row {
  int tag;
  const char* picture;
  const char* text;
};
// The button rows of step 4, in order.
constexpr Row kRows[] = {
    {freshmanGuide::kTagGotoRead, "h_begin_off.png", "先去选择道具再开始游戏吧"},
    {freshmanGuide::kTagGotoOption, "x_SetButtonUp.png", "在开始游戏前先了解一下游戏吧"},
    {freshmanGuide::kTagGotoQDA, "h_help_off.png", "帮助信息里有很多小秘密哦"},
    {freshmanGuide::kTagBackMain, "h_lucky_gb.png", "了解游戏后,去开始游戏"},
};
constexpr const char* kCellText = "先别急！选择三个道具吧";
constexpr const char* kUpgradeText = "升级子弹能增加子弹伤害，才能打倒更多的怪物哦";
constexpr const char* kStartText = "开始游戏，试试道具威力吧";

eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }

// Looked up afresh at each call, since the board comes and goes while the tutorial runs. Null when
// there is no running scene, layer or board, and the caller must be ready for that.
ReadyBoard* readyBoard() {
  eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene();
  eng::Node* layer = scene ? scene->getChildByTag(1) : nullptr;
  return layer ? dynamic_cast<ReadyBoard*>(layer->getChildByTag(MainMenuScene::kTagReadyBoard)) : nullptr;
}

}  // namespace

freshmanGuide::freshmanGuide() {
  // Both sheets are loaded here, ahead of init(), because the sprites made later look up their
  // frames by name.
  auto* frames = eng::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile(kSheet, kSheetPicture);
  frames->addSpriteFramesWithFile(kCellSheet, kCellSheetPicture);
}

freshmanGuide::~freshmanGuide() {
  // The observer set in init() captures this, so it must not outlive the layer.
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

bool freshmanGuide::init() {
  if (!eng::Layer::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  // The visible area need not begin at (0, 0), so the dimming starts at its origin.
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  // The buttons have a touch priority of their own, apart from the layer's, because onTouchBegan()
  // claims nearly every touch that reaches it.
  menu->setTouchPriority(kMenuTouchPriority);
  menu_ = menu.get();
  // Layer 10 lies over the text box (8) and the ripple (9) and under the finger (12).
  addChild(menu, 10, kTagMenu);

  showPicture(1);
  step_ = 1;

  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);
  // Ends the wait for the help screen; changleItem4() ignores the message at other times.
  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kGuidBackOption,
                                                      [this](const eng::NotificationPayload& p) { changleItem4(p); });
  scheduleUpdate();
  return true;
}

// ---- where things stand ------------------------------------------------------------------------

eng::Vec2 freshmanGuide::buttonPlace(int tag) {
  // Places are worked out from the visible area and not read from the real screens, so a change of
  // layout there has to be repeated here. With the centre at (360, 640) the ready panel's bottom
  // is 640 - 20 - 500 = 120 and Start is at (470, 215), the same point ReadyBoard::addButtons()
  // reaches.
  const eng::Vec2 c = VisibleRect::center();
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const float readyBottom = c.y + kReadyPanelOffsetY - ReadyBoard::kPanelHeight / 2;
  const float readyTop = c.y + kReadyPanelOffsetY + ReadyBoard::kPanelHeight / 2;
  // The options' frame, centred where it comes to rest.
  const eng::Vec2 frameOrigin(c.x - OptionMenu::kFrameWidth / 2,
                              vis.origin.y + 0.55f * vis.size.height - OptionMenu::kFrameHeight / 2);
  // Turns fractions of the options' frame into screen coordinates: (0, 0) is its lower left corner
  // and (1, 1) its upper right, so 0.97, 0.97 lies just inside that corner.
  auto inFrame = [&](float fx, float fy) {
    return eng::Vec2(frameOrigin.x + fx * OptionMenu::kFrameWidth, frameOrigin.y + fy * OptionMenu::kFrameHeight);
  };
  switch (tag) {
    case kTagGotoRead: return {c.x, c.y + kMainBoardOffsetY - kMainBoardHeight / 2 + 85};
    case kTagGotoOption: return {c.x + 188, readyTop - 60};
    case kTagGotoQDA: return inFrame(0.25f, 0.28f);
    case kTagBackMain: return inFrame(0.97f, 0.97f);
    case kTagUpBullet: return {c.x + 110, readyBottom + 265};
    case kTagStart: return {c.x + 110, readyBottom + 95};
    // An unknown tag gives the middle of the screen.
    default: return c;
  }
}

eng::Rect freshmanGuide::cellRect(int index) {
  const eng::Vec2 c = VisibleRect::center();
  // The list's top stands 120 below the ready panel's top; cell 0 is the top row.
  const float top = c.y + kReadyPanelOffsetY + ReadyBoard::kPanelHeight / 2 - 120;
  // The rectangle starts at its lower left corner, hence index + 1. With the centre at y 640 the
  // list's top is 1000, so cell 0 starts one cell height below 1000 and cell 2 three.
  const float y = top - static_cast<float>(index + 1) * DialogBase::kCellHeight;
  return {c.x - DialogBase::kCellWidth / 2, y, DialogBase::kCellWidth, DialogBase::kCellHeight};
}

std::string freshmanGuide::getText() const { return text_ ? text_->getString() : std::string(); }

// The chain shows one button at a time, so the first visible one is the current one. Hidden ones
// are skipped because clearButton() hides a button before removing it.
STBButton* freshmanGuide::getButton() const {
  if (!menu_) return nullptr;
  for (const auto& child : menu_->getChildren())
    if (auto* b = dynamic_cast<STBButton*>(child.get()); b && b->isVisible()) return b;
  return nullptr;
}

eng::Node* freshmanGuide::getCell(int index) const { return getChildByTag(kTagCell + index); }

// ---- showing -------------------------------------------------------------------------------------

void freshmanGuide::showPicture(int n) {
  // The old picture goes first, so the tag leads to one picture at most.
  removeChildByTag(kTagPicture);
  char name[32];
  std::snprintf(name, sizeof name, "x_freshman%d.png", n);
  auto picture = eng::Sprite::create(name);
  if (!picture) return;
  picture->setPosition(VisibleRect::center());
  addChild(picture, kPictureZ, kTagPicture);
}

void freshmanGuide::setText(const char* text, eng::Vec2 near) {
  // The box is built at the first sentence and then kept; clearButton() only hides it.
  if (!textBox_) {
    auto box = eng::Sprite::createWithSpriteFrameName("xinshubg1.png");
    if (!box) return;
    // Wraps the text 60 narrower than the box, which leaves 30 free on each side. The height of 0
    // sets no limit.
    auto label = eng::Label::create("", heitiFont(), kTextSize, eng::Size(box->getContentSize().width - 60, 0),
                                    eng::TextHAlign::Center);
    label->setColor(kTextColour);
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label, 1, kTagText);
    text_ = label.get();
    textBox_ = box.get();
    addChild(box, 8, kTagTextBox);
  }
  text_->setString(a2u(text));
  textBox_->setVisible(true);
  // The sentence stands clear of what the finger points at: above it when that is low on the
  // screen, below it when it is high.
  const eng::Vec2 c = VisibleRect::center();
  // Half the box's height plus a gap of 110 between its edge and the point. For a box 180 high
  // that is 200: with the centre at y 640, a button at 215 puts the box at 415 and one at 1060
  // puts it at 860.
  const float away = 0.5f * textBox_->getContentSize().height + 110;
  // Only the height of the point matters; the box stays centred from left to right.
  textBox_->setPosition(c.x, near.y < c.y ? near.y + away : near.y - away);
}

// Moves the pointer to a new place by replacing the old finger and ripple, so it can be called
// again at each step. The point gives the place; the node is used for its size alone and may be
// null.
void freshmanGuide::palyAni(eng::Node* over, eng::Vec2 point) {
  removeChildByTag(kTagFinger);
  removeChildByTag(kTagRipple);
  auto ripple = eng::Sprite::createWithSpriteFrameName("xinshouyindao1.png");
  if (ripple) {
    ripple->setPosition(point);
    // Five frames of 0.2 seconds make one ring per second.
    auto animation = eng::Animation::createWithFrameNames("xinshouyindao%d.png", 1, 5, 0.2f);
    ripple->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    // Under the buttons: the ripple rings the button, the button's own words stay readable.
    addChild(ripple, 9, kTagRipple);
  }
  auto finger = eng::Sprite::createWithSpriteFrameName("x_finger.png");
  if (!finger) return;
  // The fingertip (the picture's top left) rests on the lower right of what it points at, so the
  // picture and the words of a button stay in sight.
  const eng::Size s = over ? over->getContentSize() : eng::Size(80, 80);
  finger->setAnchorPoint({0.2f, 0.9f});
  // A quarter of the target's size, but at most 60 across and 30 down, so the finger stays near
  // the point on large targets. A target of 200 by 100 gives 50 and 25; a whole prop cell may
  // reach the limits.
  finger->setPosition(point.x + std::min(s.width / 4, 60.0f), point.y - std::min(s.height / 4, 30.0f));
  const eng::Vec2 swing(18, -18);
  // The two moves cancel out, so the finger comes back every two seconds and does not drift.
  finger->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::MoveBy::create(1.0f, swing), eng::MoveBy::create(1.0f, {-swing.x, -swing.y})})));
  addChild(finger, 12, kTagFinger);
}

// Shows the button for a tag with its sentence and pointer. It changes neither step_ nor row_ and
// does not remove an earlier button: callers see to both.
void freshmanGuide::showRow(int tag) {
  const Row* row = nullptr;
  for (const Row& r : kRows)
    if (r.tag == tag) row = &r;
  // Tags outside the table are the upgrade button or else Start.
  const char* picture = row ? row->picture : (tag == kTagUpBullet ? "x_goLevelUp.png" : "h_begin_off.png");
  const char* text = row ? row->text : (tag == kTagUpBullet ? kUpgradeText : kStartText);
  const eng::Vec2 at = buttonPlace(tag);
  auto button = STBButton::create(picture, picture, at, [this](STBButton* b) { buttonOver(b); });
  if (tag == kTagUpBullet) {
    // The price as the ready board shows it, with its discount mark.
    const eng::Size s = button->getContentSize();
    auto price =
        eng::LabelAtlas::create(std::to_string(ReadyBoard::bulletUpgradePrice()), "GameFont/xx_sz_4.png", 17, 27, '0');
    price->setAnchorPoint({0.5f, 0.5f});
    price->setPosition(s.width / 2, -14);
    button->addChild(price, 2, kTagUpgradePrice);
    if (GameDataManager::sharedManager()->getZiDanDiscount() < 1.0f) {
      auto mark = eng::Sprite::createWithSpriteFrameName("x_dazhe.png");
      mark->setPosition(s.width - 8, s.height - 4);
      button->addChild(mark, 3, kTagUpgradeDiscount);
    }
  }
  runPulse(button.get());
  // The tag given here is what buttonOver() switches on. As the menu is at the origin, the
  // button's position is also right for the text and the finger.
  menu_->addChild(button, 0, tag);
  setText(text, at);
  palyAni(button.get(), at);
}

// Takes away what belongs to the current button, but leaves the prop cells and the dimming in
// place.
void freshmanGuide::clearButton() {
  if (STBButton* b = getButton()) {
    // Hidden and disabled before removal: getButton() then passes over it, and buttonOver()
    // refuses a late press on it.
    b->setVisible(false);
    b->setEnabled(false);
    b->removeFromParentAndCleanup(true);
  }
  removeChildByTag(kTagFinger);
  removeChildByTag(kTagRipple);
  if (text_) text_->setString("");
  if (textBox_) textBox_->setVisible(false);
}

void freshmanGuide::addCell(int index, bool selected) {
  // Calling again for the same index replaces the cell; this is how a tapped cell changes to its
  // chosen look.
  removeChildByTag(kTagCell + index);
  const eng::Rect r = cellRect(index);
  auto cell = eng::Node::create();
  cell->setContentSize(r.size);
  cell->setPosition(r.origin);
  // The copy shows what the ready board's own cell holds; without a board, the player's stock.
  const int type = DialogBase::kFirstProp + index;
  bool chosen = selected, free = false;
  int count = UserManager::shareManager()->getUserPropsNumsByPROPSTYPE(type);
  if (ReadyBoard* board = readyBoard(); board && board->getPropList()) {
    DialogBase* list = board->getPropList();
    // Shown as chosen only if the board's list really took the prop, so the copy does not claim a
    // choice that was refused.
    chosen = selected && list->isSelected(index);
    count = list->getFreeCount(index);
    // A prop may be free although the count is 0: if it is chosen and was not paid for, it came
    // out of the player's stock.
    free = count > 0 || (chosen && !list->isPaid(index));
  } else {
    free = count > 0;
  }
  DialogBase::paintCell(cell.get(), index, chosen, free, count);
  addChild(cell, 5, kTagCell + index);
}

// ---- the player's actions --------------------------------------------------------------------------

void freshmanGuide::buttonOver(STBButton* button) {
  if (!button || !button->isVisible()) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // Read before clearButton(), which may destroy the button.
  const int tag = button->getTag();
  // The Start case removes the tutorial from its scene, and this reference keeps the object alive
  // until the method ends.
  eng::NodePtr keep = sharedFromThis();
  clearButton();
  switch (tag) {
    case kTagGotoRead:
      post(Notify::kGuidGotoRead);
      row_ = 1;
      showRow(kTagGotoOption);
      break;
    case kTagGotoOption:
      post(Notify::kGuidGotoOption);
      row_ = 2;
      showRow(kTagGotoQDA);
      break;
    case kTagGotoQDA:
      // Set before the post, because changleItem4() ignores an answer that comes while the flag is
      // off. No next button is shown until the help screen is done.
      waitingForHelp_ = true;
      withoutHelp_ = 0;
      post(Notify::kGuidGotoQDA);
      break;
    case kTagBackMain:
      post(Notify::kGuidBackMainScene);
      // The button chain is over; from here the cells move step_ forward in onTouchBegan().
      row_ = -1;
      step_ = 5;
      for (int i = 0; i < 3; ++i) addCell(i, false);
      setText(kCellText, cellRect(2).origin);
      // The finger starts on the top cell, the only one that step 5 accepts.
      palyAni(getCell(0), centre(cellRect(0)));
      break;
    case kTagUpBullet:
      // Handled by ReadyBoard::upBulletLevel(). The chain goes on to Start whatever comes of the
      // upgrade.
      post(Notify::kGuidUpBullet);
      step_ = 9;
      showRow(kTagStart);
      break;
    case kTagStart: {
      UserManager::shareManager()->setIsFreshMan(false);
      // The tutorial leaves before the start is posted, so it no longer covers the board when the
      // heart flies or a frame opens.
      SceneManager::sharedManager()->removeFreshManGuide();
      post(Notify::kGuidGameStart);
      break;
    }
    default: break;
  }
}

void freshmanGuide::changleItem4(const eng::NotificationPayload&) {
  // Both the notification and the timer in update() come here. The first one clears the flag, so
  // the other cannot add a second button.
  if (!waitingForHelp_) return;
  waitingForHelp_ = false;
  row_ = 3;
  showRow(kTagBackMain);
}

// Whatever stands over the tutorial (help, a message frame, a shop that frame opened, a waiting
// indicator) has the touches to itself: taking them would leave the player no way to close it.
bool freshmanGuide::somethingAbove() const {
  // Only siblings count: visible ones with a higher z order under the same parent. An equal z
  // order does not count as above.
  eng::Node* parent = getParent();
  if (!parent) return false;
  for (const auto& child : parent->getChildren())
    if (child.get() != this && child->getZOrder() > getZOrder() && child->isVisible()) return true;
  return false;
}

void freshmanGuide::update(float dt) {
  // Checked each frame because screens open and close without telling the tutorial. onTouchBegan()
  // makes the same check for the layer's own touches.
  if (menu_) menu_->setEnabled(!somethingAbove());
  // Help normally says when it closes; should it never have come up, or gone without a word,
  // the chain goes on rather than wait with every touch taken.
  if (!waitingForHelp_) return;
  eng::Node* parent = getParent();
  if (parent && parent->getChildByTag(TAG_QDA)) {
    // The timer counts only time without help on screen, so a player may read for as long as they
    // like. Once help has been missing for more than kHelpGrace, the chain goes on.
    withoutHelp_ = 0;
  } else if ((withoutHelp_ += dt) > kHelpGrace) {
    changleItem4({});
  }
}

bool freshmanGuide::onTouchBegan(eng::Touch* touch) {
  if (!isRunning() || !isVisibleInTree()) return false;
  // Returning false leaves the touch to whatever stands above.
  if (somethingAbove()) return false;
  const eng::Vec2 p = touch->getLocation();
  // Steps 4, 8 and 9 have no case, since there the buttons do the work; a touch beside them is
  // simply taken.
  switch (step_) {
    case 1:
    case 2: {
      eng::Node* picture = getChildByTag(kTagPicture);
      // A tap outside the picture is used up without moving on.
      if (!picture || !picture->boundingBox().containsPoint(p)) break;
      if (step_ == 1) {
        showPicture(2);
        step_ = 2;
      } else {
        removeChildByTag(kTagPicture);
        step_ = 4;
        row_ = 0;
        showRow(kTagGotoRead);
      }
      break;
    }
    case 5:
    case 6:
    case 7: {
      // Steps 5, 6 and 7 stand for cells 0, 1 and 2, so the props have to be tapped from top to
      // bottom.
      const int index = step_ - 5;
      if (!cellRect(index).containsPoint(p)) break;
      // Posted before the cell is redrawn, because addCell() asks the board's list whether the
      // prop is now chosen.
      post(Notify::kGuidSelectPro, index);
      addCell(index, true);
      if (step_ < 7) {
        ++step_;
        palyAni(getCell(step_ - 5), centre(cellRect(step_ - 5)));
      } else {
        // The three cells stay on view; the text and the finger move on to the upgrade button.
        step_ = 8;
        removeChildByTag(kTagFinger);
        removeChildByTag(kTagRipple);
        showRow(kTagUpBullet);
      }
      break;
    }
    default: break;
  }
  // Everything else under the tutorial stays out of reach.
  return true;
}
