#pragma once
// The text announcement: a board with the announcement's sections in a scrolling list, one cell
// per section (its title, then each entry's heading and body), and one button that closes it and
// lets the scene manager show the next announcement.
#include <memory>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/TableView.h"
#include "social/AnnouncementBoard.h"

class STBButton;
namespace eng {
class Label;
}

// One entry of a section: a heading and its body text.
struct AnounmentContex {
  std::string heading;
  std::string body;
};

// The height the announcement gives a text of `size` in a box `width` wide with `lineHeight`:
// a row estimate that counts three bytes per character, as CJK text is in UTF-8.
int getLabelLine(const std::string& text, int width, int size, int lineHeight);

class AnnountmentTextDialog : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  static constexpr int kTagConfirm = announcement::kTagConfirm;
  // The layer's own children.
  static constexpr int kTagDim = announcement::kTagDim;
  static constexpr int kTagBoard = announcement::kTagBoard;
  // Children of the board.
  static constexpr int kTagList = 3;
  static constexpr int kTagMenu = announcement::kTagMenu;
  // Inside a cell: the title, then heading and body of entry j as kTagFirstEntry + 2j and + 2j + 1.
  static constexpr int kTagTitle = 1;
  static constexpr int kTagFirstEntry = 10;

  static constexpr int kTouchPriority = -129;
  static constexpr int kListTouchPriority = -130;
  static constexpr int kMenuTouchPriority = announcement::kMenuTouchPriority;
  static constexpr float kSlideTime = 0.2f;
  static constexpr float kStartY = announcement::kStartY;
  static constexpr int kTitleSize = 40, kHeadingSize = 30, kBodySize = 28;
  static constexpr float kEntryX = 30;

  static std::shared_ptr<AnnountmentTextDialog> create() { return eng::create<AnnountmentTextDialog>(); }
  bool init() override;

  // Reads the current announcement's text: sections '^', title and entries '@', entries '~',
  // heading and body '#'.
  void initContent(const std::string& text);

  void buttonOver(STBButton* sender);
  void removeSelf();

  int sectionCount() const { return static_cast<int>(titles_.size()); }
  const std::string& titleOf(int section) const { return titles_.at(static_cast<size_t>(section)); }
  const std::vector<AnounmentContex>& entriesOf(int section) const { return entries_.at(static_cast<size_t>(section)); }
  int heightOf(int section) const { return heights_.at(static_cast<size_t>(section)); }
  // The width of the list: 89 % of the board's.
  float viewWidth() const { return viewWidth_; }
  eng::Node* getBoard() const { return board_; }
  eng::TableView* getList() const { return list_; }

  int numberOfCellsInTableView(eng::TableView*) override { return sectionCount(); }
  eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;
  eng::Size cellSizeForTable(eng::TableView* table) override { return tableCellSizeForIndex(table, 0); }
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

  bool onTouchBegan(eng::Touch* touch) override;

 private:
  void fillCell(eng::TableViewCell& cell, int section);
  static void fitText(eng::Label& label, float room);
  int estimate(const std::string& text, int size) const;

  std::vector<std::string> titles_;
  std::vector<std::vector<AnounmentContex>> entries_;
  std::vector<int> heights_;
  float viewWidth_ = 0;
  eng::Node* board_ = nullptr;
  eng::TableView* list_ = nullptr;
  bool closed_ = false;
};
