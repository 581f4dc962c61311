#pragma once
// The diamond shop: diamonds for money, paid through the Java part. A row's button only starts
// the payment there; when the Java part reports success, the order goes to the server, which
// credits it once however often it hears of it.
#include <memory>
#include <string>
#include <vector>

#include "Base/Blockable.h"
#include "eng/Layer.h"

class BaseShop;

class ZuanshiShop : public eng::Layer, public Blockable {
 public:
  static std::shared_ptr<ZuanshiShop> create() { return eng::create<ZuanshiShop>(); }
  bool init() override;
  ~ZuanshiShop() override;
  void showShop();

  // The buy button of row `row` (0 at the top): the payment of its goods position.
  void callPayment(int row);
  // "sendhttp_rechargeSucc": open id, order id and product separated by '/'.
  void setHttp_recharge(const std::string& text);
  void setBlock(bool flag) override;

  BaseShop* getBaseShop() const;
  const std::vector<int>& getAmounts() const { return amounts_; }
  const std::vector<int>& getPrices() const { return prices_; }
  int getRowCount() const { return static_cast<int>(prices_.size()); }

 private:
  std::vector<int> amounts_, prices_;
};
