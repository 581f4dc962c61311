// The catalogue: every key's reader, the lookups with their fallbacks, the claim context, the
// per-login flags and the name filter.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/GameDataParser.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/NotificationCenter.h"
#include "eng/UserDefault.h"

// ---------------------------------------------------------------- counted lists

TEST(CountedList, ReadsExactlyTheCountedEntries) {
  // The text is the raw value as the server sends it, and entries is the exact list expected,
  // empty strings included, so a case fixes the length of the result as well as its contents.
  struct Case {
    const char* text;
    std::vector<std::string> entries;
  } cases[] = {
      {"2%a%b%c", {"a", "b"}},  // pieces after the N-th are ignored
      {"3%a", {"a", "", ""}},   // missing entries read empty
      {"1%%x", {""}},           // an empty entry is still an entry
      {"0%a%b", {}},            // count 0
      {"0", {}},                // the value of a missing key
      {"", {}},
      {"-4%a%b", {}},              // a negative count reads nothing
      {"x%a%b", {}},               // a count that is not a number is 0
      {"2abc%a%b%c", {"a", "b"}},  // the C conversion stops at the first non-digit
  };
  // Whole vectors are compared, so a surplus entry fails just as a wrong one does. The text after
  // the check names the failing case.
  for (const Case& c : cases) EXPECT_EQ(GameDataParser::countedEntries(c.text), c.entries) << c.text;
}

// 2147483647 is the largest 32-bit int, so a loop bounded by the count alone would not end in
// reasonable time, and adding one to the count would overflow.
TEST(CountedList, AHugeCountStopsAtTheSplitTable) {
  auto entries = GameDataParser::countedEntries("2147483647%a");
  // The split table has 20000 slots and slot 0 holds the count, which leaves 20000 - 1 = 19999
  // entries. Asserted rather than expected, because the checks below index up to 19998.
  ASSERT_EQ(entries.size(), 19999u);
  // The one real piece comes first. The remaining entries have no text behind them and read empty.
  EXPECT_EQ(entries[0], "a");
  EXPECT_EQ(entries[19998], "");
}

// ---------------------------------------------------------------- each key

TEST(CatalogueKeys, GoodsListsHoldIdPriceAmountFromIdAmountPrice) {
  // On the wire a record is id$amount$price, so 11$60$6 is 60 units for 6. Amount and price differ
  // in both records, so a swap of the two fields shows.
  auto goods = GameDataParser::parseGoods("2%11$60$6%12$330$30");
  ASSERT_EQ(goods.size(), 2u);
  EXPECT_EQ(goods[0].goodsId, 11);
  EXPECT_EQ(goods[0].amount, 60);
  EXPECT_EQ(goods[0].price, 6);
  EXPECT_EQ(goods[1].goodsId, 12);
  EXPECT_EQ(goods[1].amount, 330);
  EXPECT_EQ(goods[1].price, 30);
  // Malformed fields and short records read 0.
  goods = GameDataParser::parseGoods("3%x$5%7%1$2$3$4");
  // The three pieces are x$5, 7 and 1$2$3$4. The first has a bad id and no price, the second has
  // an id alone, and the third has a fourth field that is ignored.
  ASSERT_EQ(goods.size(), 3u);
  EXPECT_EQ(goods[0].goodsId, 0);
  EXPECT_EQ(goods[0].amount, 5);
  EXPECT_EQ(goods[0].price, 0);
  EXPECT_EQ(goods[1].goodsId, 7);
  EXPECT_EQ(goods[1].amount, 0);
  EXPECT_EQ(goods[2].price, 3);
}

TEST(CatalogueKeys, PropListWithCountTwoAndThreeEntriesStoresTwo) {
  // A prop record is type$price$unlockGrade, with the price second where goods have the amount.
  // The count of 2 wins over the three records present, so 23$900$5 is dropped.
  auto props = GameDataParser::parseProps("2%21$500$1%22$800$3%23$900$5");
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0].type, PROPS_COLOURBALL);
  EXPECT_EQ(props[0].price, 500);
  EXPECT_EQ(props[0].unlockGrade, 1);
  EXPECT_EQ(props[1].type, PROPS_ALARMCLOCK);
  EXPECT_EQ(props[1].price, 800);
  EXPECT_EQ(props[1].unlockGrade, 3);
}

TEST(CatalogueKeys, BuffsReadTypeActiveValue) {
  // The third record, 2$7$x, tests two conversions at once: flag 7 counts as set, and the value x
  // becomes 0 without making the buff inactive.
  auto buffs = GameDataParser::parseBuffers("3%1$1$1.5%3$0$0.9%2$7$x");
  ASSERT_EQ(buffs.size(), 3u);
  EXPECT_EQ(buffs[0].type, BUFFER_TIME);
  EXPECT_TRUE(buffs[0].active);
  EXPECT_FLOAT_EQ(buffs[0].value, 1.5f);
  EXPECT_EQ(buffs[1].type, BUFFER_DISCOUNT);
  EXPECT_FALSE(buffs[1].active);
  EXPECT_FLOAT_EQ(buffs[1].value, 0.9f);
  EXPECT_TRUE(buffs[2].active) << "any non-zero flag is active";
  EXPECT_FLOAT_EQ(buffs[2].value, 0.0f);
  EXPECT_FALSE(GameDataParser::parseBuffers("1%2$yes$1")[0].active) << "a flag that is not a number is false";
}

