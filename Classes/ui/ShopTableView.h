#pragma once
// The goods list of a shop: rows of a fixed 580 x 120, each with one buy button (tag 222). A
// press reaches the shop as the row's index while the list takes presses at all; the shop
// switches that off while a shortage frame stands over it.
#include <functional>
#include <memory>

#include "ui/ZembaTableview.h"

class ShopTableView : public ZembaTableview {
 public:
  static constexpr float kRowWidth = 580, kRowHeight = 120;
  static constexpr int kBuyButtonTag = 222;
  // The most rows shown at once; more scroll.
  static constexpr int kRowsShown = 6;

  static std::shared_ptr<ShopTableView> create(int shopKind) {
    auto list = eng::create<ShopTableView>();
    if (list) list->shopKind_ = shopKind;
    return list;
  }

  int getShopKind() const { return shopKind_; }
  void setPress(bool press) { press_ = press; }
  bool getPress() const { return press_; }
  // Where a pressed row goes.
  void setBuyCallback(std::function<void(int row)> callback) { buy_ = std::move(callback); }

  void menuAllCallback(eng::MenuItem* button) override;
  eng::Size cellSizeForTable(eng::TableView* table) override;
  eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;

 private:
  int shopKind_ = 0;
  bool press_ = true;
  std::function<void(int)> buy_;
};
using ShopTableViewPtr = std::shared_ptr<ShopTableView>;
