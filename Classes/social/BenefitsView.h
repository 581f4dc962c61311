#pragma once
// The list of the weekly benefits window: one rung of a welfare ladder per row, top rung first,
// each with its claim button. A press on a reached, unclaimed rung sends its claim; the list
// itself is thrown away and rebuilt when the reply has replaced the ladders.
#include <memory>
#include <vector>

#include "data/GameDataTypes.h"
#include "ui/ZembaTableview.h"

class BenefitsView : public ZembaTableview {
 public:
  static constexpr float kCellWidth = 600, kCellHeight = 120;
  static constexpr int kSoundButton = 32;

  static std::shared_ptr<BenefitsView> create() { return eng::create<BenefitsView>(); }

  // The ladder shown (WELFARETYPE), read again from the catalogue at every press.
  void setType(int type) { type_ = type; }
  int getType() const { return type_; }
  // The reward of every row, in row order: what the message frame shows once a claim succeeds.
  void setBundles(std::vector<ACTIVITY> bundles) { bundles_ = std::move(bundles); }
  const std::vector<ACTIVITY>& getBundles() const { return bundles_; }

  // Row r shows the ladder's entry n - 1 - r; -1 when there is no such row.
  static int entryOfRow(int rows, int row) { return row >= 0 && row < rows ? rows - 1 - row : -1; }
  // The week's progress on a ladder of that type.
  static int progressOf(int type);

  // The claim of the row whose button was pressed.
  void menuAllCallback(eng::MenuItem* button) override;
  // Claims row r when its rung is reached and unclaimed; true when the request went out.
  bool claimRow(int row);
  // A claim has gone out and its reply (or failure) has not come back yet.
  bool isClaimPending() const;

  bool hasFixedCellSize() override { return true; }
  eng::Size cellSizeForTable(eng::TableView*) override { return {kCellWidth, kCellHeight}; }
  eng::Size tableCellSizeForIndex(eng::TableView*, int) override { return {kCellWidth, kCellHeight}; }
  // A touch beside the button claims nothing.
  void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}

 private:
  int type_ = WELFARE_RECHARGE;
  std::vector<ACTIVITY> bundles_;
  bool claimSent_ = false;
};
using BenefitsViewPtr = std::shared_ptr<BenefitsView>;
