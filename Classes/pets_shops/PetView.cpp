/*
 * Shows pets in a sideways scrolling grid, two to a cell, for both the shop and the chooser.
 * describe() takes a snapshot of the list into pets_ and lays out each cell; initNum() builds the
 * table from it and refreshCells() renews the contents in place. On a tap, record() has stored
 * where the finger is, and tableCellTouched() uses that height to tell the upper pet from the
 * lower one. Touches are resolved against the snapshot, so pets_ must match what the table draws.
 */
#include "pets_shops/PetView.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/TableViewCell.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetScreenParts.h"
#include "pets_shops/PetShop.h"
#include "pets_shops/PetTK_PC.h"
#include "pets_shops/PetTK_PInfo.h"

namespace {

constexpr float kHalf = PetView::kCellHeight / 2;
constexpr float kMiddleX = PetView::kCellWidth / 2;
constexpr float kPetScale = 0.8f;
const eng::Color3B kNameColour{255, 250, 235};  // on the brown name plate
const eng::Color3B kEmptyColour{120, 70, 30};   // on the cream card

PetManager* pets() { return PetManager::shareManager(); }

template <class T>
using PerCell = ZembaTableview::PerCell<T>;

// One cell's description while it is being put together.
struct CellParts {
  std::vector<std::string> pictures;
  std::vector<eng::Vec2> picturePlaces;
  std::vector<float> scales;
  std::vector<LABEL> labels;
  std::vector<eng::Vec2> labelPlaces;

  void add(const std::string& name, eng::Vec2 at, float scale = 1) {
    pictures.push_back(name);
    picturePlaces.push_back(at);
    scales.push_back(scale);
  }
  void text(const std::string& utf8, eng::Vec2 at, int size, eng::Color3B colour = kNameColour) {
    LABEL l;
    l.text = utf8;
    l.size = size;
    l.anchor = {0.5f, 0.5f};
    l.colour = colour;
    labels.push_back(l);
    labelPlaces.push_back(at);
  }
};

}  // namespace

bool PetView::init() {
  if (!ZembaTableview::init()) return false;
  // Runs before the table so a tap already knows where the finger was; takes nothing.
  setTouchPriority(petparts::kRecorderPriority);
  return true;
}

// Cells come in groups of four, which hold eight pets: 1 to 8 pets give 4 cells, 9 give 4 * (16 /
// 8) = 8. Cells beyond the last pet stay empty, and an empty list still gets one cell.
int PetView::cellCountFor(int m) { return m <= 0 ? 1 : 4 * ((m + 7) / 8); }

// Positions in the grid index this list. In the shop it is the same list PetTK_PInfo reads, so
// position + 1 names the right pet there; in the chooser a position says nothing about the
// catalogue, and the pet itself is passed on.
std::vector<PETDATA> PetView::listed() const {
  return kind_ == KIND_CHOOSER ? pets()->getHasNoPetInfo() : pets()->getAllPetInfo();
}

