/*
 * Draws one ranking list and the card that opens when a row is touched. RankView::build turns the
 * entries into parallel per-row descriptions for ZembaTableview, and showHead corrects tint, plate
 * and head each time a cell is handed out. setType and setEntries have to come before build, which
 * reads both. Touches lead to openDetail, to sendHeart or, after a long pull, to a new ranking
 * request. openDetail posts kMainLayerShielded with 0 and RankTKNode::confirm posts it with 1, so
 * the two belong together.
 */
#include "social/RankView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TableView.h"
#include "eng/Touch.h"
#include "net/HttpManager.h"
#include "social/CellLayout.h"
#include "social/RankingMain.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundButton = 32;
constexpr int kSoundClose = 48;
constexpr const char* kDefaultHead = "touxiang_1.png";
constexpr float kHeadSize = 100;
const eng::Color3B kNameColour{49, 78, 11};
const eng::Color3B kHintColour{124, 75, 0};
// The player's own row stands out from the others.
const eng::Color3B kOwnTint{255, 214, 140};
const eng::Vec2 kDetailAt{10, 80};
constexpr int kDetailZOrder = 2;
constexpr uint8_t kCardDimOpacity = 120;

// Where the parts of a cell stand, from its lower left corner.
const eng::Vec2 kMiddle{300, 65}, kRankAt{55, 65}, kHeadAt{155, 65};
const eng::Vec2 kNameAt{222, 88}, kScoreAt{222, 42}, kDistanceAt{585, 32}, kHeartAt{540, 72};

void post(const char* name, const eng::NotificationPayload& payload) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// A picture by name: a frame of the loaded sheets, else a file (a downloaded head).
void showPictureNamed(eng::Sprite& sprite, const std::string& name) {
  if (eng::SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
    sprite.setSpriteFrame(name);
    return;
  }
  // The anchor is kept across initWithFile, so the picture hangs from the same point whichever
  // source it came from.
  const eng::Vec2 anchor = sprite.getAnchorPoint();
  if (!eng::FileUtils::getInstance()->isFileExist(name) || !sprite.initWithFile(name))
    sprite.setSpriteFrame(kDefaultHead);
  sprite.setAnchorPoint(anchor);
}

// Scales each axis on its own: a picture of 200 by 50 with side 100 gets scales 0.5 and 2. A node
// without size keeps its scale, which avoids a division by zero.
void fitSquare(eng::Node& node, float side) {
  const eng::Size s = node.getContentSize();
  if (s.width > 0 && s.height > 0) node.setScale(side / s.width, side / s.height);
}

LABEL text(std::string s, int size, eng::Color3B colour, eng::Vec2 anchor) {
  LABEL l;
  l.text = std::move(s);
  l.size = size;
  l.anchor = anchor;
  l.colour = colour;
  return l;
}

}  // namespace

// --- the list ---------------------------------------------------------------------------------

bool RankView::touchesIgnored() {
  return GameDataManager::sharedManager()->IsHaveAnnouncement() ||
         UserManager::shareManager()->getUserUsePropsTotal() == 0;
}

bool RankView::isOwn(const Friend& entry) const { return entry.uid == UserManager::shareManager()->getUid(); }

std::string RankView::headOf(const Friend& entry) const {
  if (isOwn(entry)) {
    const std::string own = UserManager::shareManager()->getUserInfo().headPicFile;
    return own.empty() ? kDefaultHead : own;
  }
  return entry.headFile.empty() ? kDefaultHead : entry.headFile;
}

// Picks metres or kilometres: 0.5 gives 500.00 metres, 1.234 gives 1.23 kilometres, and exactly 20
// is still printed as 20.00.
std::string RankView::distanceText(double km) {
  char line[64];
  // NaN would fail both comparisons below and be printed as if it were a distance, so it is caught
  // first; infinity gets the same text.
  if (!std::isfinite(km)) return a2u("距离20千米以外");
  if (km > 20) return a2u("距离20千米以上");
  if (km < 1)
    std::snprintf(line, sizeof line, "%.2f", km * 1000);
  else
    std::snprintf(line, sizeof line, "%.2f", km);
  return a2u("距离") + line + a2u(km < 1 ? "米" : "千米");
}

