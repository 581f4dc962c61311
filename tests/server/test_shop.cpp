// The shops, diamond payments and the pets.
#include "ServerTestSupport.h"

namespace quillet::server::test {
namespace {

// A shop fixture whose player starts with 20000 mint, 400 diamonds, 5 hearts and no props, so the
// balances in the tests are these figures plus or minus each price. A test sends requests through
// call, with u naming the player, and reads the new balance from the reply: userInt(7) is mint,
// userInt(8) diamonds, userInt(9) hearts. SetUp must start the server before newPlayer, because
// the starting purse comes from the settings given there.
class ShopTest : public ServerTest {
 protected:
  int uid = 0;
  std::string u;
  void SetUp() override {
    ServerTest::SetUp();
    startServer(R"("newPlayer": {"mint": 20000, "diamonds": 400, "hearts": 5, "props": {}})");
    newPlayer(uid, "alice", "Alice");
    u = "uid=" + std::to_string(uid);
  }
  // Logging in again returns the stored player, which shows whether a refused request left
  // anything behind.
  Reply profile() { return call("login", "channelId=desktop&username=alice"); }
};

TEST_F(ShopTest, GoodsAreBoughtByTheirPositionInTheirList) {
  Reply mint = call("buyProp", u + "&propId=1");  // 1000 mint for 10 diamonds
  ASSERT_EQ(mint.result, 1) << mint.body;
  EXPECT_EQ(mint.head, 1);
  EXPECT_EQ(mint.userInt(7), 21000);
  EXPECT_EQ(mint.userInt(8), 390);
  Reply hearts = call("buyProp", u + "&propId=102");  // 12 hearts for 20 diamonds
  ASSERT_EQ(hearts.result, 1);
  EXPECT_EQ(hearts.userInt(9), 17);
  EXPECT_EQ(hearts.userInt(8), 370);
  Reply bullet = call("buyProp", u + "&propId=-1");
  ASSERT_EQ(bullet.result, 1);
  EXPECT_EQ(bullet.value("bullentInfo"), "2$2$300$10");
  EXPECT_EQ(bullet.userInt(7), 21000 - 100);
  Reply tooDear = call("buyProp", u + "&propId=5");  // 500 diamonds, 370 held
  EXPECT_EQ(tooDear.error(), "钻石不足");
  // These ids lie just outside the goods: 0 and 6 around the list that ends at 5, 100 and 104
  // around the hearts, and -2 beyond the bullet.
  for (const char* id : {"0", "6", "100", "104", "-2"}) EXPECT_EQ(call("buyProp", u + "&propId=" + id).result, 0) << id;
  EXPECT_EQ(profile().userInt(8), 370);
}

TEST_F(ShopTest, TheBulletStopsAtItsTopGrade) {
  // The grade is written straight into the row while the purse is still full, and the expected
  // refusal names the grade, not the price.
  sql("UPDATE players SET bullet_grade = 10 WHERE uid = " + std::to_string(uid));
  Reply r = call("buyProp", u + "&propId=-1");
  EXPECT_EQ(r.error(), "子弹已经是最高等级了");
}

TEST_F(ShopTest, APaymentOrderPaysOnceHoweverOftenItIsReported) {
  const std::string order = "openid=" + std::to_string(uid) + "&orderid=sandbox-42&prop=1&type=set";
  Reply first = call("rechargeInfo", order);
  ASSERT_EQ(first.result, 1) << first.body;
  EXPECT_EQ(first.head, 7);
  EXPECT_EQ(first.userInt(8), 400 + 320);
  EXPECT_EQ(first.userInt(27), 30);  // this week's recharge, in money units
  // A repeated report is answered as a success, not an error, but the balance stays at 720.
  Reply again = call("rechargeInfo", order);
  EXPECT_EQ(again.result, 1);
  EXPECT_EQ(again.userInt(8), 400 + 320);
  // The same order id for another product or player is not ours to pay.
  EXPECT_EQ(call("rechargeInfo", "openid=" + std::to_string(uid) + "&orderid=sandbox-42&prop=2&type=set").error(),
            "订单号已被使用");
  // The host may name the player by his user name.
  Reply byName = call("rechargeInfo", "openid=alice&orderid=sandbox-43&prop=0&type=set");
  // 720 + 60 = 780, which also shows that the refused report for product 2 added nothing.
  EXPECT_EQ(byName.userInt(8), 400 + 320 + 60);
}

TEST_F(ShopTest, PaymentsAreRefusedWithoutTheSandbox) {
  http.reset();
  server.reset();
  // The restart keeps the database: these settings name no starting diamonds, yet the last check
  // still finds alice with 400.
  startServer(R"("sandboxPayments": false)");
  Reply r = call("rechargeInfo", "openid=" + std::to_string(uid) + "&orderid=o-1&prop=1&type=set");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(profile().userInt(8), 400);
}

TEST_F(ShopTest, PetsAreBoughtUpgradedAndSitesOpened) {
  EXPECT_EQ(call("buyPetInfo", u + "&petId=3&type=1").error(), "拥有1只喵宠才能购买");
  Reply buy = call("buyPetInfo", u + "&petId=1&type=1");
  ASSERT_EQ(buy.result, 1) << buy.body;
  EXPECT_EQ(buy.head, 12);
  EXPECT_EQ(buy.content, "1");
  // The pieces are diamonds, mint, the number 15, fifteen pets at indexes 3 to 17, and then the
  // count of open sites at index 18.
  auto data = split(buy.extra, '%');
  EXPECT_EQ(data[0], "400");    // diamonds
  EXPECT_EQ(data[1], "17000");  // mint after 3000
  EXPECT_EQ(data[2], "15");
  auto pet = split(data[3], '$');
  EXPECT_EQ(pet[1], "1");
  EXPECT_EQ(pet[6], "800");  // an owned pet shows its next upgrade price
  EXPECT_EQ(call("buyPetInfo", u + "&petId=1&type=1").result, 0);

  Reply up = call("buyPetInfo", u + "&petId=1&type=2");
  ASSERT_EQ(up.result, 1);
  EXPECT_EQ(up.content, "2");
  auto upPet = split(split(up.extra, '%')[3], '$');
  EXPECT_EQ(upPet[4], "2");
  EXPECT_EQ(upPet[3], "360");
  // The 800 shown as the next price after the purchase is what the upgrade takes: 17000 - 800 =
  // 16200.
  EXPECT_EQ(split(up.extra, '%')[1], "16200");
  EXPECT_EQ(call("buyPetInfo", u + "&petId=2&type=2").error(), "还没有这只喵宠");

  Reply site = call("buyPetInfo", u + "&petId=0&type=3");
  ASSERT_EQ(site.result, 1);
  EXPECT_EQ(site.content, "3");
  auto siteData = split(site.extra, '%');
  EXPECT_EQ(siteData[0], "370");
  EXPECT_EQ(siteData[3 + 15], "2");  // two open sites
  // One site was open at first and the purchase above made two, so two more reach the limit of
  // four. The prices rise 30, 80, 160, leaving 130 diamonds.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(call("buyPetInfo", u + "&petId=0&type=3").result, 1) << i;
  EXPECT_EQ(call("buyPetInfo", u + "&petId=0&type=3").error(), "所有位置都已开启");
  EXPECT_EQ(profile().userInt(8), 400 - 30 - 80 - 160);
}

TEST_F(ShopTest, PetsTakeSitesFromSiteOneUpAndSwap) {
  sql("UPDATE players SET open_sites = 3 WHERE uid = " + std::to_string(uid));
  ASSERT_EQ(call("buyPetInfo", u + "&petId=1&type=1").result, 1);
  ASSERT_EQ(call("buyPetInfo", u + "&petId=2&type=1").result, 1);
  // Builds one digit for each pet, giving the site it stands on or 0 for none, and keeps pets 1 to
  // 3. "010" therefore means that pet 2 is on site 1, not that site 2 is taken.
  auto sites = [&](const Reply& r) {
    std::string s;
    auto f = split(r.content, '%');
    for (int i = 1; i <= 15; ++i) s += split(f[i], '$')[2];
    return s.substr(0, 3);
  };
  // Site 3 while sites 1 and 2 are empty: the pet stands on site 1.
  Reply first = call("petJoin", u + "&petId=2&site=3&changePetId=");
  ASSERT_EQ(first.result, 1) << first.body;
  EXPECT_EQ(first.head, 13);
  EXPECT_EQ(sites(first), "010");
  // Site 1 is taken: without naming the pet there the view is stale.
  EXPECT_EQ(call("petJoin", u + "&petId=1&site=1&changePetId=").result, 0);
  EXPECT_EQ(call("petJoin", u + "&petId=1&site=1&changePetId=7").result, 0);
  // Pet 1 had no site to give in exchange, so pet 2 is left without one.
  Reply replace = call("petJoin", u + "&petId=1&site=1&changePetId=2");
  ASSERT_EQ(replace.result, 1) << replace.body;
  EXPECT_EQ(sites(replace), "100");
  Reply second = call("petJoin", u + "&petId=2&site=2&changePetId=");
  EXPECT_EQ(sites(second), "120");
  // Pet 2 already stands on site 2, so naming pet 1 exchanges the two: "120" becomes "210".
  Reply swap = call("petJoin", u + "&petId=2&site=1&changePetId=1");
  EXPECT_EQ(sites(swap), "210");
  EXPECT_EQ(call("petJoin", u + "&petId=2&site=4&changePetId=").error(), "这个位置还没有开启");
  // Pet 2 does stand on site 1 by now, so the view is current and only the missing pet 5 can cause
  // the refusal.
  EXPECT_EQ(call("petJoin", u + "&petId=5&site=1&changePetId=2").error(), "还没有这只喵宠");
}

}  // namespace
}  // namespace quillet::server::test