void PetView::describe() {
  pets_ = listed();
  const int m = static_cast<int>(pets_.size());
  const int cells = cellCountFor(m);
  const int owned = pets()->getHasPetNum();
  std::vector<CellParts> parts(static_cast<size_t>(cells));

  // Draws one pet with oy as the bottom of its half: kHalf for the upper, 0 for the lower. The
  // order of the add() calls matters, because tableCellAtIndex() matches places and scales to
  // pictures by their index.
  auto half = [&](CellParts& c, const PETDATA& p, float oy) {
    c.add("h_pet_view_bg.png", {kMiddleX, oy + 105});
    c.add("h_pet_info_bg1.png", {kMiddleX, oy + 180});
    c.add(petparts::numbered(p.isOwned ? "h_pet_%d.png" : "h_pet_h%d.png", p.petId), {kMiddleX, oy + 92}, kPetScale);
    // The same test as in touchShopPet(): with needPetNum 3 and 2 pets owned, the lock is shown
    // and a tap in the shop brings the bubble instead of the dialog.
    if (owned < p.needPetNum) c.add("x_lockIcon.png", {kMiddleX + 44, oy + 42});
    if (kind_ == KIND_SHOP) {
      if (p.site != 0)
        c.add("h_pet_chuzhan.png", {kMiddleX - 38, oy + 32});
      else
        c.add("h_cell_bg.png", {kMiddleX, oy + 100});
    }
    c.text(p.name, {kMiddleX, oy + 181}, 25);
  };

  if (m == 0 && kind_ == KIND_CHOOSER) {
    CellParts& c = parts[0];
    c.add("h_pet_view_bg.png", {kMiddleX, kHalf});
    c.add("h_pet_cha.png", {kMiddleX, kHalf + 25});
    c.text(a2u("暂无新喵宠"), {kMiddleX, kHalf - 60}, 25, kEmptyColour);
  }
  for (int b = 0; b < cells && m > 0; ++b) {
    const int up = upperPosition(m, b), low = lowerPosition(m, b);
    // Each half is checked by itself, since a cell can have an upper pet and no lower one.
    if (up >= 0 && up < m) half(parts[static_cast<size_t>(b)], pets_[static_cast<size_t>(up)], kHalf);
    if (low >= 0 && low < m) half(parts[static_cast<size_t>(b)], pets_[static_cast<size_t>(low)], 0);
  }

  PerCell<std::string> pictures, buttons, digits;
  PerCell<eng::Vec2> picturePlaces, labelPlaces, buttonPlaces, digitPlaces;
  PerCell<LABEL> labels;
  PerCell<LABELA> digitFonts;
  PerCell<int> carried;
  // Scales are not among the values given to initCell(), so they are kept here. There must be one
  // entry per cell: tableCellAtIndex() checks the index against picturePositions_ alone.
  pictureScales_.clear();
  for (CellParts& c : parts) {
    pictures.push_back(c.pictures);
    picturePlaces.push_back(c.picturePlaces);
    pictureScales_.push_back(c.scales);
    labels.push_back(c.labels);
    labelPlaces.push_back(c.labelPlaces);
  }
  initCell(pictures, labels, buttons, picturePlaces, labelPlaces, buttonPlaces, digits, carried, digitFonts,
           digitPlaces, 1);
}

void PetView::initNum(const eng::Size& size, const eng::Vec2& position) {
  // Has to come before the table is created and loaded, because the cells are built from this
  // description.
  describe();
  removeChildByTag(kTableTag);
  // Even an empty catalogue keeps its one (empty) cell, so the grid never shows a hole.
  auto table = eng::TableView::create(this, size);
  table->setDirection(eng::ScrollDirection::Horizontal);
  table->setDelegate(this);
  table->setTouchPriority(petparts::kTablePriority);
  // `position` is the centre of the grid while the table is placed by its lower left corner: a
  // size of 601 by 450 shifts it by 300.5 and 225.
  table->setPosition(position.x - size.width / 2, position.y - size.height / 2);
  addChild(table, 0, kTableTag);
  table->reloadData();
}

// Keeps the existing table with its size and place. Before initNum() has made one, just the
// description is renewed.
void PetView::refreshCells() {
  describe();
  if (eng::TableView* table = getTable()) table->reloadData();
}

eng::Size PetView::tableCellSizeForIndex(eng::TableView*, int) { return {kCellWidth, kCellHeight}; }
eng::Size PetView::cellSizeForTable(eng::TableView*) { return {kCellWidth, kCellHeight}; }

eng::TableViewCellPtr PetView::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = ZembaTableview::tableCellAtIndex(table, idx);
  // A recycled cell takes the new index's picture names; an upper-only cell and a full one can
  // have as many pictures in other places, so the places and sizes are set again here.
  eng::Node* group = cell ? cell->getChildByTag(kPictureGroupTag) : nullptr;
  if (!group || idx < 0 || idx >= static_cast<int>(picturePositions_.size())) return cell;
  const auto& places = picturePositions_[static_cast<size_t>(idx)];
  const auto& scales = pictureScales_[static_cast<size_t>(idx)];
  for (size_t j = 0; j < places.size(); ++j) {
    if (eng::Node* p = group->getChildByTag(kFirstPictureTag + static_cast<int>(j))) {
      p->setPosition(places[j]);
      p->setScale(j < scales.size() ? scales[j] : 1);
    }
  }
  if (eng::Node* texts = cell->getChildByTag(kLabelGroupTag)) {
    const auto& at = labelPositions_[static_cast<size_t>(idx)];
    for (size_t i = 0; i < at.size(); ++i)
      if (eng::Node* l = texts->getChildByTag(kFirstLabelTag + static_cast<int>(i))) l->setPosition(at[i]);
  }
  return cell;
}

// Gives the cell edges as distances down from the top of the screen, the same measure as
// touchFromTop_. With the screen top at 1280, the table's bottom at 415 and cells 420 high, top is
// 1280 - 835 = 445, middle 655 and bottom 865.
PetView::Bands PetView::bands() const {
  eng::TableView* table = getTable();
  const float screenTop = VisibleRect::top().y;
  if (!table) return {0, 0, 0};
  // Cells stand on the table's bottom edge.
  const float bottom = table->convertToWorldSpace({0, 0}).y;
  const float top = screenTop - (bottom + kCellHeight);
  return {top, top + kHalf, top + kCellHeight};
}

