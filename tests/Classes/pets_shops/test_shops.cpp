// The diamond, mint and heart shops as a player meets them: how each opens and what its rows
// show, how many rows stand at once, what a row's button sends (and what it never sends), the
// shortage frame's way to the diamond shop and back, the close, the diamond shop's payment
// report, and purchases the reference server decides on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "pets_shops/BaseShop.h"
#include "pets_shops/GoldShop.h"
#include "pets_shops/TiliShop.h"
#include "pets_shops/ZuanshiShop.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"
#include "ui/ShopTableView.h"

namespace {

using readytest::queryValue;

// Stands in for the Java side of a payment. Calls are kept in order as method name plus arguments,
// the first string is dropped, and success is reported back, so a test can read which tap led to
// which call.
struct RecordingHost : JavaHost {
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  bool callStatic(const std::string&, const std::string& method, const std::vector<std::string>& args) override {
    calls.emplace_back(method, args);
    return true;
  }
};

// Loads a user whose field 8, the diamond count, is n while the other fields stay fixed. The "7"
// in field 0 is the uid that the purchase test later reads back out of the request's address.
void crystals(int n) {
  UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {7, "3000"}, {8, std::to_string(n)}}));
}

// The lookup helpers pass null along, so a shop that did not open shows up as a failed expectation
// in the test and not as a crash in here.
BaseShop* baseOf(eng::Node* shop) { return shop ? shop->getChildByTag<BaseShop>(BaseShop::kTag) : nullptr; }

// Null also when the shop stands but has no table, which is how a shop with an empty goods list
// looks.
eng::TableView* tableOf(eng::Node* shop) {
  BaseShop* base = baseOf(shop);
  ShopTableView* list = base ? base->getTableView() : nullptr;
  return list ? list->getTable() : nullptr;
}

// A row of a shop on screen, scrolled to.
eng::TableViewCell* rowOf(AppHarness& app, eng::Node* shop, int row) {
  // Row 0 is the top row. The table keeps just a few cells alive at a time, so the row is scrolled
  // into view and a frame is run before its cell is asked for.
  eng::TableView* table = tableOf(shop);
  if (!table) return nullptr;
  table->scrollToIndex(row);
  app.frame();
  return table->cellAtIndex(row);
}

// The menu and the button inside it carry the same tag, so kBuyButtonTag is looked up twice, one
// level deeper the second time.
STBButton* buyButtonOf(eng::TableViewCell* cell) {
  eng::Node* group = cell ? cell->getChildByTag(ZembaTableview::kButtonGroupTag) : nullptr;
  eng::Node* menu = group ? group->getChildByTag(ShopTableView::kBuyButtonTag) : nullptr;
  return menu ? menu->getChildByTag<STBButton>(ShopTableView::kBuyButtonTag) : nullptr;
}

std::string labelOf(eng::TableViewCell* cell, int tag) {
  auto* l = cell ? cell->getChildByTag(ZembaTableview::kLabelGroupTag)->getChildByTag<eng::Label>(tag) : nullptr;
  return l ? l->getString() : "<none>";
}
// Reads the base amount of the row, drawn in digits of its own. The bonus is a separate label with
// tag 111.
std::string digitsOf(eng::TableViewCell* cell) {
  auto* d = cell ? cell->getChildByTag(ZembaTableview::kDigitGroupTag)
                       ->getChildByTag<eng::LabelAtlas>(ZembaTableview::kFirstDigitTag)
                 : nullptr;
  return d ? d->getString() : "<none>";
}
std::string pictureOf(eng::TableViewCell* cell, int tag) {
  auto* s = cell ? cell->getChildByTag(ZembaTableview::kPictureGroupTag)->getChildByTag<eng::Sprite>(tag) : nullptr;
  return s ? s->getPictureName() : "<none>";
}

