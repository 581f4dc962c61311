#pragma once
// The ready board's prop list: one cell for each of the eight pre-round props. Choosing a prop
// spends a free one the player owns, or else charges its price in mint at once; giving it back
// returns exactly what it took. The server settles the real charge when the round starts.
#include <array>
#include <memory>
#include <vector>

#include "eng/Layer.h"
#include "eng/NotificationCenter.h"
#include "eng/TableView.h"

class DialogBase : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  static constexpr int kPropCount = 8;
  static constexpr int kFirstProp = 21;  // cell i is prop type i + 21
  static constexpr float kCellWidth = 560, kCellHeight = 118;
  static constexpr float kTableWidth = 560,
                         kTableHeight = 4.5f * kCellHeight;  // half a cell peeks out: there is more below
  // Children of the list.
  static constexpr int kTagTable = 1;
  // Children of a cell.
  static constexpr int kTagCellBack = 1;
  static constexpr int kTagCellTitle = 2;
  static constexpr int kTagCellPicture = 3;
  static constexpr int kTagFreeMark = 4;      // "x_freePro.png"
  static constexpr int kTagFreeBack = 5;      // "x_addProNums.png" / "x_addProNumsSelect.png"
  static constexpr int kTagFreeCount = 6;     // the free count
  static constexpr int kTagMintIcon = 7;      // "x_mintCenter.png"
  static constexpr int kTagPrice = 8;         // the undiscounted catalogue price
  static constexpr int kTagDiscountMark = 9;  // "x_dazhe.png"
  static constexpr int kTagDiscountPrice = 10;
  static constexpr int kTagLockBlock = 11;
  static constexpr int kTagLockIcon = 12;
  static constexpr int kTagLockLV = 13;
  static constexpr int kTagLockGrade = 14;

  static std::shared_ptr<DialogBase> create() { return eng::create<DialogBase>(); }
  DialogBase();
  ~DialogBase() override;
  bool init() override;

  // --- the rules --------------------------------------------------------------------------
  // (p x f) x d in single precision, truncated: p the catalogue price, f the prop-discount
  // buff's value while it is active, d the prop discount factor.
  static int propPrice(int type);
  // Whether the cell's picture carries the discount mark.
  static bool propDiscounted();
  // A touch on cell `index` (locked cells do nothing).
  void select(int index);
  // Charges (select) or refunds (not select) `price` when the prop's paid flag is set.
  void calculateScore(bool select, int type, int price);
  void SelectProps(int type);
  void removeProps(int type);

  int getTotalSpend() const { return totalSpend_; }
  const std::vector<int>& getSelectPropsVector() const { return selectProps_; }
  bool isSelected(int index) const { return selected_.at(static_cast<size_t>(index)); }
  bool isPaid(int index) const { return paid_.at(static_cast<size_t>(index)); }
  int getFreeCount(int index) const { return freeCounts_.at(static_cast<size_t>(index)); }

  // Touch on or off for the whole list.
  void setBlock(bool enable);
  bool isBlocked() const { return !enabled_; }
  // "guid_selectpro": the tutorial touches cell <payload>, exactly as a finger would.
  void guid_selectPro(const eng::NotificationPayload& payload);

  eng::TableView* getTable() const { return table_; }
  // The pictures of cell `index` in the chosen state or not; `free` shows the free-prop marks
  // with `freeCount` instead of the price. The tutorial draws its copies of the cells with it.
  static void paintCell(eng::Node* cell, int index, bool chosen, bool free, int freeCount);

  // --- the table --------------------------------------------------------------------------
  int numberOfCellsInTableView(eng::TableView*) override { return kPropCount; }
  eng::Size cellSizeForTable(eng::TableView*) override { return {kCellWidth, kCellHeight}; }
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

 private:
  void drawCell(eng::TableViewCell* cell, int index);

  std::array<bool, kPropCount> selected_{};
  std::array<bool, kPropCount> paid_{};
  std::array<int, kPropCount> freeCounts_{};
  int totalSpend_ = 0;
  std::vector<int> selectProps_;
  bool enabled_ = true;
  eng::TableView* table_ = nullptr;
};
