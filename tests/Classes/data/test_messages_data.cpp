// Announcements, mails, weekly welfare and the compensation block kept by the catalogue.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/GameDataParser.h"

// ---------------------------------------------------------------- announcements

TEST(Announcements, CountTwoWithThreeStoresTwoAndShowsFromTheLast) {
  AppHarness app(quietStart());
  EXPECT_FALSE(gdm()->IsHaveAnnouncement());
  // With nothing stored the getter still returns a usable entry with default values.
  EXPECT_EQ(gdm()->getAnnouncementPic().announceKind, 0);
  EXPECT_EQ(gdm()->getAnnouncementPic().announceContent, "");
  gdm()->removeAnnouncement();  // nothing to remove

  // The number before '*' says how many entries to keep, '^' separates entries and '$' their
  // fields: kind, number, title, content. With a count of 2 the third entry is dropped.
  gdm()->setAnnouncementPic("2*0$11$first$Welcome back^1$12$second$http://host/pic/a.png^0$13$third$x");
  ASSERT_TRUE(gdm()->IsHaveAnnouncement());
  EXPECT_EQ(gdm()->getAnnounceType(), 1) << "the kind of the second";
  announmentInf last = gdm()->getAnnouncementPic();
  EXPECT_EQ(last.announceNumber, 12);
  EXPECT_EQ(last.announceText, "second");
  EXPECT_EQ(last.announceContent, "http://host/pic/a.png");
  // Removing takes off the entry just shown, the last one, so the earlier one comes up next.
  gdm()->removeAnnouncement();
  EXPECT_EQ(gdm()->getAnnounceType(), 0);
  EXPECT_EQ(gdm()->getAnnouncementPic().announceContent, "Welcome back");
  gdm()->removeAnnouncement();
  EXPECT_FALSE(gdm()->IsHaveAnnouncement());
}

TEST(Announcements, OnlyTheFirstOfALoginIsTaken) {
  AppHarness app(quietStart());
  gdm()->setAnnouncementPic("1*0$0$$one");
  // A later text in the same login is ignored, not appended or swapped in.
  gdm()->setAnnouncementPic("2*0$0$$two^0$0$$three");
  ASSERT_TRUE(gdm()->IsHaveAnnouncement());
  EXPECT_EQ(gdm()->getAnnouncementPic().announceContent, "one");
  gdm()->removeAnnouncement();
  gdm()->setAnnouncementPic("1*0$0$$four");
  // Showing and removing the only entry does not reopen the slot; a new text is taken only after
  // loadingAgin().
  EXPECT_FALSE(gdm()->IsHaveAnnouncement());
  gdm()->loadingAgin();
  gdm()->setAnnouncementPic("1*1$0$$five");
  EXPECT_EQ(gdm()->getAnnouncementPic().announceContent, "five");
}

TEST(Announcements, MalformedTexts) {
  struct Case {
    const char* text;
    // The count decides the size, not the entries present: "3*0$0$$a" gives three, the last two
    // blank, and "1" gives one blank entry. A count that is zero, negative or not a number gives
    // none.
    size_t count;
  } cases[] = {{"0", 0}, {"", 0}, {"x*0$0$$a", 0}, {"3*0$0$$a", 3}, {"1", 1}, {"-2*a^b", 0}};
  for (const Case& c : cases) EXPECT_EQ(GameDataParser::parseAnnouncements(c.text).size(), c.count) << c.text;
  auto list = GameDataParser::parseAnnouncements("3*1$2$t$c");
  // Only the first entry was in the text; the other two are padding with default fields.
  EXPECT_EQ(list[0].announceKind, 1);
  EXPECT_EQ(list[1].announceKind, 0);
  EXPECT_EQ(list[2].announceContent, "");
}

// ---------------------------------------------------------------- mails

