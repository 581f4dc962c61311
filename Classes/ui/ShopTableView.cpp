/*
 * Finds the row of a pressed buy button by climbing from the button to its table cell, and gives
 * all rows one fixed size.
 */
#include "ui/ShopTableView.h"

#include "eng/TableViewCell.h"

void ShopTableView::menuAllCallback(eng::MenuItem* button) {
  if (!press_ || !button || !buy_) return;
  // button, its menu, the button group, the cell
  eng::Node* menu = button->getParent();
  eng::Node* group = menu ? menu->getParent() : nullptr;
  // The cast yields null for an ancestor that is no cell, and the press is then dropped.
  auto* cell = dynamic_cast<eng::TableViewCell*>(group ? group->getParent() : nullptr);
  if (!cell || cell->getIdx() < 0) return;
  buy_(cell->getIdx());
}

eng::Size ShopTableView::cellSizeForTable(eng::TableView*) { return {kRowWidth, kRowHeight}; }

eng::Size ShopTableView::tableCellSizeForIndex(eng::TableView*, int) { return {kRowWidth, kRowHeight}; }
