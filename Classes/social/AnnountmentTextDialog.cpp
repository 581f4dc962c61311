/*
 * Splits the current announcement's text into sections, estimates how high each will be and shows
 * them as cells of a list on a board that slides in. The heights are worked out once, before the
 * list first loads; the cells are filled later with the same estimates, so the two calculations
 * have to stay in step. Titles, entries and heights are parallel vectors indexed by section.
 * Closing drops the current announcement from the game data and then asks the scene manager to go
 * on.
 */
#include "social/AnnountmentTextDialog.h"

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/NotificationCenter.h"
#include "eng/Sprite.h"
#include "eng/TableViewCell.h"
#include "social/AnnouncementBoard.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundButton = 32;
const eng::Size kTitleBox(800, 70);
// Below each entry's body, before the next heading.
constexpr int kEntryGap = 28;

}  // namespace

// Each line of the text is rounded up to whole rows, and the rows are summed. With width 1000 and
// size 40, 24 characters or 72 bytes fit a row, so a line of 100 bytes takes 2 rows; with
// lineHeight 40 the result is 2 * (40 + 4) + 20 = 108.
int getLabelLine(const std::string& text, int width, int size, int lineHeight) {
  // A size of zero or one wider than the box would leave no character per row; such a text
  // still takes rows, one character each, rather than dividing by zero.
  int perRow = size > 0 ? width / size : 0;
  // A width that is an exact multiple of the size counts one character fewer: 1000 / 40 gives 24,
  // not 25, which errs towards more rows.
  if (size > 0 && width % size == 0) --perRow;
  if (perRow < 1) perRow = 1;
  const size_t bytesPerRow = 3 * static_cast<size_t>(perRow);
  long rows = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const size_t length = end - start;
    // An empty text ends here at once with no rows and gets only the 20 of padding; a newline at
    // the very end adds no row either.
    if (length == 0) break;
    rows += static_cast<long>((length + bytesPerRow - 1) / bytesPerRow);
    start = end + 1;
  }
  // The spacing per row grows with the number of rows: at lineHeight 40 one row gives 62, three
  // rows give 3 * 46 + 20 = 158.
  return static_cast<int>(rows * (lineHeight + 2 * rows) + 20);
}

bool AnnountmentTextDialog::init() {
  if (!eng::Layer::init()) return false;
  const eng::Vec2 centre = VisibleRect::center();
  eng::Sprite* board = announcement::addBoard(*this, [this](STBButton* b) { buttonOver(b); });
  const eng::Size bs = board->getContentSize();
  board_ = board;

  // Must be set before initContent, whose estimates divide this width into rows.
  viewWidth_ = 0.89f * bs.width;
  initContent(GameDataManager::sharedManager()->getAnnouncementPic().announceContent);

  auto list = eng::TableView::create(this, eng::Size(viewWidth_, 0.73f * bs.height));
  list->setDirection(eng::ScrollDirection::Vertical);
  list->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
  list->setDelegate(this);
  list->setTouchPriority(kListTouchPriority);
  list->setPosition(0.05f * bs.width, 0.16f * bs.height);
  list_ = list.get();
  board->addChild(list, 1, kTagList);
  // Loads the cells, so the sections and heights have to be in place by now.
  list->reloadData();

  // Nothing under the announcement reacts while it is open.
  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);

  board->runAction(eng::MoveTo::create(kSlideTime, centre));
  return true;
}

int AnnountmentTextDialog::estimate(const std::string& text, int size) const {
  // The width is cut to a whole number and raised by one, so 712.4 counts as 713.
  return getLabelLine(text, static_cast<int>(viewWidth_) + 1, size, size);
}

// A section such as "A@h1#b1~h2#b2" gives the title A and the entries h1/b1 and h2/b2. The old
// content is cleared first, so a second call replaces it; the list then needs a reload.
void AnnountmentTextDialog::initContent(const std::string& text) {
  titles_.clear();
  entries_.clear();
  heights_.clear();
  const int sections = GetCount(text, '^');
  for (int i = 0; i < sections; ++i) {
    const std::string section = GetStrByIndex(text, i, '^');
    const std::string title = GetStrByIndex(section, 0, '@');
    const std::string list = GetStrByIndex(section, 1, '@');
    std::vector<AnounmentContex> entries;
    int height = estimate(title, kTitleSize);
    const int count = GetCount(list, '~');
    for (int j = 0; j < count; ++j) {
      const std::string entry = GetStrByIndex(list, j, '~');
      AnounmentContex e{GetStrByIndex(entry, 0, '#'), GetStrByIndex(entry, 1, '#')};
      // With one-row title and heading and a two-row body, the section comes to 62 + 52 + 84 + 28
      // = 226.
      height += estimate(e.heading, kHeadingSize) + estimate(e.body, kBodySize) + kEntryGap;
      entries.push_back(std::move(e));
    }
    titles_.push_back(title);
    entries_.push_back(std::move(entries));
    heights_.push_back(height);
  }
}

