// The pet shop and its dialogs as a player meets them, on a catalogue of the case: the grid's
// pages, where a finger picks a pet, the dialog's buttons in each state of a pet, the rules that
// keep a request from going out, the replies that redraw, and screens closed before their reply.
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "PetShopTestSupport.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "net/HttpManager.h"
#include "pets_shops/PetTK_CP.h"
#include "pets_shops/PetTK_PC.h"
#include "pets_shops/PetTK_PInfo.h"
#include "pets_shops/PetTK_PK.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

using namespace pettest;
using readytest::queryValue;

// Remembers every request and answers none, like a server that has not replied yet.
class SilentTransport : public eng::HttpTransport {
 public:
  // The callback is dropped, so a request stays open until a case feeds a reply or removes the
  // waiting indicator itself. The lock allows a caller on another thread while the test reads the
  // list.
  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)>) override {
    std::lock_guard<std::mutex> lock(mutex_);
    urls_.push_back(request.url);
  }
  void shutdown() override {}
  std::vector<std::string> urls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return urls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
};

// The cell and half that show list position p of m pets.
std::pair<int, bool> placeOf(int m, int p) {
  // Tries the cells in turn, asking both halves what they show. Empty halves show negative
  // positions and so never match a p of 0 or more. With 10 pets, position 0 is found in the upper
  // half of cell 5.
  for (int b = 0; b < PetView::cellCountFor(m); ++b) {
    if (PetView::upperPosition(m, b) == p) return {b, true};
    if (PetView::lowerPosition(m, b) == p) return {b, false};
  }
  return {-1, false};
}

// Runs the main menu, ready board and shop in a harness whose transport stays silent. What the
// server would say is passed in through reply(), so a case decides when, or whether, an answer
// arrives.
class PetShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    gotoMainMenu(*app);
    // Past the main menu's first second, whose announcement is not what these cases are about.
    app->advance(1.2);
    app->scene()->removeChildByTag(TAG_ANNOUNCEMENT);
    app->scene()->removeChildByTag(TAG_DAILYSIGN);
    // The popups were taken off the scene directly instead of being closed, so the main layer is
    // told here to take touches again.
    eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
    // Nothing answers: the cases look at what was asked, or feed the replies themselves.
    transport = installTransport<SilentTransport>();
    player(3000, 30);
  }
  void TearDown() override { app.reset(); }

  // Replaces the user record: field 0 is the uid that requests carry, 7 the mints and 8 the
  // crystals. It can be called with a dialog open to change what the player can afford.
  void player(int mints, int crystals) {
    UserManager::shareManager()->freshUserData(
        userInfo({{0, "7"}, {1, "cat"}, {7, std::to_string(mints)}, {8, std::to_string(crystals)}}));
  }
  // The way a player comes: the ready board's pet button.
  PetShop* open() {
    // The board is opened only when it is not there yet, so a case can close the shop and call
    // open() again.
    if (!readytest::boardIn(*app)) readytest::openBoard(*app);
    ReadyBoard* board = readytest::boardIn(*app);
    if (!board || !app->tap(board->getButton(ReadyBoard::kTagPetShop))) return nullptr;
    app->advance(0.5);
    return shopIn(app->scene());
  }
  // The position counts from 0 in the grid's own list, which in the pet chooser can hold fewer
  // pets than the catalogue. petPoint scrolls to the cell and gives the point to touch, and a
  // frame runs before the finger comes down.
  void tapPet(PetView* grid, int position) {
    const auto [cell, upper] = placeOf(static_cast<int>(grid->listed().size()), position);
    ASSERT_GE(cell, 0) << position;
    const eng::Vec2 at = petPoint(grid, cell, upper);
    app->frame();
    app->tapPoint(at);
  }
  PetTK_PInfo* info() { return childOf<PetTK_PInfo>(shopIn(app->scene())); }
  // The path is matched anywhere in the address. Buying, upgrading and opening a site all go to
  // buyPetInfo.php and are told apart by the type in the query: 1, 2 and 3.
  std::vector<std::string> sentTo(const std::string& path) {
    std::vector<std::string> out;
    for (auto& u : transport->urls())
      if (u.find(path) != std::string::npos) out.push_back(u);
    return out;
  }
  Frame* frame() { return dynamic_cast<Frame*>(app->scene()->getChildByTag(TAG_FRAME)); }
  // A reply of the server, as the reply handler receives it.
  void reply(const std::string& address, const std::string& body) {
    // Goes past the transport straight to the handler. The frame after it lets changes that wait
    // for the next frame take effect before the case looks.
    HttpManager::getInstance()->handleReply("http://host" + address, body);
    app->frame();
  }

  std::unique_ptr<AppHarness> app;
  SilentTransport* transport = nullptr;
};

