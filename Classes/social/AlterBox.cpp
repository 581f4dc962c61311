/*
 * Builds the nickname editor's frame in code and handles its buttons, text and head pictures. init
 * loads the widgets, then draws a first random name, which also creates the first confirm button.
 * Typed text goes from editBoxTextChanged through checkName to showReason, which either lights
 * confirm or replaces the text with the reason and darkens it. For the pictures, onTouchBegan
 * notes the touched half and tableCellTouched combines it with the column into picNumber_.
 * sendName finally reads the box and picNumber_ and sends both with the user's id.
 */
#include "social/AlterBox.h"

#include <algorithm>
#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/LoadingGame.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Plist.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HttpManager.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_19.plist";
constexpr const char* kSheetPicture = "plistR_19.png";
constexpr const char* kNameDictionary = "GameFont/sjqm.plist";
constexpr int kSoundButton = 32;
constexpr float kFontSize = 30;
const eng::Color3B kTextColour{166, 166, 166};
// Marks the join of the two parts in the forms that put the second list last.
constexpr const char* kNameJoin = "v";

// A point of the frame given as fractions of its size.
eng::Vec2 inFrame(float fx, float fy) { return {AlterBox::kFrameWidth * fx, AlterBox::kFrameHeight * fy}; }

// Numbers come from pictureOf, so with six columns they run from 1 to 12, touxiang_1.png to
// touxiang_12.png.
std::string headPicture(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "touxiang_%d.png", number);
  return name;
}

int lineCount(const std::string& list) { return GetCount(list, '\n'); }

}  // namespace

// The sheet has to be in the frame cache before init, which creates its sprites by frame name. The
// text observer is also registered this early, which is why changeFromJava tests the box pointer.
AlterBox::AlterBox() {
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture);
  eng::NotificationCenter::getInstance()->addObserver(
      this, Notify::kInputStr,
      [this](const eng::NotificationPayload& p) { changeFromJava(p.hasText() ? p.asText() : ""); });
}

