// The pet shop and its dialogs drawn by the real SDL backend off-screen and saved under
// screenshots/ in the build tree for a person to look at: the shop with open, taken and locked
// sites, the information dialog in each of its states, the two choosers, the site opening and
// the purchase overlay. The checks hold what the pictures must show: every button on screen
// and inside its panel, none over another.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "PetShopTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Menu.h"
#include "pets_shops/PetTK_CP.h"
#include "pets_shops/PetTK_PC.h"
#include "pets_shops/PetTK_PInfo.h"
#include "pets_shops/PetTK_PK.h"
#include "ui/STBButton.h"

namespace {

using namespace pettest;

class PetShopOnScreen : public ScreenshotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("pets"));
    toQuietMainMenu();
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {7, "3000"}, {8, "30"}}));
    std::vector<Pet> pets = plainPets(15);
    const char* names[] = {"粉团喵", "魔方喵", "分享喵", "学霸喵", "猎手喵", "橘子喵", "薄荷喵", "冲分喵",
                           "钱袋喵", "狂暴喵", "利爪喵", "时钟喵", "盾牌喵", "队长喵", "火箭喵"};
    for (size_t i = 0; i < pets.size(); ++i) {
      pets[i].name = a2u(names[i]);  // the server sends UTF-8
      pets[i].need = std::to_string(i / 2);
      pets[i].skill = static_cast<int>(i) + 1;
    }
    pets[0].owned = 1, pets[0].site = 1, pets[0].level = 9, pets[0].price = 4000;
    pets[1].owned = 1, pets[1].level = 3, pets[1].price = 1500;
    pets[2].owned = 1, pets[2].level = 10, pets[2].price = 0;
    pets[3].priceType = 1, pets[3].price = 60;
    catalogue(pets, 2);
    SceneManager::sharedManager()->showPetBox();
    advance(0.6);
  }
  eng::Scene* scene() { return eng::Director::getInstance()->getRunningScene(); }
  PetShop* shop() { return shopIn(scene()); }
  static bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.minX() >= outer.minX() - 0.5f && inner.maxX() <= outer.maxX() + 0.5f &&
           inner.minY() >= outer.minY() - 0.5f && inner.maxY() <= outer.maxY() + 0.5f;
  }
  // Every button of the menu on screen and clear of the others.
  void expectButtonsLaidOut(eng::Menu* menu, const std::string& what) {
    ASSERT_NE(menu, nullptr) << what;
    const eng::Rect screen(0, 0, 720, 1280);
    const auto& items = menu->getChildren();
    for (size_t a = 0; a < items.size(); ++a) {
      const eng::Rect ra = items[a]->worldBoundingBox();
      EXPECT_TRUE(inside(ra, screen)) << what << " " << items[a]->getTag();
      for (size_t b = a + 1; b < items.size(); ++b) {
        EXPECT_FALSE(ra.intersectsRect(items[b]->worldBoundingBox()))
            << what << " " << items[a]->getTag() << " " << items[b]->getTag();
      }
    }
  }
  PetTK_PInfo* openInfo(int position) {
    auto dialog = PetTK_PInfo::create();
    dialog->setNum(position);
    shop()->addChild(dialog, 2);
    return dialog.get();
  }
};

}  // namespace

TEST_F(PetShopOnScreen, ShopWithATakenAnOpenAndLockedSites) {
  ASSERT_NE(shop(), nullptr);
  advance(2);
  shot("PetShop.png");
  expectButtonsLaidOut(shop()->getSiteMenu(), "sites");
  EXPECT_NE(shop()->getSiteButton(3), nullptr);
  EXPECT_EQ(shop()->getSiteButton(4), nullptr);
}

TEST_F(PetShopOnScreen, InformationDialogInEachState) {
  const std::pair<int, const char*> states[] = {{5, "PetTK_PInfo-buy.png"},
                                                {4, "PetTK_PInfo-buy-diamonds.png"},
                                                {2, "PetTK_PInfo-deploy.png"},
                                                {1, "PetTK_PInfo-upgrade.png"},
                                                {3, "PetTK_PInfo-top.png"}};
  for (auto [position, name] : states) {
    PetTK_PInfo* dialog = openInfo(position);
    advance(0.3);
    shot(name);
    expectButtonsLaidOut(dialog->getButtons(), name);
    const eng::Rect skill = dialog->getSkillLabel()->worldBoundingBox();
    // The panel, with the shop slid in 40 up.
    EXPECT_TRUE(inside(skill, eng::Rect(96, 352, 528, 656))) << name;
    dialog->removeFromParent();
  }
}

TEST_F(PetShopOnScreen, ChoosersSiteOpeningAndPurchase) {
  auto cp = PetTK_CP::create();
  cp->setPetNum(2);
  shop()->addChild(cp, 2);
  advance(0.3);
  shot("PetTK_CP.png");
  expectButtonsLaidOut(cp->getMenu(), "site chooser");
  cp->removeFromParent();

  auto pc = PetTK_PC::create();
  pc->setNum(2);
  shop()->addChild(pc, 2);
  advance(0.3);
  shot("PetTK_PC.png");
  pc->removeFromParent();

  auto pk = PetTK_PK::create();
  pk->setNum(2);
  shop()->addChild(pk, 2);
  advance(0.3);
  shot("PetTK_PK.png");
  expectButtonsLaidOut(pk->getChildByTag<eng::Menu>(PetTK_PK::kTagMenu), "site opening");
  pk->removeFromParent();

  PetTK_PInfo* dialog = openInfo(5);
  dialog->addBuyTK(5);
  advance(0.5);
  shot("PetTK_PInfo-bought.png");
  EXPECT_NE(shop()->getChildByTag(PetTK_PInfo::kTagBuyOverlay), nullptr);
}
#endif