// A page is four cells of two pets, filled from the end of the list, so the last position comes
// first and a lower half shows the position 4 below its upper one. There are four cells for every
// started page: 10 pets need two pages, 8 cells, and 17 need three, 12 cells. An empty list still
// gets one cell. A negative position means the half is empty.
TEST(PetGridPages, EveryPetOnceInPageOrder) {
  struct Case {
    int m, cells;
    std::vector<int> firstUpper, firstLower;  // positions of cells 0..3
  };
  const Case cases[] = {
      {0, 1, {-1}, {-5}},
      {1, 4, {0, -1, -2, -3}, {-4, -5, -6, -7}},
      {10, 8, {9, 8, 7, 6}, {5, 4, 3, 2}},
      {16, 8, {15, 14, 13, 12}, {11, 10, 9, 8}},
      {17, 12, {16, 15, 14, 13}, {12, 11, 10, 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PetView::cellCountFor(c.m), c.cells) << c.m;
    for (int b = 0; b < static_cast<int>(c.firstUpper.size()); ++b) {
      EXPECT_EQ(PetView::upperPosition(c.m, b), c.firstUpper[b]) << c.m << " cell " << b;
      EXPECT_EQ(PetView::lowerPosition(c.m, b), c.firstLower[b]) << c.m << " cell " << b;
    }
    // No gaps, no overlaps: every position in exactly one half.
    std::multiset<int> shown;
    // A multiset keeps repeats, so a position shown twice would count as 2. A total of m and a
    // count of 1 for each of 0 to m - 1 together leave no room for a gap or an extra.
    for (int b = 0; b < c.cells; ++b)
      for (int p : {PetView::upperPosition(c.m, b), PetView::lowerPosition(c.m, b)})
        if (p >= 0) shown.insert(p);
    EXPECT_EQ(shown.size(), static_cast<size_t>(c.m)) << c.m;
    for (int p = 0; p < c.m; ++p) EXPECT_EQ(shown.count(p), 1u) << c.m << " position " << p;
  }
  // The second page of 16 shows 7 to 0; of 10, only 1 and 0 in its first two upper halves.
  EXPECT_EQ(PetView::upperPosition(16, 4), 7);
  // The second page starts at 7; minus 3 for the fourth column and 4 for the lower half gives 0,
  // the last pet shown.
  EXPECT_EQ(PetView::lowerPosition(16, 7), 0);
  EXPECT_EQ(PetView::upperPosition(10, 5), 0);
  EXPECT_LT(PetView::upperPosition(10, 6), 0);
  EXPECT_LT(PetView::lowerPosition(10, 4), 0);
}

TEST_F(PetShopTest, GridShowsTheCatalogueAndFingersFindThePet) {
  std::vector<Pet> pets = plainPets(10);
  pets[9].owned = 1, pets[9].site = 1;
  catalogue(pets, 1);
  PetShop* shop = open();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getPositionY(), PetShop::kShownY);
  PetView* grid = shop->getGrid();
  eng::TableView* table = grid->getTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->numberOfCells(), 8);
  // The bands where a finger picks the upper or the lower pet, measured from the top.
  const PetView::Bands b = grid->bands();
  EXPECT_FLOAT_EQ(b.top, 630);
  EXPECT_FLOAT_EQ(b.middle, 840);
  EXPECT_FLOAT_EQ(b.bottom, 1050);
  // Cell 0's upper pet is the last one, owned and on a site: its own picture and the badge.
  eng::Node* pictures = table->cellAtIndex(0)->getChildByTag(ZembaTableview::kPictureGroupTag);
  // The names are collected first because the order of the sprites in the group does not matter.
  // An owned pet is drawn as h_pet_ and its id; one not owned has an h before the id, as in
  // h_pet_h6.png for position 5.
  std::vector<std::string> frames;
  for (const auto& c : pictures->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get())) frames.push_back(s->getPictureName());
  EXPECT_NE(std::find(frames.begin(), frames.end(), "h_pet_10.png"), frames.end());
  EXPECT_NE(std::find(frames.begin(), frames.end(), "h_pet_chuzhan.png"), frames.end());
  EXPECT_NE(std::find(frames.begin(), frames.end(), "h_pet_h6.png"), frames.end());  // lower: position 5

  // A finger on position 0 (second page, cell 5's upper half) opens pet 1's dialog.
  tapPet(grid, 0);
  ASSERT_NE(info(), nullptr);
  EXPECT_EQ(info()->getNum(), 1);
  EXPECT_EQ(countPosts(*app, Notify::kPetLayerShielded, 0), 1u);
  EXPECT_FALSE(shop->isTouchOn());
  EXPECT_FALSE(table->isTouchEnabled());
}