// Holds a headless app with an empty running scene and a player with 30 diamonds. Shops are opened
// through pointers to SceneManager methods, which lets one loop drive several shops, and nodes are
// then found by their path of tags.
class ShopTest : public ::testing::Test {
 protected:
  // The shops and frames are looked up in the running scene, so an empty one must be running
  // before any test body starts.
  void SetUp() override {
    app.director().runWithScene(eng::Scene::create());
    app.frame();
    crystals(30);
  }
  // Opens a shop without letting time pass, for tests that look at the panel before it slides.
  // open() is the variant that also waits.
  void show(void (SceneManager::*opener)()) { (scenes->*opener)(); }
  // Half a second is enough for the slide to finish: the first shop test finds the panel at its
  // final height after the same wait. Taps on the shop's buttons should come after that.
  eng::Node* open(void (SceneManager::*opener)(), int tag) {
    show(opener);
    app.advance(0.5);
    return app.find({tag});
  }
  Frame* frame() const { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }
  // False when no frame stands, when it has no button with this tag, or when the tap is not taken.
  bool pressFrame(int tag) {
    auto* b = dynamic_cast<STBButton*>(app.find({TAG_FRAME, Frame::kMenuTag, tag}));
    return b && app.tap(b);
  }
  // Nothing here empties the log, so tests note the count before an action and compare it
  // afterwards.
  size_t sent() const { return eng::HttpClient::getInstance()->sentLog().size(); }
  std::string lastSent() const {
    const auto& log = eng::HttpClient::getInstance()->sentLog();
    return log.empty() ? "" : log.back();
  }
  // The server's refusal, once it has come, leaves nothing over the shop for the next tap.
  void awaitRefusal() {
    // An ASSERT in a helper leaves just the helper, so the caller wraps this in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(waitFor(
        app, [&] { return frame() != nullptr; }, 5));
    app.scene()->removeChildByTag(TAG_FRAME);
    app.frame();
  }
  // Counts how often effect n has been played according to the harness's log. Callers take the
  // count before a tap and expect one more after it.
  int effects(int n) const {
    int count = 0;
    for (auto& f : app.audio("playEffect"))
      if (f == MusicManager::effectFile(n)) ++count;
    return count;
  }

  // Must stay declared above scenes: members are initialised in order of declaration, so the app
  // is up before the SceneManager is first asked for here.
  AppHarness app{quietStart()};
  SceneManager* scenes = SceneManager::sharedManager();
};

// The bonus is the amount less the base, so 300 and 320 give 20. The spaces in front grow with the
// digits of the base: 12 for one digit, 18 for two, 23 for three, 28 for four, and 32 for both
// five and six. When the amount equals the base, the text is a single space and not empty. The
// three-digit text also ends in a space.
TEST(ShopRules, TheBonusTextStandsBehindAsManySpacesAsTheBaseAmountHasDigits) {
  struct Case {
    int base, amount;
    std::string text;
  };
  const std::string bonus = "(赠送";
  for (const Case& c :
       {Case{2, 2, " "}, Case{60, 60, " "}, Case{5, 7, std::string(12, ' ') + bonus + "2)"},
        Case{10, 12, std::string(18, ' ') + bonus + "2)"}, Case{300, 320, std::string(23, ' ') + bonus + "20) "},
        Case{1000, 1100, std::string(28, ' ') + bonus + "100)"},
        Case{50000, 70000, std::string(32, ' ') + bonus + "20000)"},
        Case{120000, 120001, std::string(32, ' ') + bonus + "1)"}}) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(BaseShop::bonusText(c.base, c.amount), c.text);
  }
  // The base amount each shop's price stands for.
  EXPECT_EQ(BaseShop::baseAmount(SHOP_CRYTAL, 6), 60);
  // This is the number the row draws in digits. A mint entry of 1100 for a price of 10 has the
  // base 1000, which leaves a bonus of 100.
  EXPECT_EQ(BaseShop::baseAmount(SHOP_MINT, 10), 1000);
  EXPECT_EQ(BaseShop::baseAmount(SHOP_LOVEHEART, 5), 2);
}