eng::Size AnnountmentTextDialog::tableCellSizeForIndex(eng::TableView*, int idx) {
  // cellSizeForTable asks for index 0 even when there are no sections, so an index out of range
  // has to give an empty height.
  if (idx < 0 || idx >= sectionCount()) return {viewWidth_, 0};
  return {viewWidth_, static_cast<float>(heights_[static_cast<size_t>(idx)])};
}

eng::TableViewCellPtr AnnountmentTextDialog::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = table ? table->dequeueCell() : nullptr;
  if (!cell) cell = eng::TableViewCell::create();
  fillCell(*cell, idx);
  return cell;
}

void AnnountmentTextDialog::fillCell(eng::TableViewCell& cell, int section) {
  // A recycled cell may hold another section with a different number of entries, so everything
  // goes before the new labels come in.
  cell.removeAllChildrenWithCleanup(true);
  if (section < 0 || section >= sectionCount()) return;
  const float h = static_cast<float>(heights_[static_cast<size_t>(section)]);
  const std::string& title = titles_[static_cast<size_t>(section)];
  auto titleLabel = eng::Label::create(title, heitiFont(), kTitleSize, kTitleBox, eng::TextHAlign::Center);
  titleLabel->setAnchorPoint({0.5f, 1});
  titleLabel->setPosition(viewWidth_ / 2, 0.98f * h);
  titleLabel->setColor({255, 255, 255});
  cell.addChild(titleLabel, 0, kTagTitle);

  // y is the top edge of the next text and moves down by the same amounts initContent added up. In
  // a cell 226 high it starts at 221.48 - 62 = 159.48.
  float y = 0.98f * h - static_cast<float>(estimate(title, kTitleSize));
  int tag = kTagFirstEntry;
  auto place = [&](const std::string& text, int size, float room) {
    // Top-aligned, as high as its text, so that its height can be held to its room.
    auto label =
        eng::Label::create(text, heitiFont(), size, eng::Size(viewWidth_ - 2 * kEntryX, 0), eng::TextHAlign::Left);
    label->setAnchorPoint({0, 1});
    label->setPosition(kEntryX, y);
    label->setColor({255, 255, 255});
    fitText(*label, room);
    cell.addChild(label, 0, tag++);
  };
  for (const AnounmentContex& e : entries_[static_cast<size_t>(section)]) {
    const int headingRows = estimate(e.heading, kHeadingSize);
    place(e.heading, kHeadingSize, static_cast<float>(headingRows));
    y -= static_cast<float>(headingRows);
    const int bodyRows = estimate(e.body, kBodySize);
    place(e.body, kBodySize, static_cast<float>(bodyRows));
    y -= static_cast<float>(bodyRows + kEntryGap);
  }
}

// The estimate counts rows of the list's whole width while the text wraps a little narrower: a
// text that wraps into more rows than counted is set a little smaller rather than run into the
// next one.
void AnnountmentTextDialog::fitText(eng::Label& label, float room) {
  // Measured at full scale, then shrunk only if needed: a text 65 high in a room of 52 gets scale
  // 0.8. The label is anchored at its top left corner, so it keeps its place while shrinking.
  label.setScale(1);
  const float height = label.getContentSize().height;
  if (room > 0 && height > room) label.setScale(room / height);
}

void AnnountmentTextDialog::tableCellTouched(eng::TableView*, eng::TableViewCell*) {
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 0);
}

bool AnnountmentTextDialog::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree(); }

void AnnountmentTextDialog::buttonOver(STBButton* sender) {
  if (!sender || sender->getTag() != kTagConfirm || closed_) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  removeSelf();
}

void AnnountmentTextDialog::removeSelf() {
  if (closed_) return;
  closed_ = true;
  // Holds the layer until the end of this method, since removeFromParent may drop the last other
  // reference to it.
  eng::NodePtr self = sharedFromThis();
  removeFromParent();
  // The announcement just read has to be gone before the scene manager is asked for the next one.
  GameDataManager::sharedManager()->removeAnnouncement();
  SceneManager::sharedManager()->showAnnouncementDialog();
}