TEST_F(PetShopTest, EmptyAndOneBeyondTwoPagesFitTheGrid) {
  for (int m : {0, 17}) {
    catalogue(plainPets(m), 1);
    PetShop* shop = open();
    ASSERT_NE(shop, nullptr) << m;
    EXPECT_EQ(shop->getGrid()->getTable()->numberOfCells(), PetView::cellCountFor(m)) << m;
    shop->closeShop();
    app->frame();
  }
}

TEST_F(PetShopTest, RecycledCellsShowTheirNewPetsInTheirOwnPlaces) {
  // Every cell has one locked pet, upper in some cells and lower in others: recycled cells carry
  // as many pictures, in other places.
  std::vector<Pet> pets = plainPets(40);
  // Pages 1 and 2 lock their lower row, pages 3 and 4 their upper one.
  auto locked = [](int p) { return (p / 4) % 4 == 0 || (p / 4) % 4 == 3; };
  // None of the 40 pets is owned, so a need of 9 locks a pet. The locked ones alternate between
  // the rows: cells 0 to 3 hold positions 35 to 32 below, where p / 4 is 8 and 8 % 4 is 0, and
  // cells 4 to 7 hold 31 to 28 above, where 7 % 4 is 3.
  for (int i = 0; i < 40; ++i)
    if (locked(i)) pets[static_cast<size_t>(i)].need = "9";
  catalogue(pets, 1);
  PetView* grid = open()->getGrid();
  eng::TableView* table = grid->getTable();
  table->scrollToIndex(13);
  app->frame();
  ASSERT_GT(table->freeCellCount() + table->liveCellCount(), 0u);
  int checked = 0;
  // Upper positions 15 to 12 are locked here and lower positions 11 to 8 are not. Cells the table
  // does not hold at the moment are skipped.
  for (int b = 12; b <= 15; ++b) {
    eng::TableViewCell* cell = table->cellAtIndex(b);
    if (!cell) continue;
    const int up = PetView::upperPosition(40, b);
    auto* name = cell->getChildByTag(ZembaTableview::kLabelGroupTag)->getChildByTag<eng::Label>(111);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "p" + std::to_string(up + 1)) << b;
    // The lock stands in the corner of the pet it belongs to, whichever cell was recycled.
    eng::Node* pictures = cell->getChildByTag(ZembaTableview::kPictureGroupTag);
    for (const auto& c : pictures->getChildren()) {
      auto* s = dynamic_cast<eng::Sprite*>(c.get());
      if (!s || s->getPictureName() != "x_lockIcon.png") continue;
      // y grows upwards, so the upper half starts at half the cell's height. Taking that off gives
      // the height within the pet's own place, where the lock must be on the right and in the
      // lower half.
      const bool upperHalf = s->getPositionY() >= PetView::kCellHeight / 2;
      const int position = upperHalf ? up : PetView::lowerPosition(40, b);
      EXPECT_TRUE(locked(position)) << b;
      const float half = PetView::kCellHeight / 2, inHalf = s->getPositionY() - (upperHalf ? half : 0);
      EXPECT_GT(s->getPositionX(), PetView::kCellWidth / 2) << b;
      EXPECT_LT(inHalf, half / 2) << b;
    }
    ++checked;
  }
  // Without this the case would pass even if all four cells had been skipped.
  EXPECT_GT(checked, 0);
}

TEST_F(PetShopTest, LockedPetShowsTheBubbleInsteadOfTheDialog) {
  std::vector<Pet> pets = plainPets(4);
  // Three owned pets against a need of 4 keep the last one locked. It is at position 3, the upper
  // half of cell 0.
  for (int i = 0; i < 3; ++i) pets[i].owned = 1;
  pets[3].need = "4";
  catalogue(pets, 1);
  PetShop* shop = open();
  tapPet(shop->getGrid(), 3);
  EXPECT_EQ(info(), nullptr);
  eng::Node* bubble = shop->getChildByTag(PetView::kTagBubble);
  ASSERT_NE(bubble, nullptr);
  auto* text = childOf<eng::Label>(bubble);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), a2u("拥有4只喵宠才能购买"));
  app->advance(2.1);
  EXPECT_EQ(shop->getChildByTag(PetView::kTagBubble), nullptr);
}

