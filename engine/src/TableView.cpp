/*
 * Shows a list of cells while keeping only those in view in the node tree. reloadData asks the
 * data source for the count and sizes, builds running offsets and sets the content size;
 * scrollViewDidScroll then calls layoutCells, which works out the visible index range, recycles
 * the cells that left it and requests those that entered. Recycled cells wait in free_ until the
 * data source takes them through dequeueCell. Touches are mapped to a cell by the same offsets,
 * and the delegate hears of highlight, unhighlight and a completed tap.
 */
#include "eng/TableView.h"

#include <algorithm>

#include "eng/Log.h"

namespace eng {

std::shared_ptr<TableView> TableView::create(TableViewDataSource* source, const Size& viewSize) {
  auto t = eng::create<TableView>();
  if (!t || !t->initWithViewSize(viewSize)) return nullptr;
  t->setDataSource(source);
  if (source) t->reloadData();
  return t;
}

bool TableView::init() { return initWithViewSize({200, 200}); }

bool TableView::initWithViewSize(const Size& viewSize) {
  if (!ScrollView::initWithViewSize(viewSize)) return false;
  ScrollView::setDirection(ScrollDirection::Vertical);
  return true;
}

// The table keeps its own typed pointer for cell events and hands the same object to the base
// class for scroll events.
void TableView::setDelegate(TableViewDelegate* d) {
  tableDelegate_ = d;
  ScrollView::setDelegate(d);
}

void TableView::setDirection(ScrollDirection d) {
  // A table scrolls along one axis only.
  if (d == ScrollDirection::Both) d = ScrollDirection::Vertical;
  // An offset along the old axis means nothing on the new one, so the next reloadData starts from
  // the initial position.
  if (d != getDirection()) loaded_ = false;
  ScrollView::setDirection(d);
  setRestAtTop(vertical() && fillOrder_ == VerticalFillOrder::TopDown);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (order == fillOrder_) return;
  fillOrder_ = order;
  // The old offset was chosen for the other order; clearing this makes the next reloadData place
  // the content afresh.
  loaded_ = false;
  setRestAtTop(fillOrder_ == VerticalFillOrder::TopDown);
}

void TableView::reloadData() {
  // Data source and delegate callbacks run below, and one of them may drop the last reference to
  // the table; this keeps it alive until the return.
  auto keep = weak_from_this().lock();
  unhighlight();
  // Everything goes back to the free list first: the data source gets its cells back through
  // dequeueCell, refreshed for whatever index it is asked for.
  auto live = used_;
  for (auto& c : live) recycle(c);

  // Both are read before setContentSize below, because the new offset is worked out from the old
  // values.
  const Vec2 oldOffset = getContentOffset();
  const Size oldContent = getContentSize();
  const bool topDown = vertical() && fillOrder_ == VerticalFillOrder::TopDown;

  int n = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
  if (n < 0) n = 0;
  sizes_.assign(static_cast<size_t>(n), Size());
  // One entry more than there are cells: sizes 40, 60 and 50 give offsets 0, 40, 100 and 150, the
  // last being the total length.
  offsets_.assign(static_cast<size_t>(n) + 1, 0.0f);
  float total = 0;
  for (int i = 0; i < n; ++i) {
    Size s = dataSource_->tableCellSizeForIndex(this, i);
    if (!(s.width >= 0)) s.width = 0;  // also catches NaN
    if (!(s.height >= 0)) s.height = 0;
    sizes_[static_cast<size_t>(i)] = s;
    total += vertical() ? s.height : s.width;
    offsets_[static_cast<size_t>(i) + 1] = total;
  }
  const Size view = getViewSize();
  setContentSize(vertical() ? Size(view.width, total) : Size(total, view.height));

  Vec2 offset;
  if (!loaded_) {
    // Y grows upward, so showing the top means shifting the content down: a view of 200 and a
    // total of 500 give -300.
    offset = topDown ? Vec2(0, view.height - total) : Vec2();
  } else if (topDown) {
    // Keep the same distance from the top of the content.
    offset = Vec2(oldOffset.x, oldOffset.y + oldContent.height - total);
  } else {
    offset = oldOffset;
  }
  loaded_ = true;
  // The content may have shrunk, so the kept offset can be out of range by now.
  setContentOffset(clampOffset(offset), false);
}

// Gives the inclusive index range in view. An empty table gives 0 and -1, so loops over the range
// do nothing.
void TableView::visibleRange(int& first, int& last) const {
  first = 0;
  last = -1;
  const int n = numberOfCells();
  if (n == 0) return;
  const Vec2 off = getContentOffset();
  const Size view = getViewSize();
  float lo, hi;
  if (vertical()) {
    lo = -off.y;
    hi = -off.y + view.height;
    if (fillOrder_ == VerticalFillOrder::TopDown) {
      const float h = getContentSize().height;
      // Offsets run from the top here, so the window is mirrored: content 500, view 200 and offset
      // -300 turn 300..500 into 0..200.
      const float top = h - lo, bottom = h - hi;
      lo = bottom;
      hi = top;
    }
  } else {
    lo = -off.x;
    hi = -off.x + view.width;
  }
  // Cell i spans [offsets_[i], offsets_[i + 1]); it is visible when it overlaps (lo, hi).
  auto firstIt = std::upper_bound(offsets_.begin() + 1, offsets_.end(), lo);
  first = static_cast<int>(firstIt - (offsets_.begin() + 1));
  auto lastIt = std::lower_bound(offsets_.begin(), offsets_.end() - 1, hi);
  last = static_cast<int>(lastIt - offsets_.begin()) - 1;
  first = std::max(first, 0);
  last = std::min(last, n - 1);
}

Rect TableView::cellRect(int idx) const {
  if (idx < 0 || idx >= numberOfCells()) return {};
  const auto i = static_cast<size_t>(idx);
  const Size s = sizes_[i];
  if (!vertical()) return Rect(offsets_[i], 0, s.width, s.height);
  if (fillOrder_ == VerticalFillOrder::BottomUp) return Rect(0, offsets_[i], s.width, s.height);
  // The origin is the bottom edge, which in this order is where the cell ends: in content 150
  // high, a cell ending at 100 sits at y 50.
  return Rect(0, getContentSize().height - offsets_[i + 1], s.width, s.height);
}

// Gives -1 when the point lies on no cell.
int TableView::indexAtContainerPoint(Vec2 p) const {
  const int n = numberOfCells();
  if (n == 0) return -1;
  float along;
  if (vertical()) {
    along = fillOrder_ == VerticalFillOrder::TopDown ? getContentSize().height - p.y : p.y;
  } else {
    along = p.x;
  }
  if (along < 0 || along >= offsets_.back()) return -1;
  // Stepping past equal offsets and then back by one skips cells of zero length.
  auto it = std::upper_bound(offsets_.begin(), offsets_.end(), along);
  const int idx = static_cast<int>(it - offsets_.begin()) - 1;
  if (idx < 0 || idx >= n) return -1;
  // The offsets settle only the scroll axis; a cell narrower than the view can still be missed
  // sideways.
  return cellRect(idx).containsPoint(p) ? idx : -1;
}

TableViewCellPtr TableView::liveCell(int idx) const {
  for (auto& c : used_)
    if (c->getIdx() == idx) return c;
  return nullptr;
}

// The result is null for an index without a live cell, even if the index itself is valid.
TableViewCell* TableView::cellAtIndex(int idx) const { return liveCell(idx).get(); }

// Hands out the cell that has been free longest. Null tells the data source to make a new one; the
// cell joins the table again when tableCellAtIndex returns it.
TableViewCellPtr TableView::dequeueCell() {
  if (free_.empty()) return nullptr;
  auto cell = free_.front();
  free_.pop_front();
  return cell;
}

void TableView::recycle(const TableViewCellPtr& cell) {
  if (!cell) return;
  // The erase and the removal from the container may drop other references to the cell, and it is
  // still used after them.
  auto keepCell = cell;
  // The delegate is told while the cell is still in used_ and in its container, before the reset.
  if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell.get());
  used_.erase(std::remove(used_.begin(), used_.end(), cell), used_.end());
  if (auto* container = getContainer(); container && cell->getParent() == container)
    container->removeChild(cell.get(), true);
  cell->reset();
  if (std::find(free_.begin(), free_.end(), cell) == free_.end()) free_.push_back(cell);
}

