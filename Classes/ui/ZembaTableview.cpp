/*
 * Turns per-cell description lists into the cells of a vertical table. initCell stores the lists
 * and has to run before initNum, which creates the table and loads it; the table then asks back
 * for the cell count, sizes and cells. tableCellAtIndex reuses a dequeued cell by swapping
 * pictures and texts when the element counts match, and otherwise hangs the row's own groups in
 * it, built on first need and kept in prebuilt_. Fixed tags tie the two ways together: refresh
 * finds by tag what buildGroups added.
 */
#include "ui/ZembaTableview.h"

#include "Base/GameUtils.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItemImage.h"
#include "eng/Sprite.h"
#include "ui/STBButton.h"

namespace {

// Descriptions come from screens that fill parallel lists; a short inner list must not read past
// its end.
template <class T>
const std::vector<T>& row(const std::vector<std::vector<T>>& lists, int idx) {
  // Static, because the function returns a reference: an index outside the lists still gets a list
  // that outlives the call.
  static const std::vector<T> none;
  return idx >= 0 && idx < static_cast<int>(lists.size()) ? lists[idx] : none;
}
template <class T>
T at(const std::vector<T>& list, size_t i) {
  return i < list.size() ? list[i] : T{};
}

// A missing group counts as 0, so it matches a row that describes no elements of that kind.
size_t childCount(const eng::Node* group) { return group ? group->getChildren().size() : 0; }

}  // namespace

bool ZembaTableview::init() {
  if (!eng::Layer::init()) return false;
  // Watches touches without taking them from the table or the cell buttons.
  setTouchMode(true, false);
  setTouchPriority(1);
  setTouchEnabled(true);
  return true;
}

ZembaTableview::~ZembaTableview() {
  prebuilt_.clear();
  cellSizes_.clear();
  measuredPictures_.clear();
  pictures_.clear();
  labels_.clear();
  buttonPictures_.clear();
  digitTexts_.clear();
  digitFonts_.clear();
}

eng::NodePtr ZembaTableview::picture(const std::string& name) const {
  if (pictureFromSheet_ == 1) return eng::Sprite::createWithSpriteFrameName(name);
  return eng::Sprite::create(name);
}

// Does nothing for a null node or one that is not a sprite, so refresh can pass the result of a
// tag lookup unchecked.
void ZembaTableview::showPicture(eng::Node* node, const std::string& name) const {
  auto* sprite = dynamic_cast<eng::Sprite*>(node);
  if (!sprite) return;
  if (pictureFromSheet_ == 1) {
    sprite->setSpriteFrame(name);
    return;
  }
  // Loading a file resets the anchor; the cell's layout keeps its own.
  eng::Vec2 anchor = sprite->getAnchorPoint();
  sprite->initWithFile(name);
  sprite->setAnchorPoint(anchor);
}

void ZembaTableview::initCell(const PerCell<std::string>& pictures, const PerCell<LABEL>& labels,
                              const PerCell<std::string>& buttonPictures, const PerCell<eng::Vec2>& picturePositions,
                              const PerCell<eng::Vec2>& labelPositions, const PerCell<eng::Vec2>& buttonPositions,
                              const PerCell<std::string>& digitTexts, const PerCell<int>& carried,
                              const PerCell<LABELA>& digitFonts, const PerCell<eng::Vec2>& digitPositions,
                              int pictureFromSheet) {
  pictures_ = pictures;
  labels_ = labels;
  buttonPictures_ = buttonPictures;
  picturePositions_ = picturePositions;
  labelPositions_ = labelPositions;
  buttonPositions_ = buttonPositions;
  digitTexts_ = digitTexts;
  carried_ = carried;
  digitFonts_ = digitFonts;
  digitPositions_ = digitPositions;
  pictureFromSheet_ = pictureFromSheet;
  // The counts are numbers of rows, not of elements, and have to be set before
  // numberOfCellsInTableView is asked below.
  pictureCount_ = static_cast<int>(pictures.size());
  labelCount_ = static_cast<int>(labels.size());
  buttonCount_ = static_cast<int>(buttonPictures.size());
  digitCount_ = static_cast<int>(digitTexts.size());

  // A cell's groups are built the first time the table shows it and kept from then on: a long
  // list costs what its visible cells cost, not what all of them would.
  const int cells = numberOfCellsInTableView(nullptr);
  prebuilt_.assign(static_cast<size_t>(cells), Groups{});
  // A width of -1 marks a size not measured yet; tableCellSizeForIndex tests for it.
  cellSizes_.assign(static_cast<size_t>(cells), eng::Size(-1, -1));
  // Sizes are remembered by name alone, and the same name may mean a sheet frame in one
  // description and a file in the next.
  measuredPictures_.clear();
}