TEST_F(PetShopTest, SiteButtonsFollowTheOpenSites) {
  struct Case {
    int open;
    std::vector<std::string> frames;  // site 1..4, "" = no button
  };
  // With n sites open, sites 1 to n have the deploy button, site n + 1 has the one that opens it,
  // and those beyond have none. With all 4 open there is no site left to open.
  const Case cases[] = {
      {1, {"h_menu_pet.png", "h_pet_break.png", "", ""}},
      {3, {"h_menu_pet.png", "h_menu_pet.png", "h_menu_pet.png", "h_pet_break.png"}},
      {4, {"h_menu_pet.png", "h_menu_pet.png", "h_menu_pet.png", "h_menu_pet.png"}},
  };
  for (const Case& c : cases) {
    catalogue(plainPets(2), c.open);
    PetShop* shop = open();
    for (int k = 1; k <= 4; ++k) {
      STBButton* b = shop->getSiteButton(k);
      EXPECT_EQ(b ? b->getOnFrame() : "", c.frames[k - 1]) << c.open << " site " << k;
    }
    shop->closeShop();
    app->frame();
  }
}

TEST_F(PetShopTest, DialogButtonsFollowThePetsState) {
  struct Case {
    Pet pet;
    std::vector<int> buttons;
    std::string buyFrame;
    bool price;
  };
  auto pet = [](int owned, int site, int level, int priceType) {
    Pet p;
    p.id = 1, p.owned = owned, p.site = site, p.level = level, p.priceType = priceType;
    return p;
  };
  // Price type 2 is mints and 1 diamonds, which picks the picture of the buy button. An owned pet
  // can be deployed while its site is 0 and upgraded below level 10, the default maximum here.
  // When neither is possible a single close button remains.
  const Case cases[] = {
      {pet(0, 0, 1, 2), {PetTK_PInfo::kTagBuy}, "h_bohe_buy.png", true},
      {pet(0, 0, 1, 1), {PetTK_PInfo::kTagBuy}, "h_zuanshi_buy.png", true},
      {pet(1, 0, 3, 2), {PetTK_PInfo::kTagDeploy, PetTK_PInfo::kTagUpgrade}, "", true},
      {pet(1, 1, 9, 2), {PetTK_PInfo::kTagUpgrade}, "", true},
      {pet(1, 0, 10, 2), {PetTK_PInfo::kTagDeploy}, "", false},
      {pet(1, 1, 10, 2), {PetTK_PInfo::kTagClose}, "", false},
  };
  for (const Case& c : cases) {
    catalogue({c.pet}, 1);
    auto dialog = PetTK_PInfo::create();
    dialog->setNum(1);
    std::vector<int> tags;
    for (const auto& item : dialog->getButtons()->getChildren()) tags.push_back(item->getTag());
    const std::string what = "owned " + std::to_string(c.pet.owned) + " site " + std::to_string(c.pet.site) +
                             " level " + std::to_string(c.pet.level);
    EXPECT_EQ(tags, c.buttons) << what;
    if (!c.buyFrame.empty()) {
      EXPECT_EQ(dialog->getButton(PetTK_PInfo::kTagBuy)->getOnFrame(), c.buyFrame) << what;
    }
    EXPECT_EQ(dialog->getPriceLabel() != nullptr, c.price) << what;
  }
}

TEST_F(PetShopTest, BuyNeedsTheFullPriceAndSendsOnce) {
  Pet p;
  p.id = 1, p.priceType = 2, p.price = 3000;
  catalogue({p}, 1);
  PetShop* shop = open();
  // One mint short of the price of 3000. The balance is changed after the shop is open, so the
  // check has to use the current one.
  player(2999, 30);
  tapPet(shop->getGrid(), 0);
  ASSERT_NE(info(), nullptr);
  ASSERT_TRUE(app->tap(info()->getButton(PetTK_PInfo::kTagBuy)));
  app->frame();
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_NOMINT);
  EXPECT_FALSE(info()->isTouchOn());
  EXPECT_TRUE(sentTo("/logic/buyPetInfo.php").empty());
  // The frame's Cancel gives the dialog back.
  eng::Node* buttons = frame()->getChildByTag(Frame::kMenuTag);
  ASSERT_TRUE(app->tap(buttons ? buttons->getChildByTag(Frame::kCancelTag) : nullptr));
  app->frame();
  EXPECT_TRUE(info()->isTouchOn());

  player(3000, 30);
  ASSERT_TRUE(app->tap(info()->getButton(PetTK_PInfo::kTagBuy)));
  // A second tap while the waiting indicator is up reaches nothing.
  ASSERT_NE(app->scene()->getChildByTag(TAG_WAITING), nullptr);
  app->tap(info()->getButton(PetTK_PInfo::kTagBuy));
  app->frame();
  const auto sent = sentTo("/logic/buyPetInfo.php");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(queryValue(sent[0], "uid"), "7");
  EXPECT_EQ(queryValue(sent[0], "petId"), "1");
  EXPECT_EQ(queryValue(sent[0], "type"), "1");
  // The manager keeps only a weak pointer to the dialog, through which a reply can reach it while
  // it is still open.
  EXPECT_EQ(PetManager::shareManager()->petInfoDialog.lock().get(), info());
}

