// The three shops drawn by the real SDL backend off-screen and saved under screenshots/ in the
// build tree for a person to look at, with the server's own goods lists. The checks hold what
// the pictures must show: the rows inside the inner panel, each row's pieces apart from each
// other, the close button on the panel.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "pets_shops/BaseShop.h"
#include "ui/ShopTableView.h"

namespace {

class ShopsOnScreen : public ScreenshotTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(launchOffScreen("shops")); }
  eng::Scene* scene() { return eng::Director::getInstance()->getRunningScene(); }
  void toMainMenu() {
    toQuietMainMenu();
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {7, "3000"}, {8, "30"}, {9, "5"}}));
    // The reference server's lists.
    gdm()->setGoodsInfo(GOODS_DIAMOND, "6%1$60$6%2$320$30%3$720$68%4$1280$118%5$3600$328%6$7200$648");
    gdm()->setGoodsInfo(GOODS_MINT, "5%1$1000$10%2$5500$50%3$12000$100%4$26000$200%5$70000$500");
    gdm()->setGoodsInfo(GOODS_HEART, "3%1$5$10%2$12$20%3$32$50");
  }
  static eng::Rect box(const eng::Node* n) { return n->worldBoundingBox(); }
  static bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.minX() >= outer.minX() - 0.5f && inner.maxX() <= outer.maxX() + 0.5f &&
           inner.minY() >= outer.minY() - 0.5f && inner.maxY() <= outer.maxY() + 0.5f;
  }
  // The visible text of a bonus label starts after its leading spaces; it must clear the digits
  // and end before the price icon.
  void checkRows(BaseShop* base) {
    ShopTableView* list = base->getTableView();
    ASSERT_NE(list, nullptr);
    eng::TableView* table = list->getTable();
    ASSERT_NE(table, nullptr);
    const eng::Rect inner = box(base->getChildByTag(BaseShop::kTagInnerPanel));
    EXPECT_TRUE(inside(box(table), inner));
    for (int idx = 0; idx < table->numberOfCells(); ++idx) {
      table->scrollToIndex(idx);
      frame();
      eng::TableViewCell* cell = table->cellAtIndex(idx);
      ASSERT_NE(cell, nullptr);
      auto* digits = cell->getChildByTag(33)->getChildByTag<eng::LabelAtlas>(333);
      auto* bonus = cell->getChildByTag(11)->getChildByTag<eng::Label>(111);
      auto* price = cell->getChildByTag(11)->getChildByTag<eng::Label>(112);
      eng::Node* priceIcon = cell->getChildByTag(10)->getChildByTag(102);
      eng::Node* buy = cell->getChildByTag(22)->getChildByTag(222)->getChildByTag(222);
      ASSERT_TRUE(digits && bonus && price && priceIcon && buy);
      const std::string text = bonus->getString();
      if (text != " ") {
        const size_t spaces = text.find_first_not_of(' ');
        auto lead = eng::Label::create(text.substr(0, spaces), bonus->getFontName(), bonus->getFontSize());
        const float visibleStart = box(bonus).minX() + lead->getContentSize().width;
        EXPECT_GT(visibleStart, box(digits).maxX() + 6) << idx;
      }
      EXPECT_LT(box(bonus).maxX(), box(priceIcon).minX()) << idx;
      EXPECT_LT(box(priceIcon).maxX(), box(price).minX()) << idx;
      EXPECT_LT(box(price).maxX() + 6, box(buy).minX()) << idx;
      EXPECT_LT(box(buy).maxX(), inner.maxX()) << idx;
    }
    table->scrollToIndex(0);
    frame();
  }
};

}  // namespace

TEST_F(ShopsOnScreen, TheDiamondMintAndHeartShops) {
  toMainMenu();
  struct Case {
    const char* file;
    void (SceneManager::*open)();
    int tag;
  };
  for (Case c : {Case{"shop_diamonds.png", &SceneManager::showCrytalShop, TAG_CRYTALSHOP},
                 Case{"shop_mint.png", &SceneManager::showMintNumsShop, TAG_MINTSHOP},
                 Case{"shop_hearts.png", &SceneManager::showLoveHeartShop, TAG_LOVEHEARTSHOP}}) {
    SCOPED_TRACE(c.file);
    (SceneManager::sharedManager()->*c.open)();
    advance(0.6);
    eng::Node* shop = scene()->getChildByTag(c.tag);
    ASSERT_NE(shop, nullptr);
    auto* base = shop->getChildByTag<BaseShop>(BaseShop::kTag);
    ASSERT_NE(base, nullptr);
    checkRows(base);
    const eng::Rect panel = box(base->getChildByTag(BaseShop::kTagPanel));
    EXPECT_TRUE(inside(box(base->getChildByTag(BaseShop::kTagCloseMenu)->getChildByTag(BaseShop::kTagClose)), panel));
    EXPECT_TRUE(inside(box(base->getChildByTag(BaseShop::kTagTitle)), panel));
    frame();
    shot(c.file);
  }
}
#endif  // QUILLET_HAVE_SDL