TEST_F(ShopTest, EachShopSlidesUpWithItsTitleAndShowsTheCataloguesLastEntryOnTop) {
  struct Case {
    void (SceneManager::*show)();
    int tag, goodsType;
    const char* goods;  // the catalogue's list; its last entry is the top row
    const char* title;
    const char* goodsIcon;
    const char* priceIcon;
    const char* digits;  // the top row's base amount
    std::string bonus;
    const char* price;
  };
  // A goods list is the number of entries, then id$amount$price for each, parted by '%'. In
  // "2%1$5500$50%2$1100$10" the last entry sells 1100 for 10, so the top row shows 1000 with a
  // bonus of 100. The heart and diamond entries on top match their base amounts and show the
  // single space.
  const std::vector<Case> cases = {
      {&SceneManager::showMintNumsShop, TAG_MINTSHOP, GOODS_MINT, "2%1$5500$50%2$1100$10", "w_goodBuyMint.png",
       "x_MintMax.png", "w_littlecrytalIcon.png", "1000", a2u(std::string(28, ' ') + "(赠送100)"), "10"},
      {&SceneManager::showLoveHeartShop, TAG_LOVEHEARTSHOP, GOODS_HEART, "2%1$12$20%2$2$5", "w_goodBuylovet.png",
       "w_bigtili.png", "w_littlecrytalIcon.png", "2", " ", "5"},
      {&SceneManager::showCrytalShop, TAG_CRYTALSHOP, GOODS_DIAMOND, "2%1$320$30%2$60$6", "w_goodBuyCrytal.png",
       "x_CrytalIcon.png", "x_rmbIcon.png", "60", " ", "6"},
  };
  const float shownY = BaseShop::kShownHeightShare * VisibleRect::getVisibleRect().size.height;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    gdm()->setGoodsInfo(c.goodsType, c.goods);
    // Emptied for each case, so the one post counted below belongs to this opening and not to an
    // earlier shop's.
    eng::NotificationCenter::getInstance()->clearPostLog();
    // Uses show() and not open(), because the starting place of the panel can be read just before
    // time advances.
    show(c.show);
    eng::Node* shop = app.find({c.tag});
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getZOrder(), 10);
    // The value 0 takes touch from the main layer below. Closing the shop posts the same name with
    // 1.
    EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), 1u);
    BaseShop* base = baseOf(shop);
    ASSERT_NE(base, nullptr);
    // The slide starts 1000 below the lower edge of the visible area and ends, half a second
    // later, at shownY.
    EXPECT_EQ(base->getPositionY(), VisibleRect::getVisibleRect().origin.y - 1000);
    app.advance(0.5);
    EXPECT_FLOAT_EQ(base->getPositionY(), shownY);
    auto* title = base->getChildByTag<eng::Sprite>(BaseShop::kTagTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPictureName(), c.title);
    EXPECT_NE(app.find({c.tag, BaseShop::kTag, BaseShop::kTagCloseMenu, BaseShop::kTagClose}), nullptr);
    ASSERT_NE(app.find({c.tag, BaseShop::kTag, BaseShop::kTagList}), nullptr);

    eng::TableViewCell* top = rowOf(app, shop, 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(pictureOf(top, 100), "w_buyxuxian.png");
    EXPECT_EQ(pictureOf(top, 101), c.goodsIcon);
    EXPECT_EQ(pictureOf(top, 102), c.priceIcon);
    EXPECT_EQ(digitsOf(top), c.digits);
    EXPECT_EQ(labelOf(top, 111), c.bonus);
    EXPECT_EQ(labelOf(top, 112), c.price);
    EXPECT_NE(buyButtonOf(top), nullptr);
    // The bottom row is the catalogue's first entry.
    EXPECT_EQ(labelOf(rowOf(app, shop, 1), 112), std::to_string(gdm()->getGoodsInfo(c.goodsType)[0].price));
  }
  // One shop at a time: the last one opened is the only one left.
  EXPECT_EQ(app.find({TAG_MINTSHOP}), nullptr);
  EXPECT_EQ(app.find({TAG_LOVEHEARTSHOP}), nullptr);
}