TEST_F(PetShopTest, BuyReplyShowsTheOverlayAndOwnsThePet) {
  Pet p;
  p.id = 1;
  catalogue({p}, 1);
  PetShop* shop = open();
  tapPet(shop->getGrid(), 0);
  PetTK_PInfo* dialog = info();
  ASSERT_NE(dialog, nullptr);
  // Buying would leave the dialog and the pending number with the manager; here they are set by
  // hand because no request is sent in this case.
  PetManager::shareManager()->petInfoDialog = std::static_pointer_cast<PetTK_PInfo>(dialog->sharedFromThis());
  PetManager::shareManager()->pendingNum = 1;
  p.owned = 1;
  // After result=1 comes the request type, 1 for a purchase, then the new balance as crystals and
  // mints, 30 and 0, and then the whole catalogue. The pet is marked as owned before the text is
  // built, so the reply carries it.
  reply("/logic/buyPetInfo.php", "head=12?result=1?1?30%0%" + format1({p}, 1));
  EXPECT_EQ(info(), nullptr);
  eng::Node* overlay = shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(UserManager::shareManager()->getTotalMints(), 0);
  const auto played = app->audio("playEffect");
  EXPECT_NE(std::find(played.begin(), played.end(), MusicManager::effectFile(44)), played.end());
  // The grid already shows the pet as owned.
  eng::Node* pictures = shop->getGrid()->getTable()->cellAtIndex(0)->getChildByTag(ZembaTableview::kPictureGroupTag);
  bool ownedPicture = false;
  for (const auto& c : pictures->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get())) ownedPicture |= s->getPictureName() == "h_pet_1.png";
  EXPECT_TRUE(ownedPicture);
  eng::Node* ok = nullptr;
  for (const auto& c : overlay->getChildren())
    if (auto* m = dynamic_cast<eng::Menu*>(c.get())) ok = m->getChildByTag(PetTK_PInfo::kTagBuyOverlayOk);
  ASSERT_TRUE(app->tap(ok));
  app->frame();
  EXPECT_EQ(shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay), nullptr);
  EXPECT_TRUE(shop->isTouchOn());
}

TEST_F(PetShopTest, UpgradeToTheTopLevelTurnsIntoTheOkButton) {
  Pet p;
  // One level below the maximum of 10, so a single upgrade reaches the top. The 800 it costs turn
  // 3000 mints into the 2200 of the reply.
  p.id = 1, p.owned = 1, p.site = 1, p.level = 9, p.attack = 500, p.price = 800;
  catalogue({p}, 1);
  PetShop* shop = open();
  tapPet(shop->getGrid(), 0);
  PetTK_PInfo* dialog = info();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(app->tap(dialog->getButton(PetTK_PInfo::kTagUpgrade)));
  const auto sent = sentTo("/logic/buyPetInfo.php");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(queryValue(sent[0], "type"), "2");
  p.level = 10, p.attack = 600, p.price = 0, p.value = "45";
  reply("/logic/buyPetInfo.php", "head=12?result=1?2?30%2200%" + format1({p}, 1));
  ASSERT_EQ(info(), dialog);
  EXPECT_EQ(dialog->getLevelLabel()->getString(), "10");
  EXPECT_EQ(dialog->getAttackLabel()->getString(), "600");
  EXPECT_EQ(dialog->getButton(PetTK_PInfo::kTagUpgrade), nullptr);
  EXPECT_EQ(dialog->getPriceLabel(), nullptr);
  ASSERT_NE(dialog->getButton(PetTK_PInfo::kTagClose), nullptr);
  EXPECT_NE(dialog->getContent()->getChildByTag(PetTK_PInfo::kTagLevelUpFx), nullptr);
  app->advance(0.7);
  EXPECT_EQ(dialog->getContent()->getChildByTag(PetTK_PInfo::kTagLevelUpFx), nullptr);
  ASSERT_TRUE(app->tap(dialog->getButton(PetTK_PInfo::kTagClose)));
  EXPECT_EQ(info(), nullptr);
  EXPECT_TRUE(shop->isTouchOn());
}