TEST(CatalogueKeys, FixedPositionRecords) {
  // There is no count in front here: piece 0 is the bullet factor and piece 1 the prop factor.
  DiscountInfo d = GameDataParser::parseDiscounts("0.9%0.75");
  EXPECT_FLOAT_EQ(d.bullet, 0.9f);
  EXPECT_FLOAT_EQ(d.prop, 0.75f);
  // A lone 0 is what a missing key reads as. It gives 0 for both factors, not 1.
  d = GameDataParser::parseDiscounts("0");
  EXPECT_FLOAT_EQ(d.bullet, 0.0f);
  EXPECT_FLOAT_EQ(d.prop, 0.0f);

  // Four pieces: two flags, six wheel numbers joined by $, then three prop ids joined the same
  // way.
  LuckInfo l = GameDataParser::parseLuck("1%0%100$2$300$1$20$3%21$23$25");
  EXPECT_TRUE(l.firstFreeTurn);
  EXPECT_FALSE(l.firstCrystalTurn);
  EXPECT_EQ(l.wheelContent, (std::array<int, 6>{100, 2, 300, 1, 20, 3}));
  EXPECT_EQ(l.propConfig, (std::array<int, 3>{21, 23, 25}));
  // Flag 7 is true and flag x is false. The wheel has two of its six numbers and the prop piece is
  // absent, so the gaps are filled with 0 and the arrays keep their fixed sizes.
  l = GameDataParser::parseLuck("7%x%5$6");
  EXPECT_TRUE(l.firstFreeTurn);
  EXPECT_FALSE(l.firstCrystalTurn);
  EXPECT_EQ(l.wheelContent, (std::array<int, 6>{5, 6, 0, 0, 0, 0}));
  EXPECT_EQ(l.propConfig, (std::array<int, 3>{0, 0, 0}));

  // The seven days come without a count, so the first piece, 100, is already day one. Treating it
  // as a count would shift the whole week.
  EXPECT_EQ(GameDataParser::parseDailySign("100%200%1%300%2%500%10"),
            (std::array<int, 7>{100, 200, 1, 300, 2, 500, 10}));
  // Days that the text does not reach read 0.
  EXPECT_EQ(GameDataParser::parseDailySign("100%200"), (std::array<int, 7>{100, 200, 0, 0, 0, 0, 0}));

  // The pieces are the flag, the free turn's result and the paid turn's result, in that order.
  TurnInfo t = GameDataParser::parseTurnInfo("1%3%5");
  EXPECT_TRUE(t.turnAvailable);
  EXPECT_EQ(t.freeTurnResult, 3);
  EXPECT_EQ(t.paidTurnResult, 5);
  t = GameDataParser::parseTurnInfo("0");
  EXPECT_FALSE(t.turnAvailable);
  EXPECT_EQ(t.freeTurnResult, 0);

  // The pieces are a count, the stages joined by * and the extra number. In 2%5*10%3 the count 2
  // covers stages 5 and 10, and 3 is the extra.
  NewStageInfo n = GameDataParser::parseNewStage("2%5*10%3");
  EXPECT_EQ(n.stages, (std::vector<int>{5, 10}));
  EXPECT_EQ(n.stageExtra, 3);
  // The count decides the length of the list: 3 with a single stage given yields 5, 0, 0. The
  // extra is still taken from the third piece.
  n = GameDataParser::parseNewStage("3%5%1");
  EXPECT_EQ(n.stages, (std::vector<int>{5, 0, 0}));
  EXPECT_EQ(n.stageExtra, 1);
  // The count also cuts the list: with 1, stages 5 and 6 are ignored.
  n = GameDataParser::parseNewStage("1%4*5*6");
  EXPECT_EQ(n.stages, (std::vector<int>{4}));
  EXPECT_TRUE(GameDataParser::parseNewStage("0").stages.empty());
}

TEST(CatalogueKeys, LevelUpKeepsItsNumbersWhenTheFlagIsNotSet) {
  // The second argument is the record held so far. With the flag set, its numbers are replaced by
  // those in the text.
  UpLevelInfo last = GameDataParser::parseUpLevel("1%5%300", UpLevelInfo{});
  EXPECT_TRUE(last.leveledUp);
  EXPECT_EQ(last.upLevelValue, 5);
  EXPECT_EQ(last.upLevelExtra, 300);
  // The 9s would show up if numbers were copied without the flag. The other texts cover a bare 0,
  // a flag that is not a number and an empty value.
  for (const char* text : {"0%9%9", "0", "no%9%9", ""}) {
    // The result goes into a new variable, so last keeps 5 and 300 as the starting point for the
    // next text.
    UpLevelInfo next = GameDataParser::parseUpLevel(text, last);
    EXPECT_FALSE(next.leveledUp) << text;
    EXPECT_EQ(next.upLevelValue, 5) << text;
    EXPECT_EQ(next.upLevelExtra, 300) << text;
  }
}