// Each list gets one element per entry, even an empty one, because tableCellAtIndex looks up all
// parts of a row with the same index. Order inside a row matters too: showHead finds pictures by
// slot number, and fonts and places pair with digit texts by position.
void RankView::build(const eng::Size& size, const eng::Vec2& position) {
  viewSize_ = size;
  const UserSelf me = UserManager::shareManager()->getUserInfo();
  PerCell<std::string> pictures, buttons, digits;
  PerCell<LABEL> labels;
  PerCell<eng::Vec2> picturePlaces, labelPlaces, buttonPlaces, digitPlaces;
  PerCell<int> carried;
  PerCell<LABELA> fonts;
  static const char* const kMedals[] = {"x_CoinCap.png", "x_Slive.png", "x_Copper.png"};
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Friend& f = entries_[i];
    const int rank = static_cast<int>(i) + 1;
    const bool own = isOwn(f);
    // Slots 0 to 2 are fixed as background, plate or cover, and head. Medals and the own heart are
    // appended after them, so kSlotBackground and kSlotHead hold for every row.
    std::vector<std::string> pics = {"x_personBootom.png", own ? "x_selectbacsUp.png" : "h_cell_bg.png", headOf(f)};
    std::vector<eng::Vec2> picAt = {kMiddle, kMiddle, kHeadAt};
    std::vector<std::string> digitTexts;
    std::vector<LABELA> digitFonts;
    std::vector<eng::Vec2> digitAt;
    // Ranks 1 to 3 show a medal picture, so their only digit text is the score at index 0. From
    // rank 4 the rank number takes index 0 and the score moves to index 1.
    if (rank <= 3) {
      pics.push_back(kMedals[rank - 1]);
      picAt.push_back(kRankAt);
    } else {
      digitTexts.push_back(std::to_string(rank));
      digitFonts.push_back({"GameFont/xx_sz_2.png", {0.5f, 0.5f}, 24, 32, '0'});
      digitAt.push_back(kRankAt);
    }
    // The world list shows max_score and the others score; openDetail makes the same choice, so
    // row and card agree.
    digitTexts.push_back(std::to_string(type_ == RANKING_WORLD ? f.max_score : f.score));
    digitFonts.push_back({"GameFont/xx_sz_3.png", {0, 0.5f}, 20, 28, '0'});
    digitAt.push_back(kScoreAt);

    std::vector<LABEL> texts = {text(f.uname, 30, kNameColour, {0, 0.5f})};
    std::vector<eng::Vec2> textAt = {kNameAt};
    if (type_ == RANKING_CITY) {
      texts.push_back(
          text(own ? a2u("正在看手机") : distanceText(RankingNode::distance(me.latitude, me.longitude, f.lat, f.lng)),
               20, kHintColour, {1, 0.5f}));
      textAt.push_back(kDistanceAt);
    }
    std::vector<std::string> pair;
    std::vector<eng::Vec2> pairAt;
    if (type_ == RANKING_FRIEND) {
      // The player cannot send a heart to themselves, so the own row has a black heart as a plain
      // picture with no button behind it.
      if (own) {
        pics.push_back("x_LoveHrartBlack.png");
        picAt.push_back(kHeartAt);
      } else {
        pair = {"x_LoveHrartPink.png", "x_LoveHrartPink.png"};
        pairAt = {kHeartAt};
      }
    }
    pictures.push_back(std::move(pics));
    picturePlaces.push_back(std::move(picAt));
    labels.push_back(std::move(texts));
    labelPlaces.push_back(std::move(textAt));
    buttons.push_back(std::move(pair));
    buttonPlaces.push_back(std::move(pairAt));
    digits.push_back(std::move(digitTexts));
    fonts.push_back(std::move(digitFonts));
    digitPlaces.push_back(std::move(digitAt));
    carried.emplace_back();
  }
  initCell(pictures, labels, buttons, picturePlaces, labelPlaces, buttonPlaces, digits, carried, fonts, digitPlaces, 1);
  initNum(size, position);
  // The pull to reload depends on the list being able to move beyond its top, hence the bounce.
  if (eng::TableView* table = getTable()) table->setBounceable(true);
}

eng::Size RankView::cellSizeForTable(eng::TableView*) { return {kCellWidth, kCellHeight}; }
eng::Size RankView::tableCellSizeForIndex(eng::TableView*, int) { return {kCellWidth, kCellHeight}; }