// Builds all four groups even when a row has none of a kind, so a null `pictures` is enough to
// tell that a kept entry is still unbuilt. Each element's tag is its group's first tag plus its
// index, the numbering refresh counts on.
ZembaTableview::Groups ZembaTableview::buildGroups(int idx) {
  Groups g{eng::Node::create(), eng::Node::create(), eng::Node::create(), eng::Node::create()};

  const auto& names = row(pictures_, idx);
  const auto& picturePlaces = row(picturePositions_, idx);
  for (size_t j = 0; j < names.size(); ++j) {
    auto p = picture(names[j]);
    p->setPosition(at(picturePlaces, j));
    g.pictures->addChild(p, 0, kFirstPictureTag + static_cast<int>(j));
  }
  g.pictures->setTag(kPictureGroupTag);

  const auto& pairs = row(buttonPictures_, idx);
  const auto& buttonPlaces = row(buttonPositions_, idx);
  // Names come in pairs, normal then selected. An odd last name is ignored: 5 names give buttons
  // at j = 0 and 2, the same two that sameShape expects from 5 / 2.
  for (size_t j = 0; j + 1 < pairs.size(); j += 2) {
    const int tag = kFirstButtonTag + static_cast<int>(j);
    eng::NodePtr button;
    if (pictureFromSheet_ == 1) {
      // Both kinds of button end in the virtual menuAllCallback, so a subclass's override gets
      // them. The callbacks hold a plain `this` and must not be run once the list is gone.
      button = STBButton::create(pairs[j], pairs[j + 1], {}, [this](STBButton* b) { menuAllCallback(b); });
    } else {
      button = eng::MenuItemImage::create(pairs[j], pairs[j + 1], [this](eng::MenuItem* b) { menuAllCallback(b); });
    }
    auto menu = eng::Menu::create();
    // Positions are listed per button, not per name: the third pair starts at j = 4 and takes
    // position 2.
    menu->setPosition(at(buttonPlaces, j / 2));
    menu->addChild(button, 0, tag);
    g.buttons->addChild(menu, 0, tag);
  }
  g.buttons->setTag(kButtonGroupTag);

  const auto& records = row(labels_, idx);
  const auto& labelPlaces = row(labelPositions_, idx);
  for (size_t i = 0; i < records.size(); ++i) {
    const LABEL& r = records[i];
    eng::LabelPtr label =
        r.boxed ? eng::Label::create(r.text, heitiFont(), static_cast<float>(r.size), r.box,
                                     static_cast<eng::TextHAlign>(r.alignment))
                : eng::Label::create(r.text, heitiFont(), static_cast<float>(r.size), {}, eng::TextHAlign::Left);
    label->setPosition(at(labelPlaces, i));
    label->setAnchorPoint(r.anchor);
    label->setColor(r.colour);
    g.labels->addChild(label, 0, kFirstLabelTag + static_cast<int>(i));
  }
  g.labels->setTag(kLabelGroupTag);

  const auto& texts = row(digitTexts_, idx);
  const auto& fonts = row(digitFonts_, idx);
  const auto& digitPlaces = row(digitPositions_, idx);
  for (size_t i = 0; i < texts.size(); ++i) {
    LABELA f = at(fonts, i);
    auto digits = eng::LabelAtlas::create(texts[i], f.font, f.width, f.height, f.first);
    digits->setPosition(at(digitPlaces, i));
    digits->setAnchorPoint(f.anchor);
    g.digits->addChild(digits, 0, kFirstDigitTag + static_cast<int>(i));
  }
  g.digits->setTag(kDigitGroupTag);
  return g;
}