TEST_F(PetShopTest, RefusedReplyChangesNothingShown) {
  Pet p;
  p.id = 1, p.owned = 1, p.level = 3, p.attack = 340, p.price = 800;
  catalogue({p}, 1);
  PetShop* shop = open();
  tapPet(shop->getGrid(), 0);
  PetTK_PInfo* dialog = info();
  ASSERT_TRUE(app->tap(dialog->getButton(PetTK_PInfo::kTagUpgrade)));
  // result=0 carries an error text and no catalogue. Level 3 in both the dialog and the manager
  // shows that nothing was counted up before the server agreed.
  reply("/logic/buyPetInfo.php", "head=12?result=0?error=not enough mint");
  ASSERT_EQ(info(), dialog);
  EXPECT_EQ(dialog->getLevelLabel()->getString(), "3");
  EXPECT_EQ(PetManager::shareManager()->getAllPetInfo()[0].level, 3);
  EXPECT_NE(dialog->getButton(PetTK_PInfo::kTagUpgrade), nullptr);
}

TEST_F(PetShopTest, SiteChooserNamesThePetItReplaces) {
  auto owned = [](int id, int site) {
    Pet p;
    p.id = id, p.owned = 1, p.site = site;
    return p;
  };
  struct Case {
    std::vector<Pet> pets;
    int open, pet, site;
    bool sent;
    std::string change;
  };
  // Pet 7 is on site 1, so sending pet 4 there names 7 as the pet to change; site 2 is free and
  // the change stays empty.
  const Case cases[] = {
      {{owned(4, 0), owned(7, 1)}, 3, 4, 1, true, "7"},
      {{owned(4, 0), owned(7, 1)}, 3, 4, 2, true, ""},
      // Every open site taken: a pet already on a site stays where it is.
      {{owned(1, 1), owned(2, 2), owned(3, 3), owned(4, 4)}, 4, 2, 3, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<Pet> all = plainPets(8);
    for (const Pet& p : c.pets) all[static_cast<size_t>(p.id - 1)] = p;
    catalogue(all, c.open);
    PetShop* shop = open();
    ASSERT_NE(shop, nullptr);
    auto chooser = PetTK_CP::create();
    chooser->setPetNum(c.pet);
    shop->addChild(chooser, 2);
    app->frame();
    // The transport keeps the requests of the earlier rounds, so only the increase tells whether
    // this tap sent one.
    const size_t before = sentTo("/logic/petJoin.php").size();
    ASSERT_TRUE(app->tap(chooser->getSiteButton(c.site))) << c.site;
    app->frame();
    const auto sent = sentTo("/logic/petJoin.php");
    ASSERT_EQ(sent.size(), before + (c.sent ? 1 : 0)) << c.pet << " to " << c.site;
    if (c.sent) {
      EXPECT_EQ(queryValue(sent.back(), "petId"), std::to_string(c.pet));
      EXPECT_EQ(queryValue(sent.back(), "site"), std::to_string(c.site));
      EXPECT_NE(sent.back().find("changePetId=" + c.change), std::string::npos) << sent.back();
      EXPECT_EQ(childOf<PetTK_CP>(shop), nullptr);
      EXPECT_EQ(PetManager::shareManager()->pendingNum, c.site);
    } else {
      EXPECT_NE(childOf<PetTK_CP>(shop), nullptr);
    }
    // No reply comes, so the indicator is taken away and the shop's touch given back by hand
    // before the next round.
    app->scene()->removeChildByTag(TAG_WAITING);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kPetLayerShielded, 1);
    shop->closeShop();
    app->frame();
  }
}

TEST_F(PetShopTest, PetChooserSendsToItsSiteOrShowsTheEmptyCell) {
  Pet three, five;
  three.id = 3, three.owned = 1, three.site = 1;
  five.id = 5, five.owned = 1;
  std::vector<Pet> all = plainPets(6);
  // Of the six pets only 3 and 5 are owned, and 3 is already on a site. The chooser therefore
  // lists pet 5 alone, at position 0, though it is at 4 in the catalogue.
  all[2] = three, all[4] = five;
  catalogue(all, 2);
  PetShop* shop = open();
  // Site 2 is free and leaves changePetId empty, while site 1 holds pet 3, which is named. No
  // reply changes the catalogue between the rounds.
  for (int site : {2, 1}) {
    ASSERT_TRUE(app->tap(shop->getSiteButton(site)));
    auto* chooser = childOf<PetTK_PC>(shop);
    ASSERT_NE(chooser, nullptr);
    const PetView::Bands b = chooser->getGrid()->bands();
    EXPECT_FLOAT_EQ(b.top, 445);
    EXPECT_FLOAT_EQ(b.bottom, 865);
    tapPet(chooser->getGrid(), 0);
    const auto sent = sentTo("/logic/petJoin.php");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(queryValue(sent.back(), "petId"), "5");
    EXPECT_EQ(queryValue(sent.back(), "site"), std::to_string(site));
    EXPECT_EQ(queryValue(sent.back(), "changePetId"), site == 1 ? "3" : "");
    EXPECT_EQ(childOf<PetTK_PC>(shop), nullptr);
    app->scene()->removeChildByTag(TAG_WAITING);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kPetLayerShielded, 1);
  }
  // No owned pet off the sites: one cell saying so.
  five.site = 2;
  all[4] = five;
  catalogue(all, 2);
  ASSERT_TRUE(app->tap(shop->getSiteButton(1)));
  PetView* grid = childOf<PetTK_PC>(shop)->getGrid();
  ASSERT_EQ(grid->getTable()->numberOfCells(), 1);
  eng::Node* texts = grid->getTable()->cellAtIndex(0)->getChildByTag(ZembaTableview::kLabelGroupTag);
  EXPECT_EQ(texts->getChildByTag<eng::Label>(ZembaTableview::kFirstLabelTag)->getString(), a2u("暂无新喵宠"));
}