// A row is 120 high and the view grows to at most six of them: 3 goods give 360, 6 give 720, and 8
// still give 720 with the rest reached by scrolling.
TEST_F(ShopTest, UpToSixRowsStandAtOnceAndMoreScroll) {
  struct Case {
    int goods;
    float viewHeight;
  };
  // An empty list shows the panels without a table, and still closes.
  gdm()->setGoodsInfo(GOODS_MINT, "0");
  eng::Node* empty = open(&SceneManager::showMintNumsShop, TAG_MINTSHOP);
  ASSERT_NE(baseOf(empty), nullptr);
  EXPECT_EQ(tableOf(empty), nullptr);
  ASSERT_TRUE(app.tap(app.find({TAG_MINTSHOP, BaseShop::kTag, BaseShop::kTagCloseMenu, BaseShop::kTagClose})));
  EXPECT_EQ(app.find({TAG_MINTSHOP}), nullptr);

  for (Case c : {Case{1, 120}, Case{3, 360}, Case{6, 720}, Case{8, 720}}) {
    SCOPED_TRACE(c.goods);
    std::string list = std::to_string(c.goods);
    // Entry i sells 100 * i for a price of i, so a row's price tells which entry it is. For 3
    // goods the list is "3%1$100$1%2$200$2%3$300$3".
    for (int i = 1; i <= c.goods; ++i)
      list += "%" + std::to_string(i) + "$" + std::to_string(100 * i) + "$" + std::to_string(i);
    gdm()->setGoodsInfo(GOODS_MINT, list);
    eng::Node* shop = open(&SceneManager::showMintNumsShop, TAG_MINTSHOP);
    eng::TableView* table = tableOf(shop);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getViewSize(), eng::Size(580, c.viewHeight));
    EXPECT_EQ(table->numberOfCells(), c.goods);
    EXPECT_EQ(table->cellRect(0).size, eng::Size(580, 120));
    // Six full rows fill the view, and a scroll that stops between rows shows parts of seven. The
    // bound holds for 8 goods too, so cells are not made for the whole list at once.
    EXPECT_LE(table->liveCellCount(), 7u);
    // The last row, reached by scrolling, is the first entry.
    eng::TableViewCell* last = rowOf(app, shop, c.goods - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(labelOf(last, 112), "1");
    EXPECT_EQ(digitsOf(last), "100");
  }
}

// Rows count down from the catalogue's end: with 3 goods, row 0 is entry 3 and row 2 is entry 1.
// The mint shop sends that id as it is, while the heart shop sends it with 100 added, so its row 0
// becomes "103".
TEST_F(ShopTest, ARowBuysItsGoodsIdCountedFromTheBottomAndPreparesTheFrameOfTheReply) {
  struct Case {
    void (SceneManager::*show)();
    int tag, goodsType, row;
    const char* propId;
    int frameKind, amount;
  };
  // The scripted server refuses every purchase. No diamonds are spent that way, so the same 30 are
  // enough for each case in turn.
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 200, "head=1?result=0?error=no"}; });
  gdm()->setGoodsInfo(GOODS_MINT, "3%1$1000$10%2$5500$30%3$12000$30");
  gdm()->setGoodsInfo(GOODS_HEART, "3%1$5$10%2$12$20%3$32$30");
  // Exactly the dearest price: enough.
  crystals(30);
  for (Case c :
       {Case{&SceneManager::showMintNumsShop, TAG_MINTSHOP, GOODS_MINT, 0, "3", FRAME_MINT, 12000},
        Case{&SceneManager::showMintNumsShop, TAG_MINTSHOP, GOODS_MINT, 2, "1", FRAME_MINT, 1000},
        Case{&SceneManager::showLoveHeartShop, TAG_LOVEHEARTSHOP, GOODS_HEART, 0, "103", FRAME_LOVEHEART, 32},
        Case{&SceneManager::showLoveHeartShop, TAG_LOVEHEARTSHOP, GOODS_HEART, 2, "101", FRAME_LOVEHEART, 5}}) {
    SCOPED_TRACE(c.propId);
    eng::Node* shop = open(c.show, c.tag);
    const size_t before = sent();
    const int clicks = effects(32);
    ASSERT_TRUE(app.tap(buyButtonOf(rowOf(app, shop, c.row))));
    ASSERT_EQ(sent(), before + 1);
    EXPECT_EQ(effects(32), clicks + 1);
    const std::string url = lastSent();
    EXPECT_NE(url.find("/logic/buyProp.php?"), std::string::npos) << url;
    EXPECT_EQ(queryValue(url, "uid"), "7");
    EXPECT_EQ(queryValue(url, "propId"), c.propId);
    // Type, reward and amount are already set when the tap has been handled, before the test waits
    // for the reply. The amount is the full one from the list, 12000 for the top mint row, not the
    // base amount.
    EXPECT_EQ(gdm()->getLingQuFrameType(), c.frameKind);
    EXPECT_EQ(gdm()->getLingQuRewardType(), REWARD_BUY);
    EXPECT_EQ(gdm()->getLingQuNum(), c.amount);
    ASSERT_NO_FATAL_FAILURE(awaitRefusal());
  }
}

