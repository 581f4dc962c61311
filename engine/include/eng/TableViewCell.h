#pragma once
// One row (or column) of a table view. Cells are recycled: a cell that scrolls out waits in the
// table's free list and comes back, through dequeueCell, for another index.
#include "eng/Node.h"

namespace eng {

class TableViewCell : public Node {
 public:
  static constexpr int kInvalidIndex = -1;
  static std::shared_ptr<TableViewCell> create() { return eng::create<TableViewCell>(); }

  int getIdx() const { return idx_; }
  void setIdx(int idx) { idx_ = idx; }
  // Forgets the index (the cell is in the free list).
  virtual void reset() { idx_ = kInvalidIndex; }

 private:
  int idx_ = kInvalidIndex;
};
using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace eng
