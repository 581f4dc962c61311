#pragma once
// A scrolling list of cells laid out one after another, vertically or horizontally. A data
// source says how many cells there are, how large each one is and what each one shows; only the
// cells that intersect the view exist at any moment.
#include <deque>
#include <vector>

#include "eng/ScrollView.h"
#include "eng/TableViewCell.h"

namespace eng {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfCellsInTableView(TableView* table) = 0;
  // Size of cell `idx`; by default every cell has cellSizeForTable's size.
  virtual Size tableCellSizeForIndex(TableView* table, int idx) { return cellSizeForTable(table); }
  virtual Size cellSizeForTable(TableView* table) { return {}; }
  // The cell that shows `idx`: one from table->dequeueCell() refreshed for idx, or a new one.
  virtual TableViewCellPtr tableCellAtIndex(TableView* table, int idx) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // A tap (a touch that began and ended on the cell without dragging).
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
  virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
  virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
  // The cell leaves the screen for the free list.
  virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

enum class VerticalFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
 public:
  static std::shared_ptr<TableView> create(TableViewDataSource* source, const Size& viewSize);
  bool init() override;
  // Vertical, filled from the top; loads nothing until reloadData (or the data source is set by
  // create).
  bool initWithViewSize(const Size& viewSize);

  void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
  TableViewDataSource* getDataSource() const { return dataSource_; }
  // The table's delegate also receives the scroll notifications.
  void setDelegate(TableViewDelegate* d);
  TableViewDelegate* getDelegate() const { return tableDelegate_; }
  void setDirection(ScrollDirection d);
  void setVerticalFillOrder(VerticalFillOrder order);
  VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

  // Asks the data source again for everything. The first load (and a change of direction or fill
  // order) starts at the beginning: the top for a top-down table, else offset (0, 0); later loads
  // keep the place (measured from the top in a top-down table) within the new bounds.
  void reloadData();
  // Asks the data source again for one cell, when that cell is on screen.
  void updateCellAtIndex(int idx);
  // The live cell for idx, else null.
  TableViewCell* cellAtIndex(int idx) const;
  // A recycled cell, or null when none is free.
  TableViewCellPtr dequeueCell();
  int numberOfCells() const { return static_cast<int>(offsets_.empty() ? 0 : offsets_.size() - 1); }
  // The cell rectangle of idx in the container's space.
  Rect cellRect(int idx) const;
  // The index of the cell at a point of the container's space, or -1.
  int indexAtContainerPoint(Vec2 p) const;
  // Scrolls so that cell idx starts at the view's beginning (top or left), within the bounds.
  void scrollToIndex(int idx, bool animated = false);
  // Live cells, for tests and debugging.
  size_t liveCellCount() const { return used_.size(); }
  size_t freeCellCount() const { return free_.size(); }

  void onExit() override;
  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 protected:
  void scrollViewDidScroll() override;

 private:
  void layoutCells();
  void recycle(const TableViewCellPtr& cell);
  void placeCell(int idx);
  TableViewCellPtr liveCell(int idx) const;
  bool vertical() const { return getDirection() != ScrollDirection::Horizontal; }
  // Index range [first, last] that intersects the view; first > last when none does.
  void visibleRange(int& first, int& last) const;
  void unhighlight();

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* tableDelegate_ = nullptr;
  VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
  std::vector<float> offsets_;  // offsets_[i]: start of cell i along the scrolling axis, from the start
  std::vector<Size> sizes_;
  std::vector<TableViewCellPtr> used_;
  std::deque<TableViewCellPtr> free_;
  std::weak_ptr<TableViewCell> touched_;
  bool loaded_ = false;
  bool layingOut_ = false;
};
using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace eng