TEST(Mails, FieldsGoToTheirPlacesAndCountZeroEmptiesTheMailbox) {
  AppHarness app(quietStart());
  // The count comes first, then '%' before each mail. Fields are message id, sender id, sender
  // text, type and content. The '*' and '/' in the first sender text are no separators at this
  // stage, so that reward list is kept as raw text.
  gdm()->setEmailInfo("2%501$0$1*2/100*1/5$-1$Weekly login%502$88$Mimi$2$A heart for you");
  auto mails = gdm()->getEmailInfo();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].messageId, 501);
  EXPECT_EQ(mails[0].senderId, 0);
  EXPECT_EQ(mails[0].senderText, "1*2/100*1/5");
  EXPECT_EQ(mails[0].mailType, -1);
  EXPECT_EQ(mails[0].mailContent, "Weekly login");
  EXPECT_EQ(mails[1].messageId, 502);
  EXPECT_EQ(mails[1].senderId, 88);
  EXPECT_EQ(mails[1].senderText, "Mimi");
  EXPECT_EQ(mails[1].mailType, 2);
  EXPECT_EQ(mails[1].mailContent, "A heart for you");
  // The text has no field for these two, so they keep their defaults.
  EXPECT_EQ(mails[1].reserved, 0);
  EXPECT_EQ(mails[1].reservedText, "");

  gdm()->setEmailInfo("0");
  EXPECT_TRUE(gdm()->getEmailInfo().empty());
  // Two mails are announced but only one, cut short, follows. The absent fields and the absent
  // second mail are filled with zeros and empty strings.
  gdm()->setEmailInfo("2%7$1");
  mails = gdm()->getEmailInfo();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].messageId, 7);
  EXPECT_EQ(mails[0].senderText, "");
  EXPECT_EQ(mails[1].messageId, 0);
}

// ---------------------------------------------------------------- welfare

TEST(Welfare, LaddersAndTheirRewardLists) {
  AppHarness app(quietStart());
  // Unlike mails, a ladder has no leading count: each '%' starts another rung. The fields are id,
  // threshold, reward list and claimed flag; in the list '*' separates items and '/' splits kind
  // from amount.
  gdm()->setWelfareInfo(WELFARE_RECHARGE, "1$60$1/10*2/1000*21/2$0%2$300$3/5$1");
  auto ladder = gdm()->getWelfareInfo(WELFARE_RECHARGE);
  ASSERT_EQ(ladder.size(), 2u);
  EXPECT_EQ(ladder[0].welfareId, 1);
  EXPECT_EQ(ladder[0].threshold, 60);
  EXPECT_FALSE(ladder[0].claimed);
  ASSERT_EQ(ladder[0].rewards.size(), 3u);
  EXPECT_EQ(ladder[0].rewards[0].kind, REWARDKIND_CRYSTAL);
  EXPECT_EQ(ladder[0].rewards[0].amount, 10);
  EXPECT_EQ(ladder[0].rewards[1].kind, REWARDKIND_MINT);
  EXPECT_EQ(ladder[0].rewards[1].amount, 1000);
  EXPECT_EQ(ladder[0].rewards[2].kind, PROPS_COLOURBALL);
  EXPECT_EQ(ladder[0].rewards[2].amount, 2);
  EXPECT_TRUE(ladder[1].claimed);
  EXPECT_EQ(ladder[1].rewards[0].kind, REWARDKIND_HEART);
  // Each ladder has its own store, so filling the recharge one leaves this one empty.
  EXPECT_TRUE(gdm()->getWelfareInfo(WELFARE_VIGOUR).empty());

  // Other types write nothing and read the recharge ladder.
  gdm()->setWelfareInfo(2, "9$9$$1");
  gdm()->setWelfareInfo(-1, "9$9$$1");
  // The text above holds a single rung, so a size of 2 shows that the recharge ladder was not
  // overwritten.
  EXPECT_EQ(gdm()->getWelfareInfo(2).size(), 2u);
  EXPECT_TRUE(gdm()->getWelfareInfo(WELFARE_VIGOUR).empty());

  // "0", the value of a missing key, is one rung of zeros without rewards.
  gdm()->setWelfareInfo(WELFARE_VIGOUR, "0");
  ladder = gdm()->getWelfareInfo(WELFARE_VIGOUR);
  ASSERT_EQ(ladder.size(), 1u);
  EXPECT_EQ(ladder[0].welfareId, 0);
  EXPECT_EQ(ladder[0].threshold, 0);
  EXPECT_TRUE(ladder[0].rewards.empty());
  EXPECT_FALSE(ladder[0].claimed);
  // An empty text is not skipped: it replaces the rung stored before with an empty ladder.
  gdm()->setWelfareInfo(WELFARE_VIGOUR, "");
  EXPECT_TRUE(gdm()->getWelfareInfo(WELFARE_VIGOUR).empty());
}