TEST_F(ShopTest, ABuyThePlayerCannotAffordSendsNothingAndItsFrameLeadsToTheDiamondShopOrBack) {
  gdm()->setGoodsInfo(GOODS_MINT, "2%1$1000$10%2$5500$50");
  // One diamond short of the top row's price of 50, which pins the limit together with the exact
  // 30 for 30 in the test before.
  crystals(49);
  eng::Node* shop = open(&SceneManager::showMintNumsShop, TAG_MINTSHOP);
  BaseShop* base = baseOf(shop);
  ASSERT_NE(base, nullptr);
  const size_t before = sent();
  ASSERT_TRUE(app.tap(buyButtonOf(rowOf(app, shop, 0))));
  EXPECT_EQ(sent(), before);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_NOCRYTAL);
  // Three separate switches are off while the frame stands: the row buttons, the table's scrolling
  // and the close button. Cancel has to turn all three on again, or the shop would stay partly
  // dead.
  EXPECT_FALSE(base->getTableView()->getPress());
  EXPECT_FALSE(tableOf(shop)->isTouchEnabled());
  EXPECT_FALSE(base->getChildByTag<eng::Menu>(BaseShop::kTagCloseMenu)->isEnabled());

  // Cancel: the shop is the player's again.
  ASSERT_TRUE(pressFrame(Frame::kCancelTag));
  EXPECT_EQ(frame(), nullptr);
  EXPECT_TRUE(base->getTableView()->getPress());
  EXPECT_TRUE(tableOf(shop)->isTouchEnabled());
  EXPECT_TRUE(base->getChildByTag<eng::Menu>(BaseShop::kTagCloseMenu)->isEnabled());

  // OK: the diamond shop instead.
  ASSERT_TRUE(app.tap(buyButtonOf(rowOf(app, shop, 0))));
  ASSERT_NE(frame(), nullptr);
  ASSERT_TRUE(pressFrame(Frame::kOkTag));
  app.advance(0.5);
  EXPECT_EQ(app.find({TAG_MINTSHOP}), nullptr);
  EXPECT_NE(dynamic_cast<ZuanshiShop*>(app.find({TAG_CRYTALSHOP})), nullptr);
  // Compared with the count from before the first tap, so neither the two refused buys nor the
  // change of shop sent a request.
  EXPECT_EQ(sent(), before);
}