AlterBox::~AlterBox() {
  // Drops both observers, the one from the constructor and the one from init. Their lambdas hold a
  // bare this, so a notification arriving after destruction would otherwise call into a dead
  // object.
  eng::NotificationCenter::getInstance()->removeAllObservers(this);
  eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

bool AlterBox::init() {
  if (!eng::Layer::init()) return false;

  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({kFrameWidth, kFrameHeight});
  // The scene manager puts this layer at the middle of the visible area.
  frame->setPosition(frameCentre() - VisibleRect::center());
  // Like the other widget members, this is a plain pointer that owns nothing. It stays valid only
  // while the node remains in the child tree.
  frame_ = frame.get();
  addChild(frame, 0, kTagFrame);

  auto strip = eng::Scale9Sprite::createWithSpriteFrameName("jiugong2.png");
  strip->setPreferredSize({379, 70});
  strip->setAnchorPoint({0, 0});
  strip->setPosition(55, 430);
  frame->addChild(strip, 0);

  auto title = eng::Sprite::createWithSpriteFrameName("jiugong/yonhuxiix.png");
  title->setPosition(245, 563);
  frame->addChild(title, 1);
  for (auto [picture, y] : {std::pair<const char*, float>{"jiugong/niceng.png", 520.f}, {"jiugong/oux.png", 400.f}}) {
    auto caption = eng::Sprite::createWithSpriteFrameName(picture);
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(55, y);
    frame->addChild(caption, 1);
  }

  auto box =
      eng::EditBox::create(eng::Size(300, 83), eng::Scale9Sprite::createWithSpriteFrameName("x_alterNameBoard.png"));
  box->setAnchorPoint({0.5f, 0.5f});
  // In frame points this is about (203, 461), which puts the box over the strip spanning y 430 to
  // 500.
  box->setPosition(inFrame(0.415f, 0.745f));
  box->setFont(heitiFont(), kFontSize);
  box->setFontColor(kTextColour);
  box->setPlaceholderFont(heitiFont(), kFontSize);
  box->setPlaceHolder(a2u("请输入昵称"));
  box->setMaxLength(kMaxNameCharacters);
  box->setInputMode(eng::EditBoxInputMode::SingleLine);
  box->setInputFlag(eng::EditBoxInputFlag::Sensitive);
  box->setReturnType(eng::KeyboardReturnType::Done);
  box->setDelegate(this);
  editBox_ = box.get();
  frame->addChild(box, 2, kTagEditBox);

  // The dice has a menu of its own because addButton switches the whole confirm menu off. In a
  // shared menu, a rejected name would also disable the dice.
  auto diceMenu = eng::Menu::create();
  diceMenu->setPosition(0, 0);
  auto dice =
      STBButton::create("z_shaizi.png", "z_shaizi.png", inFrame(0.81f, 0.74f), [this](STBButton* b) { buttonOver(b); });
  diceMenu->addChild(dice, 0, kTagDice);
  frame->addChild(diceMenu, 3, kTagDiceMenu);

  auto confirmMenu = eng::Menu::create();
  confirmMenu->setPosition(0, 0);
  confirmMenu_ = confirmMenu.get();
  frame->addChild(confirmMenu, 3, kTagConfirmMenu);

  auto backing = eng::Scale9Sprite::createWithSpriteFrameName("jiugong2.png");
  backing->setPreferredSize({381, 237});
  backing->setPosition(inFrame(0.5f, 0.41f));
  backing_ = backing.get();
  frame->addChild(backing, 1);

  auto chooser = eng::TableView::create(this, eng::Size(kTableWidth, kTableHeight));
  chooser->setDirection(eng::ScrollDirection::Horizontal);
  chooser->setDelegate(this);
  chooser->setPosition(inFrame(0.13f, 0.20f));
  chooser_ = chooser.get();
  frame->addChild(chooser, 2, kTagChooser);
  // Cells drawn here read picNumber_, which starts at 1, so the first tick stands on the upper
  // picture of column 0.
  chooser->reloadData();

  // Must come after editBox_ and confirmMenu_ are set, since it writes to the one and adds the
  // confirm button to the other.
  suijiName();

  setTouchEnabled(true);
  setTouchPriority(-128);
  setTouchMode(true, false);
  // Registered last because alterNameFail uses the box and the confirm menu without testing them
  // for null.
  eng::NotificationCenter::getInstance()->addObserver(
      this, Notify::kAlterNameFail,
      [this](const eng::NotificationPayload& p) { alterNameFail(p.hasText() ? p.asText() : ""); });
  return true;
}

// --- buttons and texts ---------------------------------------------------------------------------

void AlterBox::buttonOver(STBButton* sender) {
  if (!sender) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  switch (sender->getTag()) {
    case kTagConfirm: sendName(); break;
    case kTagDice: suijiName(); break;
    default: break;
  }
}

// The button is replaced rather than repainted, because lit and dark use different pictures. On
// the first call, made from init, there is no old button to remove.
void AlterBox::addButton(bool enabled) {
  confirmMenu_->removeChildByTag(kTagConfirm);
  const char* picture = enabled ? "x_alterButton2.png" : "x_alterButton1.png";
  auto confirm = STBButton::create(picture, picture, inFrame(0.5f, 0.10f), [this](STBButton* b) { buttonOver(b); });
  confirmMenu_->addChild(confirm, 0, kTagConfirm);
  confirmMenu_->setEnabled(enabled);
}

bool AlterBox::isConfirmEnabled() const { return confirmMenu_ && confirmMenu_->isEnabled(); }

void AlterBox::changleEdite(const std::string& text) { editBox_->setText(text); }

void AlterBox::alterNameFail(const std::string& message) {
  changleEdite(message);
  addButton(false);
}

void AlterBox::changeFromJava(const std::string& text) {
  // May arrive before init has built the box.
  if (editBox_) changleEdite(text);
}

void AlterBox::sendName() {
  // The values are read at the moment of the press, so a picture chosen after the name was typed
  // is the one sent.
  std::string query = HttpManager::formatQuery(
      "uid=%d&uname=%s&img=%d", {UserManager::shareManager()->getUid(), editBox_->getText(), picNumber_});
  HttpManager::getInstance()->HttpSendData(HTTP_EDITNAME, query);
}

// --- checking the text ---------------------------------------------------------------------------

AlterBox::NameCheck AlterBox::checkName(const std::string& utf8) {
  // size() counts bytes, not characters: five Chinese characters of three bytes each make 15 and
  // pass, six make 18 and fail, while 15 ASCII letters still fit. The filter runs last and so sees
  // neither empty nor overlong text.
  if (utf8.size() > kMaxNameBytes) return NAME_TOO_LONG;
  if (utf8.empty()) return NAME_EMPTY;
  if (GameDataManager::sharedManager()->sensitiveWord(utf8)) return NAME_SENSITIVE;
  return NAME_OK;
}

const char* AlterBox::checkMessage(NameCheck check) {
  switch (check) {
    case NAME_TOO_LONG: return "昵称不能超过5个字";
    case NAME_EMPTY: return "请输入昵称";
    case NAME_SENSITIVE: return "含有敏感词,请重新输入";
    default: return nullptr;
  }
}

void AlterBox::showReason(NameCheck check) {
  // A null message is what marks an acceptable name, so a new NameCheck value without its own text
  // in checkMessage would light the confirm button.
  if (const char* reason = checkMessage(check)) {
    changleEdite(a2u(reason));
    addButton(false);
  } else {
    addButton(true);
  }
}

void AlterBox::editBoxEditingDidBegin(eng::EditBox*) {
  // The box may hold a reason or a proposed name rather than the player's own text, so editing
  // starts from nothing. Confirm goes dark because an empty name cannot be sent.
  changleEdite("");
  addButton(false);
}

void AlterBox::editBoxTextChanged(eng::EditBox*, const std::string& text) {
  // `text` is the box's own string, which the reason is about to replace.
  const std::string typed = text;
  // A rejected text is lost from the box, as the reason takes its place.
  showReason(checkName(typed));
}

// --- the random name -----------------------------------------------------------------------------

std::array<std::string, 3> AlterBox::readNameParts(const std::string& plistXml) {
  std::array<std::string, 3> lists;
  auto plist = eng::parsePlist(plistXml);
  if (!plist) return lists;
  // Keys sjqm_0 to sjqm_2 fill the lists in that order. A missing key leaves its list empty
  // without disturbing the others.
  for (int i = 0; i < 3; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "sjqm_%d", i);
    if (const eng::PlistValue* v = plist->get(key)) lists[static_cast<size_t>(i)] = v->asString();
  }
  return lists;
}