TEST(Welfare, EveryItemOfARewardListIsRead) {
  AppHarness app(quietStart());
  struct Case {
    const char* text;
    // Each pair is kind and amount. Text that is no number reads as 0, a missing amount is 0, and
    // kinds are not checked here, so -1 passes through.
    std::vector<std::pair<int, int>> items;
  } cases[] = {
      {"1/5*2/100", {{1, 5}, {2, 100}}}, {"", {}},
      {"3/2*", {{3, 2}, {0, 0}}},  // the number of items is one more than the '*'
      {"x/y*21", {{0, 0}, {21, 0}}},     {"-1/2", {{-1, 2}}},
  };
  for (const Case& c : cases) {
    auto rewards = gdm()->getEveryWelfare(c.text);
    std::vector<std::pair<int, int>> got;
    for (const WELFAREPROP& r : rewards) got.emplace_back(r.kind, r.amount);
    EXPECT_EQ(got, c.items) << c.text;
  }
}

// ---------------------------------------------------------------- compensation

TEST(Compensation, EntryTypesAddUp) {
  struct Case {
    const char* text;
    // The expected block is the sum over all entries of a text. After the leading count, an
    // entry's third field is a reward list, its fourth the type and its fifth the amount. Types 1,
    // 2 and 3 pay diamonds, mint and hearts from the amount; type -2 pays from the list; type -1
    // sets the marker the amount names, where 1 and 3 exist and 4 does nothing.
    ACTIVITY expected;
  };
  // Starts from a default block, so a case names only the fields it expects to change.
  auto block = [](auto fill) {
    ACTIVITY a;
    fill(a);
    return a;
  };
  Case cases[] = {
      // Type -2: the first item is ignored whatever it holds; then diamonds 5, mint 100, one colour ball.
      {"1%0$0$3/999*1/5*2/100*21/1$-2$0", block([](ACTIVITY& a) {
         a.crystal = 5;
         a.mint = 100;
         a.prop21 = 1;
       })},
      {"3%0$0$$1$10%0$0$$2$200%0$0$$3$2", block([](ACTIVITY& a) {
         a.crystal = 10;
         a.mint = 200;
         a.heart = 2;
       })},
      {"3%0$0$$-1$1%0$0$$-1$3%0$0$$-1$4", block([](ACTIVITY& a) {
         a.marker1 = 1;
         a.marker3 = 1;
       })},
      // Amounts of one kind add up, across entries and inside a list.
      {"2%0$0$h*22/1*22/2*1/1$-2$0%0$0$$1$4", block([](ACTIVITY& a) {
         a.prop22 = 3;
         a.crystal = 5;
       })},
      // The walk stops at the first empty item; unknown kinds and types do nothing.
      {"1%0$0$h*23/1**24/9$-2$0", block([](ACTIVITY& a) { a.prop23 = 1; })},
      {"2%0$0$h*29/5*0/5*-1/2*28/1$-2$0%0$0$$7$100", block([](ACTIVITY& a) {
         a.marker2 = 1;
         a.prop28 = 1;
       })},
      {"0", ACTIVITY{}},
      {"5", ACTIVITY{}},
      {"1%junk", ACTIVITY{}},
      // Hostile amounts saturate instead of wrapping around.
      {"2%0$0$$2$2147483647%0$0$$2$2147483647", block([](ACTIVITY& a) { a.mint = INT_MAX; })},
  };
  for (const Case& c : cases) EXPECT_EQ(GameDataParser::parseActivity(c.text), c.expected) << c.text;
}