// Every reader of a server text gets the hostile shapes of the issue and finishes quickly.
TEST(CatalogueKeys, HostileTextsReadAsEmptyOrZeroInBoundedTime) {
  // The first five texts flood one separator each. Then come a large count with nothing but
  // separators, a small count whose first entry is a run of $, and a count of 50000 digits that
  // fits no integer. The order matters, because index 5 is used again below.
  const std::string separators[] = {std::string(100000, '%'),        std::string(100000, '$'),
                                    std::string(100000, '*'),        std::string(100000, '^'),
                                    std::string(100000, '/'),        "99999" + std::string(100000, '%'),
                                    "3%" + std::string(100000, '$'), std::string(50000, '9') + "%1$2$3"};
  // One time limit covers the eight texts through ten readers, plus the extra prop parse at the
  // end.
  const double start = nowSeconds();
  for (const std::string& s : separators) {
    auto goods = GameDataParser::parseGoods(s);
    // The bitwise or is 0 only if the three fields are all 0. For the last text this also means
    // that the 50000-digit count must not be taken as positive: the record 1$2$3 behind it would
    // give id 1.
    for (const Good& g : goods) EXPECT_EQ(g.goodsId | g.price | g.amount, 0);
    auto props = GameDataParser::parseProps(s);
    EXPECT_LE(props.size(), 19999u);
    // The results from here on are dropped. These calls have to return without crashing and within
    // the time limit.
    GameDataParser::parseBuffers(s);
    GameDataParser::parseDiscounts(s);
    GameDataParser::parseLuck(s);
    GameDataParser::parseZuanShi(s);
    GameDataParser::parseDailySign(s);
    GameDataParser::parseTurnInfo(s);
    GameDataParser::parseUpLevel(s, UpLevelInfo{});
    GameDataParser::parseNewStage(s);
  }
  // 99999 counted then 100000 separators: as many zero entries as the split table reaches.
  EXPECT_EQ(GameDataParser::parseProps(separators[5]).size(), 19999u);
  EXPECT_LT(nowSeconds() - start, 5.0);
}

// ---------------------------------------------------------------- lookups

TEST(CatalogueLookups, GoodsTypeOutsideTheThreeReadsListZeroAndWritesNothing) {
  // The harness does not launch the game, so the catalogue holds nothing but what the case puts
  // there.
  AppHarness app(quietStart());
  gdm()->setGoodsInfo(GOODS_DIAMOND, "1%1$60$6");
  gdm()->setGoodsInfo(GOODS_HEART, "1%3$5$10");
  // Types 3 and -1 lie just outside the valid range on either side. The 9s would be visible below
  // if either write landed in a real list.
  gdm()->setGoodsInfo(3, "1%9$9$9");
  gdm()->setGoodsInfo(-1, "1%9$9$9");
  // An unknown type reads the diamond list, whose record has id 1. The caller gets a usable list
  // and no sign that the type was wrong.
  EXPECT_EQ(gdm()->getGoodsInfo(7)[0].goodsId, 1);
  EXPECT_EQ(gdm()->getGoodsInfo(-1)[0].goodsId, 1);
  EXPECT_EQ(gdm()->getGoodsInfo(GOODS_HEART)[0].goodsId, 3);
  // This list was never set, so an entry here would mean that a write with a bad type had spilled
  // into it.
  EXPECT_TRUE(gdm()->getGoodsInfo(GOODS_MINT).empty());
}

TEST(CatalogueLookups, PropLookupFallsBackToTheFirstEntryThenToZeros) {
  AppHarness app(quietStart());
  // With an empty list there is no first entry to fall back on, so a record of zeros comes back.
  EXPECT_EQ(gdm()->getProsInf(PROPS_BOMB).type, 0);
  EXPECT_EQ(gdm()->getProsInf(PROPS_BOMB).price, 0);
  // Type 23 appears twice, with prices 900 and 1, to show which of the two the lookup takes.
  gdm()->setProsInf("3%22$800$3%23$900$5%23$1$1");
  EXPECT_EQ(gdm()->getProsInf(PROPS_BOMB).price, 900) << "the first entry of that type";
  // The fallback returns the first record as it is, with its own type 22. A caller can tell a hit
  // from a fallback only by comparing the type with the one it asked for.
  PropsInf missing = gdm()->getProsInf(PROPS_SUPERFRENZY);
  EXPECT_EQ(missing.type, PROPS_ALARMCLOCK);
  EXPECT_EQ(missing.price, 800);
  EXPECT_EQ(gdm()->getUnlockGrade(PROPS_BOMB), 5);
  // The grade lookup does not share that fallback: a prop that is not listed gives 1, not the
  // first entry's 3.
  EXPECT_EQ(gdm()->getUnlockGrade(PROPS_SUPERFRENZY), 1);
}