// The frames are raised directly, with no shop beneath them. The class of the opened node is
// checked as well as its tag, through lambdas that capture nothing and so fit a plain function
// pointer.
TEST_F(ShopTest, EachShortageFramesOkOpensItsShop) {
  struct Case {
    FRAMETYPE kind;
    int tag;
    bool (*is)(eng::Node*);
  };
  for (Case c :
       {Case{FRAME_NOCRYTAL, TAG_CRYTALSHOP, [](eng::Node* n) { return dynamic_cast<ZuanshiShop*>(n) != nullptr; }},
        Case{FRAME_NOLOVEHEART, TAG_LOVEHEARTSHOP, [](eng::Node* n) { return dynamic_cast<TiliShop*>(n) != nullptr; }},
        Case{FRAME_NOMINT, TAG_MINTSHOP, [](eng::Node* n) { return dynamic_cast<GoldShop*>(n) != nullptr; }}}) {
    SCOPED_TRACE(c.kind);
    scenes->showTk(c.kind, REWARD_BUY);
    app.frame();
    ASSERT_TRUE(pressFrame(Frame::kOkTag));
    app.advance(0.5);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_TRUE(c.is(app.find({c.tag})));
    EXPECT_TRUE(scenes->getIsExitShop());
  }
}

// What the close posts depends on what lies below. With no pet shop, mainLayerShielded goes out
// once with 1. Over a pet shop, petInfoShielded and petPointOpenShielded go out instead and the
// main layer is not told.
TEST_F(ShopTest, TheCloseRemovesEveryShopAndGivesTouchBackBelow) {
  struct Case {
    bool petShop;
    const char* name;
    int posted;  // of name, with 1
  };
  for (Case c :
       {Case{false, "mainLayerShielded", 1}, Case{false, "petInfoShielded", 0}, Case{true, "petInfoShielded", 1},
        Case{true, "petPointOpenShielded", 1}, Case{true, "mainLayerShielded", 0}}) {
    SCOPED_TRACE(std::string(c.name) + (c.petShop ? " over the pet shop" : ""));
    app.scene()->removeChildByTag(TAG_PETSHOP);
    if (c.petShop) app.scene()->addChild(eng::Node::create(), 4, TAG_PETSHOP);
    eng::Node* shop = open(&SceneManager::showLoveHeartShop, TAG_LOVEHEARTSHOP);
    ASSERT_NE(shop, nullptr);
    eng::NotificationCenter::getInstance()->clearPostLog();
    const int closes = effects(48);
    ASSERT_TRUE(app.tap(app.find({TAG_LOVEHEARTSHOP, BaseShop::kTag, BaseShop::kTagCloseMenu, BaseShop::kTagClose})));
    EXPECT_FALSE(scenes->getIsExitShop());
    EXPECT_EQ(effects(48), closes + 1);
    EXPECT_EQ(countPosts(app, c.name, 1), static_cast<size_t>(c.posted));
  }
}

// Payment has two halves. The tap calls the Java side with the goods position and sends no
// request, and the order goes to the server when a success report is posted afterwards.
TEST_F(ShopTest, TheDiamondShopPaysThroughTheJavaPartAndSendsTheOrderItReports) {
  auto host = std::make_shared<RecordingHost>();
  JavaBridge::setHost(host);
  HttpManager::getInstance();
  gdm()->setGoodsInfo(GOODS_DIAMOND, "6%1$60$6%2$320$30%3$720$68%4$1280$118%5$3600$328%6$7200$648");
  eng::Node* shop = open(&SceneManager::showCrytalShop, TAG_CRYTALSHOP);
  const size_t before = sent();
  // The top row is the catalogue's last entry: goods position 5, counted from 0.
  ASSERT_TRUE(app.tap(buyButtonOf(rowOf(app, shop, 0))));
  // With six entries, row r is position 5 - r, so row 5 is the first entry and passes "0". Unlike
  // the propId of the other shops, this number counts from 0.
  ASSERT_TRUE(app.tap(buyButtonOf(rowOf(app, shop, 5))));
  ASSERT_EQ(host->calls.size(), 2u);
  EXPECT_EQ(host->calls[0].first, "Recharge");
  EXPECT_EQ(host->calls[0].second, std::vector<std::string>{"5"});
  EXPECT_EQ(host->calls[1].second, std::vector<std::string>{"0"});
  EXPECT_EQ(sent(), before);

  // Reports that are not open id/order id/product send nothing; the shop stays.
  for (const char* bad : {"", "alice/order-1", "alice//4", "a/b/c/d"}) {
    eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpRechargeSucc, std::string(bad));
    EXPECT_EQ(sent(), before) << bad;
  }
  // A failed payment closes the frame that stood, and the shop stays as it was.
  scenes->showTk(FRAME_TIPS, REWARD_BUY);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpRechargeFail, std::string());
  EXPECT_EQ(frame(), nullptr);
  EXPECT_NE(app.find({TAG_CRYTALSHOP}), nullptr);
  EXPECT_EQ(sent(), before);

  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpRechargeSucc,
                                                           std::string("alice/sandbox-9/4"));
  ASSERT_EQ(sent(), before + 1);
  const std::string url = lastSent();
  // The three parts of "alice/sandbox-9/4" become openid, orderid and prop, in that order.
  EXPECT_NE(url.find("/logic/rechargeInfo.php?openid=alice&orderid=sandbox-9&prop=4&type=set"), std::string::npos)
      << url;
  // The host is set on the bridge as a whole, not on this test's app, so it is taken off again
  // before later tests run.
  JavaBridge::setHost(nullptr);
}