TEST_F(PetShopTest, OpeningASiteChecksTheDiamondsFirst) {
  catalogue(plainPets(2), 1);
  PetShop* shop = open();
  player(3000, 29);
  ASSERT_TRUE(app->tap(shop->getSiteButton(2)));
  auto* opener = childOf<PetTK_PK>(shop);
  ASSERT_NE(opener, nullptr);
  // The site prices of the catalogue are 0, 30, 80 and 160, so the second site costs 30, one more
  // than the player has.
  EXPECT_EQ(opener->getPrice(), 30);
  eng::Menu* menu = opener->getChildByTag<eng::Menu>(PetTK_PK::kTagMenu);
  ASSERT_TRUE(app->tap(menu->getChildByTag(PetTK_PK::kTagOpen)));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_NOCRYTAL);
  EXPECT_FALSE(opener->isTouchOn());
  EXPECT_TRUE(sentTo("/logic/buyPetInfo.php").empty());
  app->scene()->removeChildByTag(TAG_FRAME);
  // The frame was removed without its buttons, so the opener is told by hand that it may take
  // touches again.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kPetPointOpenShielded, 1);

  player(3000, 30);
  ASSERT_TRUE(app->tap(menu->getChildByTag(PetTK_PK::kTagOpen)));
  const auto sent = sentTo("/logic/buyPetInfo.php");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(queryValue(sent[0], "type"), "3");
  EXPECT_EQ(queryValue(sent[0], "petId"), "0");
  // The opener closes when the request goes out and does not wait for the reply, unlike the dialog
  // for buying a pet.
  EXPECT_EQ(childOf<PetTK_PK>(shop), nullptr);
  // The server opens site 2: its button turns into a deploy button, site 3's into the opener.
  reply("/logic/buyPetInfo.php", "head=12?result=1?3?0%3000%" + format1(plainPets(2), 2));
  EXPECT_EQ(shop->getSiteButton(2)->getOnFrame(), "h_menu_pet.png");
  EXPECT_EQ(shop->getSiteButton(3)->getOnFrame(), "h_pet_break.png");
  EXPECT_NE(shop->getSites()->getChildByTag(PetShop::kFirstSiteBack + 1), nullptr);
  EXPECT_TRUE(shop->isTouchOn());
}

TEST_F(PetShopTest, DeployReplyDropsThePetOnItsSite) {
  Pet p;
  p.id = 2, p.owned = 1, p.skill = PETSKILL_PET_ATTACK_BONUS;
  std::vector<Pet> all = plainPets(3);
  all[1] = p;
  catalogue(all, 1);
  PetShop* shop = open();
  EXPECT_EQ(shop->getSites()->getChildByTag(PetShop::kFirstSitePicture), nullptr);
  // The shop and the site number are what the reply needs to place the pet. They are set by hand
  // because the chooser is not used here.
  PetManager::shareManager()->petShopLayer = std::static_pointer_cast<PetShop>(shop->sharedFromThis());
  PetManager::shareManager()->pendingNum = 1;
  all[1].site = 1;
  reply("/logic/petJoin.php", "head=13?result=1?" + format1(all, 1));
  auto* picture = shop->getSites()->getChildByTag<eng::Sprite>(PetShop::kFirstSitePicture);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getPictureName(), "h_pet_2.png");
  EXPECT_NE(shop->getSites()->getChildByTag(PetShop::kTagAttackUp), nullptr);
  // The picture starts above its place; a lower y after 0.3 seconds shows that it is falling.
  const float fallingY = picture->getPositionY();
  app->advance(0.3);
  EXPECT_LT(picture->getPositionY(), fallingY);
  EXPECT_EQ(countPosts(*app, Notify::kPetLayerShielded, 1), 1u);
}

