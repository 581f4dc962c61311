/*
 * Builds the diamond shop around a BaseShop child and carries a purchase through two separate
 * steps. A row's button hands a catalogue position to the Java side; the success report comes back
 * later as a notification, whose text is split and sent on to the server. Nothing is credited to
 * the player here.
 */
#include "pets_shops/ZuanshiShop.h"

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "pets_shops/BaseShop.h"
#include "ui/ShopTableView.h"

namespace {
constexpr int kSoundButton = 32;
}

bool ZuanshiShop::init() {
  if (!eng::Layer::init()) return false;
  BaseShop::goodsLists(SHOP_CRYTAL, amounts_, prices_);
  auto base = BaseShop::create();
  base->addTitle("w_goodBuyCrytal.png");
  base->addButton(SHOP_CRYTAL);
  base->addTableView(SHOP_CRYTAL, amounts_, prices_);
  if (ShopTableView* list = base->getTableView()) list->setBuyCallback([this](int row) { callPayment(row); });
  addChild(base, 0, BaseShop::kTag);
  // The callback holds this, so the observer must not outlive the shop; the destructor removes it
  // under the same key. A report without text is passed on as an empty string, which the field
  // check rejects.
  eng::NotificationCenter::getInstance()->addObserver(
      this, Notify::kSendHttpRechargeSucc,
      [this](const eng::NotificationPayload& p) { setHttp_recharge(p.hasText() ? p.asText() : std::string()); });
  return true;
}

ZuanshiShop::~ZuanshiShop() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

void ZuanshiShop::showShop() {
  if (BaseShop* base = getBaseShop()) base->showShop();
}

BaseShop* ZuanshiShop::getBaseShop() const { return getChildByTag<BaseShop>(BaseShop::kTag); }

void ZuanshiShop::callPayment(int row) {
  BaseShop* base = getBaseShop();
  ShopTableView* list = base ? base->getTableView() : nullptr;
  const int n = getRowCount();
  if (!list || !list->getPress() || row < 0 || row >= n) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // What it costs and what it is called is the payment service's business: it gets the goods
  // entry's place in the catalogue, from 0.
  if (!JavaBridge::call("Recharge", {std::to_string(n - row - 1)})) eng::log("diamond shop: no payment service");
}

void ZuanshiShop::setHttp_recharge(const std::string& text) {
  const std::vector<std::string> fields = GetAllStr(text, '/');
  // All three parts must be present and not empty, otherwise nothing is sent. "a/b" has two fields
  // and is only logged.
  if (fields.size() != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
    eng::log("diamond shop: payment report \"%s\" is not open id/order id/product", text.c_str());
    return;
  }
  HttpManager::getInstance()->HttpSendData(
      HTTP_RECHARGEINFO,
      HttpManager::formatQuery("openid=%s&orderid=%s&prop=%s&type=set", {fields[0], fields[1], fields[2]}));
}

void ZuanshiShop::setBlock(bool flag) {
  if (BaseShop* base = getBaseShop()) base->setAllTouch(flag);
}
