/*
 * Builds the heart shop around one BaseShop child and turns a press on a row into a diamond
 * purchase. init fills the amount and price lists before the table is made from them, and the same
 * lists are handed over again when a row is bought. The other methods find the child by its tag
 * and do nothing while it is absent.
 */
#include "pets_shops/TiliShop.h"

#include "Base/MusicManager.h"
#include "pets_shops/BaseShop.h"
#include "ui/ShopTableView.h"

namespace {
constexpr int kSoundButton = 32;
}

bool TiliShop::init() {
  if (!eng::Layer::init()) return false;
  BaseShop::goodsLists(SHOP_LOVEHEART, amounts_, prices_);
  auto base = BaseShop::create();
  base->addTitle("w_goodBuylovet.png");
  base->addButton(SHOP_LOVEHEART);
  base->addTableView(SHOP_LOVEHEART, amounts_, prices_);
  if (ShopTableView* list = base->getTableView()) list->setBuyCallback([this](int row) { buyCallBack(row); });
  addChild(base, 0, BaseShop::kTag);
  return true;
}

void TiliShop::showShop() {
  if (BaseShop* base = getBaseShop()) base->showShop();
}

BaseShop* TiliShop::getBaseShop() const { return getChildByTag<BaseShop>(BaseShop::kTag); }

void TiliShop::buyCallBack(int row) {
  BaseShop* base = getBaseShop();
  ShopTableView* list = base ? base->getTableView() : nullptr;
  // A press counts only while the list reports getPress; otherwise there is neither sound nor
  // purchase.
  if (!list || !list->getPress()) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  BaseShop::buyForDiamonds(SHOP_LOVEHEART, row, amounts_, prices_, base);
}

void TiliShop::setBlock(bool flag) {
  if (BaseShop* base = getBaseShop()) base->setAllTouch(flag);
}
