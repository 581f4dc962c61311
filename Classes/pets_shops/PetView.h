#pragma once
// The pet grid: cells of two pets each, laid out side by side, four cells to a page. Kind 1 is
// the shop's whole catalogue, kind 2 the owned pets on no site, for the chooser of one site. The
// newest pets come first: the first page shows the last eight of the list, upper row first.
#include <memory>
#include <vector>

#include "pets_shops/PETDATA.h"
#include "ui/ZembaTableview.h"

class PetView : public ZembaTableview {
 public:
  enum Kind { KIND_SHOP = 1, KIND_CHOOSER = 2 };
  static constexpr float kCellWidth = 160, kCellHeight = 420;
  static constexpr int kCellsPerPage = 4;
  // Tag of the bubble that tells what a locked pet needs (on the grid's screen).
  static constexpr int kTagBubble = 4321;

  static std::shared_ptr<PetView> create() { return eng::create<PetView>(); }
  bool init() override;

  void setTYPE(int kind) { kind_ = kind == KIND_CHOOSER ? KIND_CHOOSER : KIND_SHOP; }
  int getTYPE() const { return kind_; }
  // The site the chooser's grid picks a pet for.
  void setNum(int site) { site_ = site; }
  int getNum() const { return site_; }
  // Builds the cells from the catalogue and a horizontal table of `size` centred at `position`.
  void initNum(const eng::Size& size, const eng::Vec2& position);
  // The catalogue changed: the cells are described again and the table keeps its place.
  void refreshCells();

  // --- the rules ------------------------------------------------------------------------
  // Cells for m pets: four per eight pets started, and one for an empty list.
  static int cellCountFor(int m);
  // The 0-based list position shown in the upper (lower) half of cell b; negative: empty.
  static int upperPosition(int m, int b) { return m - 1 - b - 4 * (b / 4); }
  static int lowerPosition(int m, int b) { return m - 5 - b - 4 * (b / 4); }
  // The pets of the grid's kind, in list order.
  std::vector<PETDATA> listed() const;
  // Where the cells lie on screen, as distances from the top edge: the upper half is
  // [top, middle), the lower [middle, bottom].
  struct Bands {
    float top, middle, bottom;
  };
  Bands bands() const;
  // The last touch (began, moved or ended), measured from the top edge of the screen.
  eng::Vec2 getTouchFromTop() const { return touchFromTop_; }

  eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;
  eng::Size cellSizeForTable(eng::TableView* table) override;
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
  bool onTouchBegan(eng::Touch* touch) override;
  void onTouchMoved(eng::Touch* touch) override;
  void onTouchEnded(eng::Touch* touch) override;

 private:
  void describe();
  void record(eng::Touch* touch);
  void touchShopPet(const PETDATA& pet, int position);
  void touchChooserPet(const PETDATA& pet);
  void showBubble(int needPetNum);

  int kind_ = KIND_SHOP;
  int site_ = 0;
  std::vector<PETDATA> pets_;
  // Per cell: the scale of each picture (the base keeps names and positions).
  PerCell<float> pictureScales_;
  eng::Vec2 touchFromTop_;
  eng::Vec2 touchLocation_;
};
using PetViewPtr = std::shared_ptr<PetView>;