// The round goes on just when both conditions hold: the shop closed is the diamond shop and the
// round waits in its last chance. The second case changes the state and the third the shop, and
// neither resumes.
TEST_F(ShopTest, TheDiamondShopsCloseLetsALastChanceHeldForThePurchaseRunOn) {
  scenes->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  app.advance(0.2);
  FakeRound round;
  scenes->setRoundLink(&round);
  struct Case {
    void (SceneManager::*show)();
    int tag, state, resumes;
  };
  for (Case c : {Case{&SceneManager::showCrytalShop, TAG_CRYTALSHOP, ROUND_LASTCHANCE, 1},
                 Case{&SceneManager::showCrytalShop, TAG_CRYTALSHOP, ROUND_PLAYING, 0},
                 Case{&SceneManager::showMintNumsShop, TAG_MINTSHOP, ROUND_LASTCHANCE, 0}}) {
    SCOPED_TRACE(c.tag);
    round.state = c.state;
    // The counter lives on in the shared FakeRound, so it is cleared for each case.
    round.resumes = 0;
    ASSERT_NE(open(c.show, c.tag), nullptr);
    ASSERT_TRUE(app.tap(app.find({c.tag, BaseShop::kTag, BaseShop::kTagCloseMenu, BaseShop::kTagClose})));
    EXPECT_EQ(app.find({c.tag}), nullptr);
    EXPECT_EQ(round.resumes, c.resumes);
  }
  // The link points at a local object, so it has to be cleared before the function returns and
  // round is destroyed.
  scenes->setRoundLink(nullptr);
}

// The weak pointer expires once nothing owns the shop, which shows that its observer does not keep
// it alive. The report posted next is the well-formed one that sends an order while the shop is
// open; with the shop gone it sends nothing.
TEST_F(ShopTest, AShopClosedBeforeThePaymentReportIsGoneWithItsObserver) {
  open(&SceneManager::showCrytalShop, TAG_CRYTALSHOP);
  std::weak_ptr<eng::Node> shop = app.find({TAG_CRYTALSHOP})->sharedFromThis();
  BaseShop::closeShops(SHOP_CRYTAL);
  app.frame();
  EXPECT_TRUE(shop.expired());
  const size_t before = sent();
  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpRechargeSucc,
                                                           std::string("alice/sandbox-9/4"));
  EXPECT_EQ(sent(), before);
}

// --- against the reference server ---------------------------------------------------------------

class ShopLoopback : public readytest::Loopback {
 protected:
  // The tests call start() before this, as it already uses app, which is a pointer in this
  // fixture.
  eng::Node* openMintShop() {
    SceneManager::sharedManager()->showMintNumsShop();
    app->advance(0.5);
    return app->find({TAG_MINTSHOP});
  }
};