void TableView::placeCell(int idx) {
  if (!dataSource_) return;
  auto cell = dataSource_->tableCellAtIndex(this, idx);
  if (!cell) {
    logOnce("tableview.nullcell", "table view: the data source gave no cell for index %d", idx);
    return;
  }
  // A data source that keeps its own cells may hand back one that is still live or still free.
  free_.erase(std::remove(free_.begin(), free_.end(), cell), free_.end());
  // Two different cells for one index would lie on top of each other.
  if (auto other = liveCell(idx); other && other != cell) recycle(other);
  cell->setIdx(idx);
  cell->ignoreAnchorPointForPosition(false);
  // With the anchor at the lower left corner, the cell's position is the origin that cellRect
  // gives.
  cell->setAnchorPoint({0, 0});
  cell->setPosition(cellRect(idx).origin);
  Node* container = getContainer();
  if (cell->getParent() != container) {
    if (cell->getParent()) cell->removeFromParentAndCleanup(false);
    container->addChild(cell);
  }
  // A cell that was live for another index is in used_ already and must not be listed twice.
  if (std::find(used_.begin(), used_.end(), cell) == used_.end()) used_.push_back(cell);
}

void TableView::layoutCells() {
  // Callbacks during layout can scroll the table and arrive here again; the flag stops the nested
  // pass.
  if (layingOut_ || !getContainer()) return;
  layingOut_ = true;
  int first, last;
  visibleRange(first, last);
  auto live = used_;
  for (auto& c : live)
    if (c->getIdx() < first || c->getIdx() > last) {
      // Unhighlighting comes first, so the delegate sees the cell before it is reset.
      if (touched_.lock() == c) unhighlight();
      recycle(c);
    }
  for (int i = first; i <= last; ++i)
    if (!cellAtIndex(i)) placeCell(i);
  layingOut_ = false;
}

