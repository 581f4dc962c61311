#pragma once
// The heart shop: hearts for diamonds. The client only checks the diamond balance; the server sells,
// and its reply brings the frame prepared here and the player's new data.
#include <memory>
#include <vector>

#include "Base/Blockable.h"
#include "eng/Layer.h"

class BaseShop;

class TiliShop : public eng::Layer, public Blockable {
 public:
  static std::shared_ptr<TiliShop> create() { return eng::create<TiliShop>(); }
  bool init() override;
  void showShop();

  // The buy button of row `row` (0 at the top).
  void buyCallBack(int row);
  void setBlock(bool flag) override;

  BaseShop* getBaseShop() const;
  const std::vector<int>& getAmounts() const { return amounts_; }
  const std::vector<int>& getPrices() const { return prices_; }
  int getRowCount() const { return static_cast<int>(prices_.size()); }

 private:
  std::vector<int> amounts_, prices_;
};