// Runs when a cell is handed out and again from freshHeads. It reads entries_ and not the picture
// names given to initCell, so a head that arrives later shows without building the list again.
void RankView::showHead(eng::TableViewCell& cell, int idx) const {
  if (idx < 0 || idx >= static_cast<int>(entries_.size())) return;
  eng::Node* group = cell.getChildByTag(kPictureGroupTag);
  if (!group) return;
  const Friend& f = entries_[static_cast<size_t>(idx)];
  // White is set explicitly for the other rows, so a cell that showed the own row before loses its
  // tint.
  if (auto* back = group->getChildByTag<eng::Sprite>(kFirstPictureTag + kSlotBackground))
    back->setColor(isOwn(f) ? kOwnTint : eng::Color3B{255, 255, 255});
  if (auto* middle = group->getChildByTag<eng::Sprite>(kFirstPictureTag + 1)) {
    // The plate under the own row is drawn over the frame; the others' clear cover is stretched
    // to the cell.
    const eng::Size s = middle->getContentSize();
    if (!isOwn(f) && s.width > 0 && s.height > 0)
      middle->setScale(kCellWidth / s.width, kCellHeight / s.height);
    else
      middle->setScale(1);
  }
  if (auto* head = group->getChildByTag<eng::Sprite>(kFirstPictureTag + kSlotHead)) {
    showPictureNamed(*head, headOf(f));
    fitSquare(*head, kHeadSize);
  }
}

// Takes the cell from the base class and puts this row's positions and anchors on it. showHead
// goes last, over the picture set before.
eng::TableViewCellPtr RankView::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = ZembaTableview::tableCellAtIndex(table, idx);
  if (!cell || idx < 0 || idx >= static_cast<int>(labels_.size())) return cell;
  relayoutCell(*cell, picturePositions_[idx], labels_[idx], labelPositions_[idx], buttonPositions_[idx]);
  if (eng::Node* group = cell->getChildByTag(kDigitGroupTag)) {
    const auto& places = digitPositions_[idx];
    const auto& fonts = digitFonts_[idx];
    for (size_t i = 0; i < places.size() && i < fonts.size(); ++i)
      if (eng::Node* d = group->getChildByTag(kFirstDigitTag + static_cast<int>(i))) {
        d->setPosition(places[i]);
        d->setAnchorPoint(fonts[i].anchor);
      }
  }
  showHead(*cell, idx);
  return cell;
}

// A head is taken over only where both lists have the same uid at the same position, so a changed
// order cannot give one player the picture of another.
void RankView::freshHeads(const std::vector<Friend>& entries) {
  for (size_t i = 0; i < entries_.size() && i < entries.size(); ++i)
    if (entries_[i].uid == entries[i].uid) entries_[i].headFile = entries[i].headFile;
  eng::TableView* table = getTable();
  if (!table) return;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
    if (eng::TableViewCell* cell = table->cellAtIndex(i)) showHead(*cell, i);
}

void RankView::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
  if (cell) openDetail(cell->getIdx());
}

bool RankView::openDetail(int idx) {
  if (touchesIgnored() || idx < 0 || idx >= static_cast<int>(entries_.size())) return false;
  eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene();
  if (!scene || scene->getChildByTag(kTagDetailCard)) return false;
  const Friend& f = entries_[static_cast<size_t>(idx)];
  post(Notify::kMainLayerShielded, 0);
  auto card = RankTKNode::create();
  // The position must be set before setShuJu, which subtracts it to find the screen centre.
  card->setPosition(kDetailAt);
  const bool world = type_ == RANKING_WORLD;
  card->setShuJu(f.uname, headOf(f), world ? f.max_score : f.score, world ? f.max_level : f.play_level, type_,
                 f.max_pet_id);
  scene->addChild(card, kDetailZOrder, kTagDetailCard);
  return true;
}

void RankView::menuAllCallback(eng::MenuItem* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  eng::TableViewCell* cell = cellOfButton(button);
  if (cell) sendHeart(cell->getIdx());
}

bool RankView::sendHeart(int idx) {
  if (type_ != RANKING_FRIEND || idx < 0 || idx >= static_cast<int>(entries_.size())) return false;
  const Friend& f = entries_[static_cast<size_t>(idx)];
  // insert reports false for a uid already in the set, so test and record are one step. isOwn
  // stands first, which keeps the own uid out of the set.
  if (isOwn(f) || !heartsSent_.insert(f.uid).second) return false;
  HttpManager::getInstance()->HttpSendData(
      HTTP_SENDGIFT, HttpManager::formatQuery("uid=%d&friendId=%d", {UserManager::shareManager()->getUid(), f.uid}));
  return true;
}