TEST(CatalogueLookups, UnlockFollowsThePlayersLevel) {
  AppHarness app(quietStart());
  // The alarm clock needs level 3 and the bomb level 5, so a level 3 player must get the first and
  // not the second.
  gdm()->setProsInf("2%22$800$3%23$900$5");
  // A fresh profile is level 1.
  EXPECT_FALSE(gdm()->isUnLock(PROPS_ALARMCLOCK));
  // A prop that is not listed has unlock grade 1, which a level 1 player already meets.
  EXPECT_TRUE(gdm()->isUnLock(PROPS_SUPERFRENZY)) << "a prop the list does not hold is free";
  // 1000 + 2267 experience reach level 3.
  UserManager::shareManager()->freshUserData("7%cat%3%0%3267");
  // Asserted first, because the two checks below mean something only at level 3.
  ASSERT_EQ(UserManager::shareManager()->getUserInfo().grade, 3);
  // Level 3 against grade 3: reaching the grade exactly is enough.
  EXPECT_TRUE(gdm()->isUnLock(PROPS_ALARMCLOCK));
  EXPECT_FALSE(gdm()->isUnLock(PROPS_BOMB));
}

TEST(CatalogueLookups, AMissingBuffIsInactive) {
  AppHarness app(quietStart());
  gdm()->setBufferInf("2%1$1$1.2%3$1$0.8");
  // Unlike props, buffs have no fallback to the first entry. If they had, the active time buff
  // with value 1.2 would come back here.
  bufferInf attack = gdm()->getBufferInf(BUFFER_ATTACK);
  EXPECT_EQ(attack.type, 0);
  EXPECT_FALSE(attack.active);
  EXPECT_FLOAT_EQ(attack.value, 0.0f);
  EXPECT_TRUE(gdm()->getBufferInf(BUFFER_TIME).active);
  EXPECT_FLOAT_EQ(gdm()->getBufferInf(BUFFER_DISCOUNT).value, 0.8f);
}

TEST(CatalogueLookups, DiamondPricesByIndexAndTheLastEntry) {
  AppHarness app(quietStart());
  // Before a list is set, the last entry reads 0 instead of reaching into an empty list.
  EXPECT_EQ(gdm()->getLastZuanShi(), 0);
  // The leading 8 is the count and is not stored, so index 0 is 10 and index 7 is 88.
  gdm()->setFrameZuanShiInfo("8%10%12%15%20%5%30%10%88");
  EXPECT_EQ(gdm()->getZuanShiByIndex(0), 10);
  EXPECT_EQ(gdm()->getZuanShiByIndex(3), 20);
  EXPECT_EQ(gdm()->getZuanShiByIndex(4), 5);
  // The price 10 also stands at index 0, which shows that entries are found by position and
  // repeats are kept.
  EXPECT_EQ(gdm()->getZuanShiByIndex(6), 10);
  EXPECT_EQ(gdm()->getLastZuanShi(), 88);
  // Index 8 is one past the last of the eight entries, and -1 is one before the first. Both read
  // 0.
  EXPECT_EQ(gdm()->getZuanShiByIndex(8), 0);
  EXPECT_EQ(gdm()->getZuanShiByIndex(-1), 0);
}