// Keeps the point twice: as it came, for placing the bubble, and with y turned to run downwards,
// for comparing with bands().
void PetView::record(eng::Touch* touch) {
  touchLocation_ = touch->getLocation();
  touchFromTop_ = {touchLocation_.x, VisibleRect::top().y - touchLocation_.y};
}

bool PetView::onTouchBegan(eng::Touch* touch) {
  record(touch);
  return true;
}
void PetView::onTouchMoved(eng::Touch* touch) { record(touch); }
void PetView::onTouchEnded(eng::Touch* touch) { record(touch); }

void PetView::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
  if (!cell) return;
  // Runs before the position is worked out, so a tap that hits no pet also clears the old bubble.
  if (eng::Node* screen = getParent()) screen->removeChildByTag(kTagBubble);
  const Bands b = bands();
  const float y = touchFromTop_.y;
  const int m = static_cast<int>(pets_.size());
  int position = -1;
  // The middle line belongs to the lower pet. A touch above or below the cells leaves position at
  // -1 and is dropped, as is one on an empty half.
  if (y >= b.top && y < b.middle)
    position = upperPosition(m, cell->getIdx());
  else if (y >= b.middle && y <= b.bottom)
    position = lowerPosition(m, cell->getIdx());
  if (position < 0 || position >= m) return;
  // A copy, so the pet stays valid even if handling the touch leads to pets_ being filled again.
  const PETDATA pet = pets_[static_cast<size_t>(position)];
  if (kind_ == KIND_SHOP)
    touchShopPet(pet, position);
  else
    touchChooserPet(pet);
}

void PetView::touchShopPet(const PETDATA& pet, int position) {
  if (pets()->getHasPetNum() < pet.needPetNum) {
    showBubble(pet.needPetNum);
    return;
  }
  eng::Node* shop = getParent();
  if (!shop) return;
  auto dialog = PetTK_PInfo::create();
  // The dialog counts catalogue positions from 1, so the first pet, at index 0, is opened as 1.
  dialog->setNum(position + 1);
  shop->addChild(dialog, 2);
  petparts::post(Notify::kPetLayerShielded, 0);
}

void PetView::touchChooserPet(const PETDATA& pet) {
  if (!pet.isOwned) return;
  // Removing the chooser can release this grid, its child, while the method is still running.
  eng::NodePtr keep = sharedFromThis();
  eng::Node* chooser = getParent();
  // The grid's parent is the chooser and the chooser's parent the shop. If sendDeploy() returns
  // false the chooser stays open for another choice.
  if (!petparts::sendDeploy(pet, site_, chooser ? dynamic_cast<PetShop*>(chooser->getParent()) : nullptr)) return;
  if (chooser) chooser->removeFromParent();
}

void PetView::showBubble(int needPetNum) {
  eng::Node* screen = getParent();
  if (!screen) return;
  auto bubble = petparts::picture("h_pet_tk.png");
  // The bubble opens towards the middle of the screen so its text is never cut off.
  const bool left = touchLocation_.x < VisibleRect::center().x;
  // A bubble 300 wide touched in the left half reaches from 30 left of the finger to 270 right of
  // it; in the right half it is the other way round.
  bubble->setAnchorPoint(left ? eng::Vec2(0.1f, 0.3f) : eng::Vec2(0.9f, 0.3f));
  bubble->setFlipX(left);
  // The touch is in world coordinates, but the bubble becomes a child of the screen, which may
  // itself be moved.
  bubble->setPosition(screen->convertToNodeSpace(touchLocation_));
  char text[64];
  std::snprintf(text, sizeof text, "拥有%d只喵宠才能购买", needPetNum);
  auto label = eng::Label::create(a2u(text), heitiFont(), 30);
  label->setColor({120, 60, 20});
  const eng::Size s = bubble->getContentSize();
  label->setPosition(s.width / 2, s.height * 0.55f);
  bubble->addChild(label, 1);
  screen->addChild(bubble, 20, kTagBubble);
  // The label gets a fade of its own, as long as the bubble's, so both vanish together; RemoveSelf
  // on the bubble then takes the label with it.
  label->runAction(eng::FadeOut::create(2));
  bubble->runAction(eng::Sequence::create({eng::FadeOut::create(2), eng::RemoveSelf::create()}));
}