std::string AlterBox::composeName(const std::array<std::string, 3>& lists, int a, int b, int c, int form) {
  const std::string pa = GetStrByIndex(lists[0], a, '\n');
  const std::string pb = GetStrByIndex(lists[1], b, '\n');
  const std::string pc = GetStrByIndex(lists[2], c, '\n');
  // With parts "ab", "cd" and "ef", forms 0 to 3 give "abcd", "abef", "cdvef" and "efvcd". Another
  // form number gives an empty name, which suijiName treats as nothing to propose.
  switch (form) {
    case 0: return pa + pb;
    case 1: return pa + pc;
    case 2: return pb + kNameJoin + pc;
    case 3: return pc + kNameJoin + pb;
    default: return {};
  }
}

void AlterBox::suijiName() {
  std::array<std::string, 3> lists;
  if (auto xml = eng::FileUtils::getInstance()->getContents(kNameDictionary))
    lists = readNameParts(*xml);
  else
    eng::logOnce("alterbox-dictionary", "nickname editor: %s is missing", kNameDictionary);
  const int a = getRandNums(lineCount(lists[0]));
  const int b = getRandNums(lineCount(lists[1]));
  const int c = getRandNums(lineCount(lists[2]));
  // When the parts are empty, forms 2 and 3 still return the bare join "v", so the test below
  // looks for that as well as for an empty name.
  const std::string name = composeName(lists, a, b, c, getRandNums(4));
  changleEdite(name);
  // Without a dictionary there is no name to propose, and an empty one must not be sendable.
  if (name.empty() || name == kNameJoin)
    showReason(NAME_EMPTY);
  else
    addButton(true);
}