TEST(Compensation, KeptUntilTheNextLoginOnceItArrived) {
  AppHarness app(quietStart());
  gdm()->setTimeOutMessage("0");
  EXPECT_EQ(gdm()->getActivityInfo(), ACTIVITY{});
  // "0" means no compensation and must not raise the flag.
  EXPECT_FALSE(gdm()->getCompensationFlag());

  gdm()->freshGameData("timeOutMessage=1%0$0$$2$300");
  EXPECT_TRUE(gdm()->getCompensationFlag());
  EXPECT_EQ(gdm()->getActivityInfo().mint, 300);
  // Within one login, silence about compensation does not mean it is gone.
  gdm()->freshGameData("diamondList=0");  // a reply without compensation keeps the block
  EXPECT_EQ(gdm()->getActivityInfo().mint, 300);

  gdm()->loadingAgin();
  EXPECT_EQ(gdm()->getActivityInfo().mint, 300) << "nothing is zeroed before a reply";
  // The first reply after loadingAgin() decides: it brings no compensation, so the old block is
  // cleared now.
  gdm()->freshGameData("diamondList=0");
  EXPECT_EQ(gdm()->getActivityInfo(), ACTIVITY{});

  // A second compensation replaces the first whole.
  gdm()->setTimeOutMessage("1%0$0$$3$1");
  gdm()->setTimeOutMessage("1%0$0$$1$2");
  ACTIVITY a = gdm()->getActivityInfo();
  // The heart of the first text must be gone; merging the two would leave 1 here.
  EXPECT_EQ(a.heart, 0);
  EXPECT_EQ(a.crystal, 2);
}

TEST(Compensation, ClaimScreensSetTheBlockWhole) {
  AppHarness app(quietStart());
  ACTIVITY a;
  a.prop26 = 4;
  a.heart = 1;
  // Takes a ready block instead of server text, so no parsing is involved.
  gdm()->addActivity(a);
  EXPECT_EQ(gdm()->getActivityInfo(), a);
}

TEST(Compensation, RewardLinesInFrameOrderWithoutMarkers) {
  ACTIVITY a;
  // The fields are set out of order on purpose, so the sequence below can only come from
  // rewardLines(). The marker and the kinds left at zero must not produce a line.
  a.prop28 = 1;
  a.prop21 = 2;
  a.heart = 3;
  a.mint = 500;
  a.marker1 = 1;
  a.prop24 = 6;
  std::vector<std::pair<int, int>> got;
  for (const RewardLine& l : a.rewardLines()) got.emplace_back(l.type, l.amount);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                     {GIVE_MINT, 500}, {GIVE_HEART, 3}, {GIVE_PROP_21, 2}, {GIVE_PROP_24, 6}, {GIVE_PROP_28, 1}}));
  EXPECT_TRUE(ACTIVITY{}.rewardLines().empty());
}

TEST(MessageTexts, HostileTextsFinishQuickly) {
  // Long runs of each separator, a large count with empty entries, a list of empty items and an
  // item kind 100000 digits long. Work that grows with the square of the length would show up
  // here.
  const std::string texts[] = {std::string(100000, '%'),
                               std::string(100000, '$'),
                               std::string(100000, '*'),
                               std::string(100000, '/'),
                               std::string(100000, '^'),
                               "19999" + std::string(100000, '%'),
                               "1%0$0$h" + std::string(100000, '*') + "$-2$0",
                               "1%0$0$h*" + std::string(100000, '1') + "/1$-2$0"};
  const double start = nowSeconds();
  for (const std::string& t : texts) {
    GameDataParser::parseAnnouncements(t);
    GameDataParser::parseEmails(t);
    auto welfare = GameDataParser::parseWelfare(t);
    // One rung per '%' would make about 100000 of them; the parser has to stop at a fixed limit.
    EXPECT_LE(welfare.size(), 20000u);
    GameDataParser::parseWelfareRewards(t);
    // None of the texts holds a valid mint reward. The overlong kind in the last one must not wrap
    // around to a known kind such as 2.
    EXPECT_EQ(GameDataParser::parseActivity(t).mint, 0);
  }
  // The limit covers all texts through all five parsers together.
  EXPECT_LT(nowSeconds() - start, 5.0);
}