// The arrow and the text are children of the container, so they move with the rows and appear when
// the list is pulled down. The tag test keeps a second onEnter from adding them again.
void RankView::onEnter() {
  ZembaTableview::onEnter();
  eng::TableView* table = getTable();
  if (!table || table->getContainer()->getChildByTag(kTagPullArrow)) return;
  eng::Node* content = table->getContainer();
  const float top = content->getContentSize().height;
  auto arrow = eng::Sprite::createWithSpriteFrameName("h_downfresh.png");
  arrow->setPosition(kCellWidth / 2 - 150, top + 60);
  content->addChild(arrow, 5, kTagPullArrow);
  auto hint = eng::Label::create(a2u("松开刷新列表"), heitiFont(), 40);
  hint->setColor(kHintColour);
  hint->setPosition(kCellWidth / 2 + 30, top + 60);
  content->addChild(hint, 5, kTagPullText);
}

bool RankView::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree() && !touchesIgnored(); }

// The offset falls as the list is pulled down. With a view 700 high and 50 rows of 130, the
// content is 6500 high, the list rests at its top at 700 - 6500 = -5800, and a reload needs an
// offset below -5970.
bool RankView::pulledPastTop() const {
  eng::TableView* table = getTable();
  if (!table) return false;
  const float contentHeight = table->getContainer()->getContentSize().height;
  return table->getContentOffset().y < viewSize_.height - kPullDistance - contentHeight;
}

// Nothing here waits for the reply. RankingNode replaces the whole list when it hears
// Notify::kRankFresh.
void RankView::onTouchEnded(eng::Touch*) {
  if (!pulledPastTop()) return;
  if (eng::TableView* table = getTable())
    if (auto* arrow = table->getContainer()->getChildByTag<eng::Sprite>(kTagPullArrow))
      arrow->setSpriteFrame("h_upfresh.png");
  reloadAsked_ = true;
  const int uid = UserManager::shareManager()->getUid();
  GameDataManager::sharedManager()->setRankingType(type_);
  HttpManager::getInstance()->HttpSendData(HTTP_RANK, type_ == RANKING_WORLD
                                                          ? HttpManager::formatQuery("type=%d", {type_})
                                                          : HttpManager::formatQuery("type=%d&uid=%d", {type_, uid}));
}

// Despite the name, true lets touches through and false stops them. The table and the layer are
// switched separately, so both calls are needed.
void RankView::setBlock(bool enable) {
  if (eng::TableView* table = getTable()) table->setTouchEnabled(enable);
  setTouchEnabled(enable);
}

// --- the detail card --------------------------------------------------------------------------

std::string RankTKNode::stagePicture(int stage) {
  // The picture number is one less than the stage and stops at 30: stage 1 gives no picture, stage
  // 2 gives z_monster1.png, and stage 31 and beyond give z_monster30.png.
  const int s = stage - 1;
  if (s <= 0) return "";
  return "z_monster" + std::to_string(std::min(s, 30)) + ".png";
}

std::string RankTKNode::petPicture(int petId) {
  // Unlike stages, ids are not clamped: 15 is the last with a picture, and 16 gives an empty name,
  // which setShuJu shows as 0.
  if (petId <= 0 || petId > 15) return "";
  return "h_pet_" + std::to_string(petId) + ".png";
}

bool RankTKNode::init() {
  if (!eng::Layer::init()) return false;
  setTouchEnabled(true);
  setTouchPriority(-128);
  setTouchMode(true, true);
  return true;
}

// Accepts a touch wherever it lands, without testing it against the frame.
bool RankTKNode::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree(); }