TEST_F(PetShopTest, ScreensClosedBeforeTheirReplyAreSimplyGone) {
  Pet p;
  p.id = 1;
  catalogue({p}, 1);
  PetShop* shop = open();
  tapPet(shop->getGrid(), 0);
  ASSERT_TRUE(app->tap(info()->getButton(PetTK_PInfo::kTagBuy)));
  app->scene()->removeChildByTag(TAG_WAITING);
  ASSERT_TRUE(app->tap(info()->getChildByTag(PetTK_PInfo::kTagCloseMenu)->getChildByTag(PetTK_PInfo::kTagClose)));
  // Closing destroys the dialog, since nothing is left that owns it, and the manager's weak
  // pointer runs out.
  EXPECT_TRUE(PetManager::shareManager()->petInfoDialog.expired());
  p.owned = 1;
  reply("/logic/buyPetInfo.php", "head=12?result=1?1?30%0%" + format1({p}, 1));
  EXPECT_EQ(shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay), nullptr);
  EXPECT_TRUE(PetManager::shareManager()->getAllPetInfo()[0].isOwned);

  PetManager::shareManager()->petShopLayer = std::static_pointer_cast<PetShop>(shop->sharedFromThis());
  ASSERT_TRUE(app->tap(shop->getChildByTag(PetShop::kTagCloseMenu)->getChildByTag(PetShop::kTagClose)));
  EXPECT_EQ(shopIn(app->scene()), nullptr);
  EXPECT_GT(countPosts(*app, Notify::kMainLayerShielded, 1), 0u);
  EXPECT_EQ(readytest::postCount(*app, Notify::kFreshbulletinfoBypet), 1u);
  // Two replies that would redraw an open shop arrive after it is gone; neither may touch it or
  // bring it back.
  reply("/logic/petJoin.php", "head=13?result=1?" + format1({p}, 1));
  reply("/logic/buyPetInfo.php", "head=12?result=1?3?30%0%" + format1({p}, 2));
  EXPECT_EQ(shopIn(app->scene()), nullptr);
}

TEST_F(PetShopTest, ScreensLetGoOfTheirNotificationsWhenDestroyed) {
  catalogue(plainPets(2), 1);
  PetShop* shop = open();
  auto* nc = eng::NotificationCenter::getInstance();
  // The observers are looked up by address. These void pointers outlive their objects and serve
  // only as keys; nothing may be read through them.
  const void* shopKey = shop;
  auto dialog = PetTK_PInfo::create();
  auto opener = PetTK_PK::create();
  const void* dialogKey = dialog.get();
  const void* openerKey = opener.get();
  EXPECT_TRUE(nc->hasObserver(shopKey, Notify::kPetLayerShielded));
  EXPECT_TRUE(nc->hasObserver(dialogKey, Notify::kPetInfoShielded));
  EXPECT_TRUE(nc->hasObserver(openerKey, Notify::kPetPointOpenShielded));
  // Neither screen was added to a parent, so the local pointer is the last owner and reset()
  // destroys it.
  dialog.reset();
  opener.reset();
  shop->closeShop();
  app->frame();
  EXPECT_FALSE(nc->hasObserver(shopKey, Notify::kPetLayerShielded));
  EXPECT_FALSE(nc->hasObserver(dialogKey, Notify::kPetInfoShielded));
  EXPECT_FALSE(nc->hasObserver(openerKey, Notify::kPetPointOpenShielded));
}

TEST_F(PetShopTest, ShopTakesTouchAgainOnceAFailedRequestLeftNothingOverIt) {
  catalogue(plainPets(2), 1);
  PetShop* shop = open();
  ASSERT_TRUE(app->tap(shop->getSiteButton(2)));
  eng::Menu* menu = childOf<PetTK_PK>(shop)->getChildByTag<eng::Menu>(PetTK_PK::kTagMenu);
  ASSERT_TRUE(app->tap(menu->getChildByTag(PetTK_PK::kTagOpen)));
  // Sending the request leaves the shop without touch, and the opener that covered it has closed,
  // so a later step has to give touch back.
  EXPECT_FALSE(shop->isTouchOn());
  reply("/logic/buyPetInfo.php", "head=12?result=0?error=no");
  app->scene()->removeChildByTag(TAG_WAITING);
  app->frame();
  ASSERT_NE(frame(), nullptr);
  EXPECT_FALSE(shop->isTouchOn());
  // The frame is taken off directly, not through its buttons. By the next frame the shop has to
  // take touches again without the case posting anything.
  app->scene()->removeChildByTag(TAG_FRAME);
  app->frame();
  EXPECT_TRUE(shop->isTouchOn());
}

}  // namespace
