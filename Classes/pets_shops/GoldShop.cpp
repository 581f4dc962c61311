/*
 * Sells mint for diamonds through a shared BaseShop panel. init() fills the panel but leaves it
 * below the screen until showShop() is called; a press on a row's buy button then goes to the
 * common purchase rule.
 */
#include "pets_shops/GoldShop.h"

#include "Base/MusicManager.h"
#include "pets_shops/BaseShop.h"
#include "ui/ShopTableView.h"

namespace {
constexpr int kSoundButton = 32;
}

bool GoldShop::init() {
  if (!eng::Layer::init()) return false;
  // Kept as members because buyCallBack later looks up the pressed row in these same lists.
  BaseShop::goodsLists(SHOP_MINT, amounts_, prices_);
  auto base = BaseShop::create();
  base->addTitle("w_goodBuyMint.png");
  base->addButton(SHOP_MINT);
  base->addTableView(SHOP_MINT, amounts_, prices_);
  if (ShopTableView* list = base->getTableView()) list->setBuyCallback([this](int row) { buyCallBack(row); });
  addChild(base, 0, BaseShop::kTag);
  return true;
}

void GoldShop::showShop() {
  if (BaseShop* base = getBaseShop()) base->showShop();
}

BaseShop* GoldShop::getBaseShop() const { return getChildByTag<BaseShop>(BaseShop::kTag); }

void GoldShop::buyCallBack(int row) {
  BaseShop* base = getBaseShop();
  ShopTableView* list = base ? base->getTableView() : nullptr;
  // Presses are ignored while setAllTouch(false) holds, for example after a purchase failed for
  // lack of diamonds.
  if (!list || !list->getPress()) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  BaseShop::buyForDiamonds(SHOP_MINT, row, amounts_, prices_, base);
}

// Despite the name, true switches touch on and false switches it off.
void GoldShop::setBlock(bool flag) {
  if (BaseShop* base = getBaseShop()) base->setAllTouch(flag);
}
