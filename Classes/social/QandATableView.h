#pragma once
// The questions and answers of the help screen, built into the game: question 1 at the top of the
// list, each row as tall as its answer needs.
#include <array>
#include <memory>
#include <string>

#include "eng/Layer.h"
#include "eng/TableView.h"

namespace eng {
class Label;
}

class QandATableView : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  static constexpr int kEntries = 10;
  static constexpr float kWidth = 600, kHeight = 700;
  static constexpr float kCellWidth = 600, kHeightUnit = 80;
  static constexpr int kTouchPriority = -131;
  // Inside a cell.
  static constexpr int kTagBacking = 1;
  static constexpr int kTagQuestion = 2;
  static constexpr int kTagAnswer = 3;
  static constexpr int kTagTable = 1;

  static std::shared_ptr<QandATableView> create() { return eng::create<QandATableView>(); }
  bool init() override;

  // Entry n (0 to 9) in question order, GBK as the game stores them.
  static const char* question(int n);
  static const char* answer(int n);
  static int heightUnits(int n);
  // Cell i, counted from the bottom, shows entry 9 - i.
  static int entryOfCell(int cell) { return kEntries - 1 - cell; }

  eng::TableView* getTable() const { return table_; }

  int numberOfCellsInTableView(eng::TableView*) override { return kEntries; }
  eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;
  eng::Size cellSizeForTable(eng::TableView* table) override { return tableCellSizeForIndex(table, 0); }
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;

 private:
  void fillCell(eng::TableViewCell& cell, int entry);
  static void fitAnswer(eng::Label& answer);

  std::array<std::string, kEntries> questions_, answers_;
  std::array<int, kEntries> heights_{};
  eng::TableView* table_ = nullptr;
};