TEST(CatalogueLookups, EverySetterReplacesItsRecordWhole) {
  AppHarness app(quietStart());
  gdm()->setDailySignInfo("1%2%3%4%5%6%7");
  // The second text is shorter on purpose: days 3 to 7 would keep their old values if the setter
  // merged instead of replacing.
  gdm()->setDailySignInfo("10%20");
  EXPECT_EQ(gdm()->getDailySignInfo(), (std::array<int, 7>{10, 20, 0, 0, 0, 0, 0}));
  gdm()->setProsInf("2%21$1$1%22$1$1");
  gdm()->setProsInf("1%25$2$2");
  ASSERT_EQ(gdm()->getProsList().size(), 1u);
  gdm()->setmonster("2%5*10%1");
  gdm()->setmonster("1%15%0");
  EXPECT_EQ(gdm()->getmonster().stages, (std::vector<int>{15}));
  gdm()->setUpLevel("1%4%100");
  // This record is the exception: with the flag at 0 the flag alone changes, and the 4 and 100 of
  // the call before stay.
  gdm()->setUpLevel("0%0%0");
  EXPECT_FALSE(gdm()->getUpLevel().leveledUp);
  EXPECT_EQ(gdm()->getUpLevel().upLevelValue, 4);
  EXPECT_EQ(gdm()->getUpLevel().upLevelExtra, 100);
  gdm()->setTurnInfo("1%2%3");
  EXPECT_TRUE(gdm()->getTurnInfo().turnAvailable);
  EXPECT_EQ(gdm()->getTurnInfo().paidTurnResult, 3);
  gdm()->setJiangliBeishu("3");
  EXPECT_EQ(gdm()->getJiangliBeishu(), 3);
  // A text that is not a number stores 0. It does not leave the 3 in place.
  gdm()->setJiangliBeishu("x");
  EXPECT_EQ(gdm()->getJiangliBeishu(), 0);
  gdm()->setluckInf("0%1%1$2$3$4$5$6%21$22$23");
  // The catalogue hands out the wheel and the prop ids as vectors, while the parser keeps them in
  // fixed arrays.
  EXPECT_EQ(gdm()->getWheelContent(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(gdm()->getPropConfig(), (std::vector<int>{21, 22, 23}));
  gdm()->initDiscountInfo("0.8%0.5");
  EXPECT_FLOAT_EQ(gdm()->getZiDanDiscount(), 0.8f);
  EXPECT_FLOAT_EQ(gdm()->getDaoJuDiscount(), 0.5f);
}

// ---------------------------------------------------------------- one reply's content

TEST(CatalogueReply, FreshGameDataReadsEveryKeyAndAMissingKeyEmptiesIt) {
  AppHarness app(quietStart());
  // The block is key=value pairs joined by &. Keys are matched byte for byte, so spellings such as
  // thewList and bullentin must stay as they are, or their values read as missing.
  const std::string content =
      "userInfo=7%cat&diamondList=1%1$60$6&coinList=2%2$1000$10%3$5000$45&thewList=1%4$5$10"
      "&propList=2%21$500$1%22$800$3&bullentin=1*0$1$t$hello&buffInfo=1%2$1$1.5"
      "&turntableInfo=1%1%1$2$3$4$5$6%21$23$25&disInfo=0.9%0.8"
      "&timeOutMessage=1%0$0$$1$5&reChargeWelfareInfo=1$60$1/10$0&vigourWelfareInfo=2$30$2/100$1";
  gdm()->freshGameData(content);
  EXPECT_EQ(gdm()->getGoodsInfo(GOODS_DIAMOND).size(), 1u);
  EXPECT_EQ(gdm()->getGoodsInfo(GOODS_MINT)[1].amount, 5000);
  EXPECT_EQ(gdm()->getGoodsInfo(GOODS_HEART)[0].price, 10);
  EXPECT_EQ(gdm()->getProsInf(PROPS_ALARMCLOCK).price, 800);
  ASSERT_TRUE(gdm()->IsHaveAnnouncement());
  EXPECT_EQ(gdm()->getAnnouncementPic().announceContent, "hello");
  EXPECT_TRUE(gdm()->getBufferInf(BUFFER_ATTACK).active);
  EXPECT_EQ(gdm()->getWheelContent()[5], 6);
  EXPECT_FLOAT_EQ(gdm()->getDaoJuDiscount(), 0.8f);
  // In 1%0$0$$1$5 the last two fields are the kind of reward and its amount: kind 1 is crystal, so
  // crystal is 5.
  EXPECT_EQ(gdm()->getActivityInfo().crystal, 5);
  EXPECT_EQ(gdm()->getWelfareInfo(WELFARE_RECHARGE)[0].threshold, 60);
  // The last field of a rung is its claimed flag: 2$30$2/100$1 ends in 1, while the recharge rung
  // above ends in 0.
  EXPECT_TRUE(gdm()->getWelfareInfo(WELFARE_VIGOUR)[0].claimed);

  // The server sends the whole block every time: a key left out reads "0" and empties its data.
  gdm()->freshGameData("userInfo=7%cat&diamondList=0");
  // This key was sent with the value 0, while the coin list below was left out altogether. Both
  // ways lead to an empty list.
  EXPECT_TRUE(gdm()->getGoodsInfo(GOODS_DIAMOND).empty());
  EXPECT_TRUE(gdm()->getGoodsInfo(GOODS_MINT).empty());
  EXPECT_TRUE(gdm()->getProsList().empty());
  EXPECT_TRUE(gdm()->getBufferList().empty());
  // The wheel keeps its six places and fills them with 0, so code that indexes it stays in range.
  EXPECT_EQ(gdm()->getWheelContent(), (std::vector<int>(6, 0)));
  EXPECT_FLOAT_EQ(gdm()->getZiDanDiscount(), 0.0f);
  // A welfare "0" is one empty rung.
  ASSERT_EQ(gdm()->getWelfareInfo(WELFARE_RECHARGE).size(), 1u);
  EXPECT_EQ(gdm()->getWelfareInfo(WELFARE_RECHARGE)[0].threshold, 0);
  // The announcements of this login were taken already; the compensation is kept until the next.
  EXPECT_TRUE(gdm()->IsHaveAnnouncement());
  EXPECT_EQ(gdm()->getActivityInfo().crystal, 5);
}

TEST(CatalogueReply, HostileContentNeverBreaksTheParse) {
  AppHarness app(quietStart());
  // The last text is given its length, 12: nine characters of propList= and three zero bytes.
  // Without the length the string would end at the first zero byte and the case would test an
  // empty value.
  for (const std::string& content :
       {std::string(100000, '&'), std::string(100000, '='), "propList=" + std::string(100000, '%'),
        "diamondList=2147483647" + std::string(100000, '%'), "bullentin=99999*" + std::string(100000, '^'),
        "timeOutMessage=5%" + std::string(100000, '$'), "reChargeWelfareInfo=" + std::string(100000, '%'),
        std::string("propList=\0\0\0", 12)}) {
    // Clears the login flags before each text. Otherwise the announcement and compensation readers
    // would run for the first reply and skip the hostile texts after it.
    gdm()->loadingAgin();
    gdm()->freshGameData(content);
  }
  // These two checks see the state after the last text, which has neither a coin list nor a
  // compensation.
  EXPECT_TRUE(gdm()->getGoodsInfo(GOODS_MINT).empty());
  EXPECT_EQ(gdm()->getActivityInfo(), ACTIVITY{});
}

// ---------------------------------------------------------------- per-login state

TEST(CatalogueState, InitialValuesAndTheClaimContext) {
  AppHarness app(quietStart());
  EXPECT_EQ(gdm()->getLoveTime(), -100);
  EXPECT_FALSE(gdm()->getAutoLogin());
  EXPECT_EQ(gdm()->getRankingType(), RANKING_CITY);
  // The two flags start with opposite values: the announcement flag is true while the list is
  // still to be taken, and the compensation flag turns true once one has been taken.
  EXPECT_TRUE(gdm()->getAnnouncementFlag());
  EXPECT_FALSE(gdm()->getCompensationFlag());

  // The three numbers of a claim are separate fields. They get different values here, so a getter
  // that returns the wrong one is caught.
  gdm()->setLingQuFrameType(2);
  gdm()->setLingQuRewardType(0);
  gdm()->setLingQuNum(150);
  EXPECT_EQ(gdm()->getLingQuFrameType(), 2);
  EXPECT_EQ(gdm()->getLingQuRewardType(), 0);
  EXPECT_EQ(gdm()->getLingQuNum(), 150);
  gdm()->setLoveTime(600);
  EXPECT_EQ(gdm()->getLoveTime(), 600);
  gdm()->setAutoLogin(true);
  EXPECT_TRUE(gdm()->getAutoLogin());
}

TEST(CatalogueState, LoadingAginResetsOnlyTheLoginFlags) {
  AppHarness app(quietStart());
  // Each state is first moved away from its starting value, so that a reset and a value left alone
  // can be told apart below.
  gdm()->setRankingType(RANKING_WORLD);
  gdm()->setAutoLogin(true);
  gdm()->setLoveTime(321);
  gdm()->setGoodsInfo(GOODS_DIAMOND, "1%1$60$6");
  gdm()->setAnnouncementPic("1*0$0$$a");
  gdm()->setTimeOutMessage("1%0$0$$2$100");
  // Taking the announcements and the compensation must have flipped both flags, or the reset
  // checked below would prove nothing.
  ASSERT_FALSE(gdm()->getAnnouncementFlag());
  ASSERT_TRUE(gdm()->getCompensationFlag());
  gdm()->loadingAgin();
  EXPECT_EQ(gdm()->getRankingType(), RANKING_CITY);
  EXPECT_TRUE(gdm()->getAnnouncementFlag());
  EXPECT_FALSE(gdm()->getCompensationFlag());
  // The rest stays until the next login reply replaces it.
  EXPECT_TRUE(gdm()->getAutoLogin()) << "the automatic login happens once per process";
  EXPECT_EQ(gdm()->getLoveTime(), 321);
  EXPECT_EQ(gdm()->getGoodsInfo(GOODS_DIAMOND).size(), 1u);
  // The reward was 2$100, and kind 2 is mint. Clearing the compensation flag does not clear the
  // stored reward.
  EXPECT_EQ(gdm()->getActivityInfo().mint, 100);
}

TEST(CatalogueState, EnterBackgroundTimeWritesTheMomentOrZero) {
  AppHarness app(quietStart());
  auto* store = eng::UserDefault::getInstance();
  // Argument 0 stores the current second of the game clock, and argument 1 stores 0. The value
  // expected below, 1798797600, is 2027-01-01 10:00 UTC.
  gdm()->setEnterBackgroundTime(0);
  EXPECT_EQ(store->getIntegerForKey("wss_lastlovetime"), 1798797600);
  // Reading the store again from its file shows that the setter saved the value and did not just
  // change it in memory.
  store->reload();
  EXPECT_EQ(store->getIntegerForKey("wss_lastlovetime"), 1798797600) << "flushed";
  gdm()->setEnterBackgroundTime(2);
  EXPECT_EQ(store->getIntegerForKey("wss_lastlovetime"), 1798797600) << "other values do nothing";
  gdm()->setEnterBackgroundTime(1);
  EXPECT_EQ(store->getIntegerForKey("wss_lastlovetime"), 0);
}

TEST(CatalogueState, TheCatalogueGoesWithTheApplication) {
  {
    // The inner block ends this harness before the next one starts, and its catalogue goes with
    // it. That is why gdm() is asked anew each time and no pointer is kept across the two.
    AppHarness app(quietStart());
    gdm()->setGoodsInfo(GOODS_DIAMOND, "1%1$60$6");
    gdm()->setLoveTime(5);
  }
  AppHarness app(quietStart());
  EXPECT_TRUE(gdm()->getGoodsInfo(GOODS_DIAMOND).empty());
  EXPECT_EQ(gdm()->getLoveTime(), -100);
}

// ---------------------------------------------------------------- the name filter

TEST(NameFilter, AListedWordAnywhereInTheNameRefusesIt) {
  // The words stand one to a line, as in the word file. A word is refused wherever its bytes occur
  // in the name, so an empty line must be skipped: an empty word is found in any name.
  struct Case {
    const char* words;
    const char* name;
    bool refused;
  } cases[] = {
      {"bad\nugly", "xxbadxx", true},  // inside a longer name, not only as a whole word
      {"bad\nugly", "uglycat", true},  // the last word (no line break after it)
      {"bad\nugly", "good cat", false},
      {"bad\nugly", "", false},
      {"bad\nugly\n", "good cat", false},  // a trailing line break must not refuse every name
      {"bad\n\nugly", "good cat", false},  // nor an empty line
      {"bad\r\nugly\r\n", "verybad", true},
      {"", "anything", false},
      {"Bad", "bad", false},  // bytes, not letters
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameDataParser::containsListedWord(c.words, c.name), c.refused) << c.words << " / " << c.name;
}

TEST(NameFilter, ReadsTheShippedWordFile) {
  AppHarness app(quietStart());
  // The u8 prefix gives UTF-8 bytes, which is how the word file is matched. A plain literal would
  // be GBK here and would not be found.
  EXPECT_TRUE(gdm()->sensitiveWord(reinterpret_cast<const char*>(u8"我是官方客服")));
  EXPECT_TRUE(gdm()->sensitiveWord("superadmin1"));
  EXPECT_FALSE(gdm()->sensitiveWord(reinterpret_cast<const char*>(u8"快乐的小猫咪")));
  EXPECT_FALSE(gdm()->sensitiveWord("Tom"));
}

TEST(NameFilter, TheFileIsReadAgainOnEveryCall) {
  AppHarness app(quietStart());
  namespace fs = std::filesystem;
  fs::path dir = fs::path(app.dataDir()) / "words";
  fs::create_directories(dir / "GameFont");
  // The second argument puts this folder ahead of the shipped one, so its word file hides the
  // shipped file for as long as it exists.
  eng::FileUtils::getInstance()->addSearchPath(dir.string(), true);
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the next look-up. Opening it also empties the old contents.
  auto write = [&](const std::string& s) { std::ofstream(dir / "GameFont/minggan.xml", std::ios::binary) << s; };
  write("meow");
  EXPECT_TRUE(gdm()->sensitiveWord("bigmeow"));
  EXPECT_FALSE(gdm()->sensitiveWord("purr"));
  // No reset call follows the rewrite: the very next look-up has to see the new word.
  write("meow\npurr");
  EXPECT_TRUE(gdm()->sensitiveWord("purr"));
  fs::remove(dir / "GameFont/minggan.xml");
  // Back to the shipped list.
  EXPECT_FALSE(gdm()->sensitiveWord("purr"));
  EXPECT_TRUE(gdm()->sensitiveWord("admin"));
}

// ---------------------------------------------------------------- rankings

TEST(Ranking, EntriesByKeyWithMissingKeysReadAsZero) {
  // Entries are split by % and their key=value pairs by a semicolon. The second entry has two keys
  // only, to show what the others read as.
  const std::string text =
      "2%uid=7;img=3;uname=Mimi;sex=1;score=5200;play_level=6;user_level=9;lng=121.5;lat=31.25;city=SH;"
      "max_score=9100;max_level=12;gift_type=1;max_pet_id=4%uname=NoKeys;score=12abc";
  std::vector<Friend> list = GameDataParser::parseRanking(text);
  ASSERT_EQ(list.size(), 2u);
  const Friend& a = list[0];
  EXPECT_EQ(a.uid, 7);
  EXPECT_EQ(a.img, "3");
  EXPECT_EQ(a.uname, "Mimi");
  EXPECT_EQ(a.sex, 1);
  EXPECT_EQ(a.score, 5200);
  EXPECT_EQ(a.play_level, 6);
  EXPECT_EQ(a.user_level, 9);
  EXPECT_FLOAT_EQ(a.lng, 121.5f);
  EXPECT_FLOAT_EQ(a.lat, 31.25f);
  EXPECT_EQ(a.city, "SH");
  EXPECT_EQ(a.max_score, 9100);
  EXPECT_EQ(a.max_level, 12);
  // The flag comes as the number 1 and is stored as true. In the second entry the missing key
  // reads 0, so it is false.
  EXPECT_TRUE(a.gift_type);
  EXPECT_EQ(a.max_pet_id, 4);
  // "score" is not read out of "max_score", a key left out reads "0", a malformed number stops
  // at its first non-digit.
  const Friend& b = list[1];
  EXPECT_EQ(b.uname, "NoKeys");
  EXPECT_EQ(b.score, 12);
  EXPECT_EQ(b.max_score, 0);
  // Text fields take the missing key's value as it is: the string 0, not an empty string.
  EXPECT_EQ(b.img, "0");
  EXPECT_EQ(b.city, "0");
  EXPECT_FALSE(b.gift_type);
}

TEST(Ranking, AReplyFillsTheCurrentListAndPicturesFollowTheProfilesRule) {
  AppHarness app(quietStart());
  // Any address gets a delivered reply with the body png. It comes from a worker thread, so a
  // picture reaches its entry some frames later, not inside the call that asked for it.
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 200, "png"}; });
  const std::string dir = eng::FileUtils::getInstance()->getWritablePath();
  // This file has to exist before the list arrives, because the check for a stored picture is made
  // when the entry is read.
  std::ofstream(dir + "stored.png") << "png";
  gdm()->setRankingType(RANKING_CITY);
  // Earlier posts are removed so that the count below belongs to this one reply.
  eng::NotificationCenter::getInstance()->clearPostLog();
  gdm()->setRankingInfo(
      "4%uid=1;img=%uid=2;img=5%uid=3;img=http://pics.example/stored.png%uid=4;img=http://pics.example/new.png");
  std::vector<Friend> city = gdm()->getRankingInfo(RANKING_CITY);
  ASSERT_EQ(city.size(), 4u);
  // The four entries cover the four kinds of picture: empty takes picture 1, the number 5 takes
  // picture 5, an address already stored takes the local file, and an address not yet stored shows
  // picture 1 for now.
  EXPECT_EQ(city[0].headFile, "touxiang_1.png");
  EXPECT_EQ(city[1].headFile, "touxiang_5.png");
  EXPECT_EQ(city[2].headFile, dir + "stored.png");
  EXPECT_EQ(city[3].headFile, "touxiang_1.png");  // until its download is stored
  size_t fresh = 0;
  // The comparison adds 1 for a match and 0 otherwise. One post is expected for the whole reply,
  // not one for each entry.
  for (const auto& p : app.posts()) fresh += p.name == "rankFresh";
  EXPECT_EQ(fresh, 1u);
  EXPECT_TRUE(gdm()->getRankingInfo(RANKING_WORLD).empty());
  // Only the picture that was not on the device is fetched, and its entry takes it.
  ASSERT_TRUE(waitFor(
      app, [&] { return gdm()->getRankingInfo(RANKING_CITY)[3].headFile == dir + "new.png"; }, 2));
  // The log holds one address, so the picture that was already on the device was not asked for
  // again.
  const auto& sent = eng::HttpClient::getInstance()->sentLog();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front(), "http://pics.example/new.png");

  // The next reply replaces the list of the then current type only; a type outside 1..3 keeps none.
  gdm()->setRankingType(RANKING_WORLD);
  gdm()->setRankingInfo("1%uid=9");
  // The city list keeps its four entries because the current type, not the text, decides which
  // list a reply replaces.
  EXPECT_EQ(gdm()->getRankingInfo(RANKING_CITY).size(), 4u);
  EXPECT_EQ(gdm()->getRankingInfo(RANKING_WORLD).size(), 1u);
  gdm()->setRankingType(7);
  gdm()->setRankingInfo("1%uid=9");
  EXPECT_TRUE(gdm()->getRankingInfo(7).empty());
  // The call has nothing to check afterwards. It passes if a null text is handled without a crash.
  gdm()->setRankingInfo(nullptr);  // a key the reply left out: an empty list
}

