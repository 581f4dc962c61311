#pragma once
// What the three shops have in common: the dimmed screen, the two panels, the title, the close
// button and the goods list, which slide up from below the screen together. The shops build it
// from their goods lists and decide what a row's buy button does; the rules every shop shares
// (the rows' texts, the goods ids, the purchase for diamonds, the close) live here once.
#include <memory>
#include <string>
#include <vector>

#include "eng/Layer.h"

class ShopTableView;
class STBButton;

// The shops, numbered as the catalogue numbers its goods lists.
enum SHOPSTATE { SHOP_CRYTAL = 0, SHOP_MINT = 1, SHOP_LOVEHEART = 2 };

class BaseShop : public eng::Layer {
 public:
  // Its tag inside its shop, and its children's tags.
  static constexpr int kTag = 10;
  static constexpr int kTagDim = 1;
  static constexpr int kTagPanel = 2;
  static constexpr int kTagInnerPanel = 3;
  static constexpr int kTagTitle = 4;
  static constexpr int kTagCloseMenu = 188;
  static constexpr int kTagClose = 100;
  static constexpr int kTagList = 199;
  static constexpr float kPanelWidth = 679, kPanelHeight = 1025;
  static constexpr float kInnerWidth = 644, kInnerHeight = 750;
  static constexpr float kSlideSpeed = 4500;
  // Where it waits before it slides up: this far below the visible bottom.
  static constexpr float kBelowScreen = 1000;
  static constexpr float kShownHeightShare = 0.026f;

  static std::shared_ptr<BaseShop> create() { return eng::create<BaseShop>(); }
  bool init() override;

  void addTitle(const std::string& picture);
  void addButton(int shopKind);
  void addTableView(int shopKind, const std::vector<int>& amounts, const std::vector<int>& prices);
  // The list's presses and scrolling and the close button, all on or all off.
  void setAllTouch(bool flag);
  // From below the screen up to where it stands.
  void showShop();
  float getShownY() const;

  ShopTableView* getTableView() const;

  // --- the rules of every shop ---------------------------------------------------------------
  // A shop's goods list, the catalogue's last entry first.
  static void goodsLists(int shopKind, std::vector<int>& amounts, std::vector<int>& prices);
  // What a row's price buys without the bonus.
  static int baseAmount(int shopKind, int price);
  // The text after a row's base amount: the bonus, pushed past the digits by spaces, or a single
  // space when there is none (game encoding).
  static std::string bonusText(int base, int amount);
  // The goods id a row of the mint or heart shop buys: its entry's place in the list from 1,
  // plus 100 for hearts.
  static int goodsIdOf(int shopKind, int row, int rows);
  // Sends the purchase of a row for diamonds, or, when the player has too few, switches the
  // list off and opens the not-enough-diamonds frame. True when the request went.
  static bool buyForDiamonds(int shopKind, int row, const std::vector<int>& amounts, const std::vector<int>& prices,
                             BaseShop* base);
  // Every shop goes; the screens below get their touch back. The diamond shop also lets a
  // last chance held for the purchase run on.
  static void closeShops(int shopKind);

 private:
  void closeCallBack(STBButton* button);

  int shopKind_ = SHOP_CRYTAL;
  eng::Vec2 centre_;  // the panels' centre in the shop's own space
};
using BaseShopPtr = std::shared_ptr<BaseShop>;