void TableView::scrollViewDidScroll() {
  auto keep = weak_from_this().lock();
  // Cells are placed for the new offset before the base class runs its own handler.
  layoutCells();
  ScrollView::scrollViewDidScroll();
}

// Fetches the cell anew without asking for its size again; a changed size needs reloadData. An
// index out of view gets its cell when it scrolls in.
void TableView::updateCellAtIndex(int idx) {
  if (idx < 0 || idx >= numberOfCells()) return;
  auto keep = weak_from_this().lock();
  if (auto live = liveCell(idx)) {
    if (touched_.lock() == live) unhighlight();
    recycle(live);
  }
  int first, last;
  visibleRange(first, last);
  if (idx >= first && idx <= last) placeCell(idx);
}

void TableView::scrollToIndex(int idx, bool animated) {
  const int n = numberOfCells();
  if (n == 0) return;
  idx = std::clamp(idx, 0, n - 1);
  const float start = offsets_[static_cast<size_t>(idx)];
  Vec2 offset = getContentOffset();
  if (!vertical())
    offset.x = -start;
  else if (fillOrder_ == VerticalFillOrder::BottomUp)
    offset.y = -start;
  else
    offset.y = getViewSize().height - getContentSize().height + start;
  setContentOffset(clampOffset(offset), animated);
}

void TableView::unhighlight() {
  auto cell = touched_.lock();
  // Cleared before the delegate is called, so a nested call finds nothing and the delegate is told
  // once.
  touched_.reset();
  if (cell && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
}

void TableView::onExit() {
  // The touched cell is forgotten without an unhighlight call to the delegate.
  touched_.reset();
  ScrollView::onExit();
}

bool TableView::onTouchBegan(Touch* touch) {
  if (!ScrollView::onTouchBegan(touch)) return false;
  touched_.reset();
  if (auto* container = getContainer()) {
    const int idx = indexAtContainerPoint(container->convertToNodeSpace(touch->getLocation()));
    if (auto cell = idx >= 0 ? liveCell(idx) : nullptr) {
      touched_ = cell;
      if (tableDelegate_) tableDelegate_->tableCellHighlight(this, cell.get());
    }
  }
  // The touch is kept even when no cell lies under it, so the table can still be dragged from
  // there.
  return true;
}

void TableView::onTouchMoved(Touch* touch) {
  ScrollView::onTouchMoved(touch);
  // A touch that has turned into a scroll can no longer be a tap.
  if (isTouchMoved()) unhighlight();
}

void TableView::onTouchEnded(Touch* touch) {
  auto keep = weak_from_this().lock();
  // Read before the base handler runs, since that handler may end the drag.
  const bool tracked = isDragging();
  ScrollView::onTouchEnded(touch);
  auto cell = touched_.lock();
  if (!tracked || !cell) return;
  unhighlight();
  // The callbacks above may have taken the cell out of the container, so its parent is checked
  // again.
  if (isTouchMoved() || cell->getParent() != getContainer() || !isPointInView(touch->getLocation())) return;
  const int idx = indexAtContainerPoint(getContainer()->convertToNodeSpace(touch->getLocation()));
  // A tap counts only if the finger is lifted over the cell where it came down.
  if (idx != cell->getIdx()) return;
  if (tableDelegate_) tableDelegate_->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(Touch* touch) {
  unhighlight();
  ScrollView::onTouchCancelled(touch);
}

}  // namespace eng