TEST(Ranking, ADownloadedPictureGoesToTheProfileAndTheFirstMatchingEntryOfTheCurrentList) {
  AppHarness app(quietStart());
  const std::string pic = "http://pics.example/face.png";
  gdm()->setRankingType(RANKING_WORLD);
  // No request is delivered, so no download can fill in a picture by itself. It must be installed
  // before the list is set, since that call starts the downloads.
  installScript([](const std::string&) { return ScriptedTransport::Answer{false, 0, {}}; });
  gdm()->setRankingInfo(("2%uid=1;img=" + pic + "%uid=2;img=" + pic).c_str());
  // Called by hand in place of a finished download. True means that the picture found an owner.
  EXPECT_TRUE(gdm()->setHeadPicName(pic, "/d/face.png"));
  std::vector<Friend> world = gdm()->getRankingInfo(RANKING_WORLD);
  EXPECT_EQ(world[0].headFile, "/d/face.png");
  // The second entry has the same address and still shows the default picture, because the search
  // stops at the first match.
  EXPECT_EQ(world[1].headFile, "touxiang_1.png");
  // Another list is not searched: the picture is nobody's, so it is the announcement's.
  gdm()->setRankingType(RANKING_CITY);
  EXPECT_FALSE(gdm()->setHeadPicName(pic, "/d/face.png"));
}