// --- the head picture chooser -------------------------------------------------------------------

eng::Vec2 AlterBox::frameCentre() {
  // The outer max lets the lower screen edge win over the logo gap. With a visible area from 0 to
  // 800 and the logo's bottom at 700, the centre drops from 400 to 700 - 10 - 309.5 = 380.5. With
  // the logo's bottom at 600 it would be 280.5, so it is held at 309.5 and the frame rests on the
  // lower edge.
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const float clearOfLogo = LoadingGame::logoBottom() - kLogoGap - kFrameHeight / 2;
  const float y = std::max(std::min(vis.midY(), clearOfLogo), vis.minY() + kFrameHeight / 2);
  return {vis.midX(), y};
}

// Computed at each call in world coordinates, so it matches touch locations even after the layer
// has been moved.
eng::Rect AlterBox::chooserArea() const { return backing_ ? backing_->worldBoundingBox() : eng::Rect(); }

// tableCellTouched receives only the cell, which cannot tell the upper picture from the lower, so
// the half is stored here first. A touch outside the backing leaves the stored half as it was.
bool AlterBox::onTouchBegan(eng::Touch* touch) {
  const eng::Vec2 p = touch->getLocation();
  if (!inChooserArea(p)) return false;
  upperTouch_ = inUpperHalf(p);
  // Only watching: the chooser itself takes the same touch.
  return true;
}

void AlterBox::drawColumn(eng::TableViewCell* cell, int column) {
  // A recycled cell still carries the pictures of its former column, and a redrawn one its old
  // tick.
  cell->removeAllChildren();
  // Null is fine here because the override ignores its argument.
  const eng::Size size = cellSizeForTable(nullptr);
  for (bool upper : {true, false}) {
    const int number = pictureOf(column, upper);
    auto picture = eng::Sprite::createWithSpriteFrameName(headPicture(number));
    // In a cell 244.8 high the picture centres stand at about 176 and 66.
    picture->setPosition(size.width * 0.5f, size.height * (upper ? 0.72f : 0.27f));
    if (number == picNumber_) {
      auto tick = eng::Sprite::createWithSpriteFrameName("h_receive.png");
      const eng::Size p = picture->getContentSize();
      // On the middle of the head: in a corner it hung over the picture's edge and read as
      // belonging to the neighbour.
      tick->setPosition(p.width * 0.5f, p.height * 0.5f);
      picture->addChild(tick, 1, kTagTick);
    }
    cell->addChild(picture, 0, upper ? kTagUpperPicture : kTagLowerPicture);
  }
}

eng::TableViewCellPtr AlterBox::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = table ? table->dequeueCell() : nullptr;
  if (!cell) cell = eng::TableViewCell::create();
  drawColumn(cell.get(), idx);
  return cell;
}

void AlterBox::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
  if (!cell) return;
  const int column = cell->getIdx();
  if (column < 0 || column >= kColumns) return;
  // Kept before the members change, because the old column still has to be redrawn. Both members
  // must be set before the updates, as drawColumn places the tick by picNumber_. Touching the
  // lower half of column 4 gives 2 * 4 + 2 = 10; switching to its upper half gives 9 and needs
  // just the one redraw.
  const int previous = chosenColumn_;
  picNumber_ = pictureOf(column, upperTouch_);
  chosenColumn_ = column;
  // The old column loses its tick, the touched one shows it on the chosen half.
  if (previous != column) table->updateCellAtIndex(previous);
  table->updateCellAtIndex(column);
}