// Adds no table unless pictures, labels and buttons each have at least one row; the rows
// themselves may be empty, and digit texts do not count. `position` is the centre, so a 400 x 600
// table at (320, 480) is placed at (120, 180).
void ZembaTableview::initNum(const eng::Size& size, const eng::Vec2& position) {
  if (pictureCount_ == 0 || labelCount_ == 0 || buttonCount_ == 0) return;
  auto table = eng::TableView::create(this, size);
  table->setDirection(eng::ScrollDirection::Vertical);
  table->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
  table->setDelegate(this);
  table->setPosition(position.x - size.width / 2, position.y - size.height / 2);
  addChild(table, 0, kTableTag);
  table->reloadData();
}

void ZembaTableview::menuAllCallback(eng::MenuItem*) {}
void ZembaTableview::scrollViewDidScroll(eng::ScrollView*) {}
void ZembaTableview::scrollViewDidZoom(eng::ScrollView*) {}
eng::Size ZembaTableview::cellSizeForTable(eng::TableView*) { return {}; }
bool ZembaTableview::hasFixedCellSize() { return true; }

// The first non-empty list decides, in the order pictures, labels, buttons, digits. With 5 picture
// rows and 8 label rows there are 5 cells, and the last 3 label rows are not shown. The table
// argument is unused, which lets initCell pass null.
int ZembaTableview::numberOfCellsInTableView(eng::TableView*) {
  if (pictureCount_) return pictureCount_;
  if (labelCount_) return labelCount_;
  if (buttonCount_) return buttonCount_;
  return digitCount_;
}

eng::Size ZembaTableview::tableCellSizeForIndex(eng::TableView*, int idx) {
  if (idx < 0 || idx >= static_cast<int>(cellSizes_.size())) return {};
  eng::Size& size = cellSizes_[static_cast<size_t>(idx)];
  // Measured once per row. A row that measures 0 wide is not measured again, since only a negative
  // width means unknown.
  if (size.width < 0) size = measure(idx);
  return size;
}

// From the description, never from built groups: a recycled cell shows another row's pictures
// in the very groups that were built for this one.
eng::Size ZembaTableview::measure(int idx) {
  // Once the list has pictures, a cell is as large as its row's first picture; further pictures
  // and labels do not enlarge it, and a row without pictures gets the default size.
  if (pictureCount_) {
    const auto& names = row(pictures_, idx);
    if (names.empty()) return {};
    // try_emplace reports whether the name is new, so 100 rows with the same background load it
    // for measuring only once.
    auto [it, fresh] = measuredPictures_.try_emplace(names.front());
    if (fresh) it->second = picture(names.front())->getContentSize();
    return it->second;
  }
  if (labelCount_) return {kLabelCellWidth, kLabelCellHeight};
  const auto& texts = row(digitTexts_, idx);
  if (!texts.empty()) {
    LABELA f = at(row(digitFonts_, idx), 0);
    return eng::LabelAtlas::create(texts.front(), f.font, f.width, f.height, f.first)->getContentSize();
  }
  const auto& pairs = row(buttonPictures_, idx);
  // Reached only when the list has neither pictures nor labels and this row has no digit text. The
  // button is built just to be measured, hence no callback.
  if (pairs.size() >= 2) {
    if (pictureFromSheet_ == 1) return STBButton::create(pairs[0], pairs[1], {}, nullptr)->getContentSize();
    return eng::MenuItemImage::create(pairs[0], pairs[1])->getContentSize();
  }
  return {};
}

// Compares element counts only. refresh leaves positions, anchors, colours and fonts as they were
// built, so rows with equal counts need to share one layout.
bool ZembaTableview::sameShape(const eng::TableViewCell& cell, int idx) const {
  return childCount(cell.getChildByTag(kPictureGroupTag)) == row(pictures_, idx).size() &&
         childCount(cell.getChildByTag(kLabelGroupTag)) == row(labels_, idx).size() &&
         childCount(cell.getChildByTag(kButtonGroupTag)) == row(buttonPictures_, idx).size() / 2 &&
         childCount(cell.getChildByTag(kDigitGroupTag)) == row(digitTexts_, idx).size();
}