// The server starts the player at 30 diamonds, so buying 1000 mints for 10 must leave 20 and raise
// the mints by 1000. The balances are read from UserManager after the frame of the reply has come.
TEST_F(ShopLoopback, MintBoughtForDiamondsShowsTheServersFrameAndBalancesAndATapMeanwhileSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(start());
  UserManager* user = UserManager::shareManager();
  ASSERT_EQ(user->getTotalCrytal(), 30);
  const int mints = user->getUserInfo().mints;
  eng::Node* shop = openMintShop();
  ASSERT_NE(shop, nullptr);
  // The cheapest mint is the bottom row: 10 diamonds for 1000.
  const int bottom = dynamic_cast<GoldShop*>(shop)->getRowCount() - 1;
  STBButton* buy = buyButtonOf(rowOf(*app, shop, bottom));
  ASSERT_NE(buy, nullptr);
  eng::NotificationCenter::getInstance()->clearPostLog();
  ASSERT_TRUE(app->tap(buy));
  ASSERT_NE(app->find({TAG_WAITING}), nullptr);
  // The waiting indicator takes the second tap.
  app->tap(buy);
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::frameIn(*app) != nullptr; }, 10));
  EXPECT_EQ(transport->urlsTo("/logic/buyProp.php").size(), 1u);
  Frame* f = readytest::frameIn(*app);
  EXPECT_EQ(f->getFrameType(), FRAME_MINT);
  EXPECT_EQ(f->getRewardType(), REWARD_BUY);
  EXPECT_EQ(user->getTotalCrytal(), 20);
  EXPECT_EQ(user->getUserInfo().mints, mints + 1000);
  EXPECT_GE(readytest::postCount(*app, "shop_freshdata"), 1u);
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
  EXPECT_NE(app->find({TAG_MINTSHOP}), nullptr);
}

// With 1000 diamonds on the device the shop's own check passes and the request goes out, so the
// refusal really comes from the server. The device's balances stay at 1000 and 3000 and are not
// replaced by the server's.
TEST_F(ShopLoopback, APurchaseTheServerRefusesChangesNothingShown) {
  ASSERT_NO_FATAL_FAILURE(start());
  UserManager* user = UserManager::shareManager();
  // The device believes in more diamonds than the server holds (30).
  readytest::player({.mints = 3000, .crystals = 1000});
  eng::Node* shop = openMintShop();
  ASSERT_NE(shop, nullptr);
  eng::TableViewCell* top = rowOf(*app, shop, 0);
  const std::string digits = digitsOf(top), price = labelOf(top, 112);
  ASSERT_TRUE(app->tap(buyButtonOf(top)));
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::frameIn(*app) != nullptr; }, 10));
  EXPECT_EQ(readytest::frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(user->getTotalCrytal(), 1000);
  EXPECT_EQ(user->getUserInfo().mints, 3000);
  EXPECT_EQ(app->find({TAG_MINTSHOP}), shop);
  EXPECT_EQ(digitsOf(rowOf(*app, shop, 0)), digits);
  EXPECT_EQ(labelOf(rowOf(*app, shop, 0), 112), price);
}

// Handling the reply must not depend on the shop that sent the request. The shop is closed while
// the answer is still awaited, yet the mint frame appears and the diamonds drop from 30 to 20.
TEST_F(ShopLoopback, AReplyAfterItsShopHasGoneStillShowsThePurchase) {
  ASSERT_NO_FATAL_FAILURE(start());
  eng::Node* shop = openMintShop();
  ASSERT_NE(shop, nullptr);
  const int bottom = dynamic_cast<GoldShop*>(shop)->getRowCount() - 1;
  ASSERT_TRUE(app->tap(buyButtonOf(rowOf(*app, shop, bottom))));
  // From closeShops on, shop may point at a destroyed node, so its end is checked through this
  // weak pointer instead.
  std::weak_ptr<eng::Node> gone = shop->sharedFromThis();
  BaseShop::closeShops(SHOP_MINT);
  app->frame();
  ASSERT_TRUE(gone.expired());
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::frameIn(*app) != nullptr; }, 10));
  EXPECT_EQ(readytest::frameIn(*app)->getFrameType(), FRAME_MINT);
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), 20);
  EXPECT_FALSE(SceneManager::sharedManager()->getIsExitShop());
}

}  // namespace