void RankTKNode::setShuJu(const std::string& name, const std::string& head, int score, int stage, int type, int petId) {
  removeAllChildren();
  // The card stands on the centre of the screen; the node itself sits at (10, 80).
  const eng::Vec2 c = VisibleRect::center() - getPosition();
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kCardDimOpacity}, vis.size.width, vis.size.height);
  // The node's position is subtracted here as well: with a visible area starting at (0, 0) and the
  // node at (10, 80), the cover goes to (-10, -80) and so lies exactly over the screen.
  dim->setPosition(vis.origin - getPosition());
  addChild(dim, -1);
  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({520, 660});
  frame->setPosition(c);
  addChild(frame, 0);
  auto title = eng::Sprite::createWithSpriteFrameName("w_grxx.png");
  title->setPosition(c.x, c.y + 290);
  addChild(title, 1);

  auto headPicture = eng::Sprite::create();
  showPictureNamed(*headPicture, head);
  fitSquare(*headPicture, kHeadSize);
  headPicture->setPosition(c.x - 150, c.y + 170);
  addChild(headPicture, 1, kTagHead);
  auto nameLabel = eng::Label::create(name, heitiFont(), 32);
  nameLabel->setColor(kNameColour);
  nameLabel->setAnchorPoint({0, 0.5f});
  nameLabel->setPosition(c.x - 80, c.y + 190);
  addChild(nameLabel, 1, kTagName);

  auto caption = eng::Label::create(a2u(type == RANKING_WORLD ? "历史最高得分" : "本周最高得分"), heitiFont(), 26);
  caption->setColor(kHintColour);
  caption->setAnchorPoint({0, 0.5f});
  caption->setPosition(c.x - 80, c.y + 140);
  addChild(caption, 1, kTagCaption);
  auto scoreLabel = eng::Label::create(strAddComma(std::to_string(score)), heitiFont(), 40);
  scoreLabel->setColor(kNameColour);
  scoreLabel->setPosition(c.x, c.y + 70);
  addChild(scoreLabel, 1, kTagScore);

  auto stageCaption = eng::Label::create(a2u("最高关卡"), heitiFont(), 24);
  stageCaption->setColor(kHintColour);
  stageCaption->setPosition(c.x - 120, c.y - 10);
  addChild(stageCaption, 1);
  auto petCaption = eng::Label::create(a2u("最强宠物"), heitiFont(), 24);
  petCaption->setColor(kHintColour);
  petCaption->setPosition(c.x + 120, c.y - 10);
  addChild(petCaption, 1);
  const eng::Vec2 stageAt(c.x - 120, c.y - 110), petAt(c.x + 120, c.y - 110);
  // An empty name leaves no picture to ask for, so a 0 is drawn in its place. Both variants carry
  // kTagStage.
  const std::string monster = stagePicture(stage);
  if (monster.empty()) {
    auto zero = eng::Label::create("0", heitiFont(), 40);
    zero->setColor(kNameColour);
    zero->setPosition(stageAt);
    addChild(zero, 1, kTagStage);
  } else {
    auto picture = eng::Sprite::createWithSpriteFrameName(monster);
    picture->setPosition(stageAt);
    addChild(picture, 1, kTagStage);
  }
  const std::string pet = petPicture(petId);
  if (pet.empty()) {
    auto zero = eng::Label::create("0", heitiFont(), 40);
    zero->setColor(kNameColour);
    zero->setPosition(petAt);
    addChild(zero, 1, kTagPet);
  } else {
    auto picture = eng::Sprite::createWithSpriteFrameName(pet);
    picture->setScale(0.9f);
    picture->setPosition(petAt);
    addChild(picture, 1, kTagPet);
  }

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->setTouchPriority(-129);
  menu->addChild(
      STBButton::create("h_sure_off.png", "h_sure_off.png", {c.x, c.y - 250}, [this](STBButton* b) { confirm(b); }), 0,
      kTagConfirm);
  addChild(menu, 2, kTagMenu);
}

// While an announcement waits, or for a new player, the press is ignored: no sound, and the card
// stays open. A new player must meet all three conditions, so a total score above 0 already ends
// that state.
void RankTKNode::confirm(STBButton*) {
  const UserSelf me = UserManager::shareManager()->getUserInfo();
  const bool newPlayer = UserManager::shareManager()->getIsFreshMan() && me.lastLoginTimes == 1 && me.totalScore == 0;
  if (GameDataManager::sharedManager()->IsHaveAnnouncement() || newPlayer) return;
  MusicManager::sharedManager()->playOneEffect(kSoundClose);
  // removeFromParent may drop the last owner of the card; self keeps it alive until the method has
  // finished.
  auto self = shared_from_this();
  removeFromParent();
  post(Notify::kMainLayerShielded, 1);
}