void ZembaTableview::refresh(eng::TableViewCell& cell, int idx) {
  const auto& names = row(pictures_, idx);
  if (eng::Node* group = cell.getChildByTag(kPictureGroupTag)) {
    for (size_t j = 0; j < names.size(); ++j)
      showPicture(group->getChildByTag(kFirstPictureTag + static_cast<int>(j)), names[j]);
  }
  const auto& records = row(labels_, idx);
  if (eng::Node* group = cell.getChildByTag(kLabelGroupTag)) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (auto* label = group->getChildByTag<eng::Label>(kFirstLabelTag + static_cast<int>(i)))
        label->setString(records[i].text);
    }
  }
  const auto& pairs = row(buttonPictures_, idx);
  if (eng::Node* group = cell.getChildByTag(kButtonGroupTag)) {
    for (size_t j = 0; j + 1 < pairs.size(); j += 2) {
      const int tag = kFirstButtonTag + static_cast<int>(j);
      eng::Node* menu = group->getChildByTag(tag);
      // The menu and its button carry the same tag, so one number leads to both.
      auto* button = menu ? menu->getChildByTag<eng::MenuItemSprite>(tag) : nullptr;
      if (!button) continue;
      showPicture(button->getNormalImage(), pairs[j]);
      showPicture(button->getSelectedImage(), pairs[j + 1]);
    }
  }
  const auto& texts = row(digitTexts_, idx);
  if (eng::Node* group = cell.getChildByTag(kDigitGroupTag)) {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (auto* digits = group->getChildByTag<eng::LabelAtlas>(kFirstDigitTag + static_cast<int>(i)))
        digits->setString(texts[i]);
    }
  }
}

// Replaces the cell's whole content with the groups of idx, for a new cell or one whose shape does
// not fit.
void ZembaTableview::fill(eng::TableViewCell& cell, int idx) {
  // Kept groups must keep their actions (the buttons' wobble) for the cell that takes them next.
  cell.removeAllChildrenWithCleanup(false);
  Groups g;
  if (idx >= 0 && idx < static_cast<int>(prebuilt_.size())) {
    Groups& kept = prebuilt_[static_cast<size_t>(idx)];
    if (!kept.pictures) kept = buildGroups(idx);
    // A copy of the pointers: building a spare set below leaves the kept groups in place. Say row
    // 0's cell was refreshed to show row 9; if row 0 is then needed in another cell, its kept
    // groups still have a parent, and a second set is built for this one use.
    g = kept;
  }
  // The kept groups of idx may still hang in a recycled cell that now shows another index.
  if (!g.pictures || g.pictures->getParent() || g.buttons->getParent() || g.labels->getParent() ||
      g.digits->getParent())
    g = buildGroups(idx);
  // These tags are what sameShape and refresh look the groups up by when the cell comes back for
  // another row.
  cell.addChild(g.pictures, 0, kPictureGroupTag);
  cell.addChild(g.buttons, 0, kButtonGroupTag);
  cell.addChild(g.labels, 0, kLabelGroupTag);
  cell.addChild(g.digits, 0, kDigitGroupTag);
}

// Without a table, or with no cell to dequeue, a new cell is created and filled.
eng::TableViewCellPtr ZembaTableview::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = table ? table->dequeueCell() : nullptr;
  if (cell) {
    // Cells differ in how many buttons or labels they carry; a cell of another shape cannot
    // simply take new pictures and texts.
    if (sameShape(*cell, idx))
      refresh(*cell, idx);
    else
      fill(*cell, idx);
    return cell;
  }
  cell = eng::TableViewCell::create();
  fill(*cell, idx);
  return cell;
}

void ZembaTableview::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
  eng::log("ZembaTableview: cell %d touched", cell ? cell->getIdx() : -1);
}

bool ZembaTableview::onTouchBegan(eng::Touch*) { return true; }
void ZembaTableview::onTouchMoved(eng::Touch*) {}
void ZembaTableview::onTouchEnded(eng::Touch*) {}
void ZembaTableview::onTouchCancelled(eng::Touch*) {}
