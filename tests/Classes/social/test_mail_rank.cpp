// The mailbox's and the rankings' own rules, on the real screens without a server: what each kind
// of mail shows and sends, claim all's one query, the activity bundles, the place of the player's
// new result in the city and world lists, the distance texts and the detail card's pictures, and
// lists with missing or malformed fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/TableView.h"
#include "lobby/AccountUI.h"
#include "lobby/SettleTestSupport.h"
#include "net/HttpManager.h"
#include "social/Emailbox.h"
#include "social/RankView.h"
#include "social/RankingMain.h"
#include "ui/STBButton.h"

namespace {

// What the text and the content mean depends on the kind: a name and an amount for a gift, a
// bundle and a 0 or 1 for an activity, a factor and a buff type for a buff.
EmailInfo mail(int id, int type, std::string senderText, std::string content, int sender = 0) {
  EmailInfo m;
  m.messageId = id;
  m.mailType = type;
  m.senderText = std::move(senderText);
  m.mailContent = std::move(content);
  m.senderId = sender;
  return m;
}

Friend entry(int uid, int score, int maxScore) {
  Friend f;
  f.uid = uid;
  f.uname = "p" + std::to_string(uid);
  f.score = score;
  f.max_score = maxScore;
  return f;
}

// Leaves only the order, so a failing list comparison prints ids and not whole entries.
std::vector<int> uids(const std::vector<Friend>& list) {
  std::vector<int> out;
  for (const Friend& f : list) out.push_back(f.uid);
  return out;
}

}  // namespace

TEST(MailReadings, ClaimAllTakesTheClaimableMailsInListOrder) {
  // Kinds 1, -1 and -3 go into the query. Kinds 0 and 4 have nothing to claim, and the activity
  // mail 14 stays out because its content is "0".
  const std::vector<EmailInfo> mails = {
      mail(11, 0, "hello", "0"),    mail(12, 1, "Tom", "20", 7), mail(13, -1, "0.8", "3"),
      mail(14, -2, "x*2/100", "0"), mail(15, -3, "x*1/5", "1"),  mail(16, 4, "", "0"),
  };
  EXPECT_EQ(Emailbox::claimAllQuery(9, mails), "uid=9&type=1&messageId=12;13;15");
  // With nothing to claim the result is an empty query, not one with a uid and no ids, so a caller
  // can see that there is nothing to send.
  EXPECT_EQ(Emailbox::claimAllQuery(9, {mails[0], mails[3], mails[5]}), "");
}

TEST(MailReadings, BundlesAndBuffTexts) {
  struct BundleCase {
    const char* list;
    int crystal, mint, heart, prop21, marker2;
  };
  for (const BundleCase& c : {
           // After the first piece, which adds nothing here, each piece is kind/amount: 1 is
           // crystal, 2 mint, 3 heart and 21 goes to prop21. So *1/5*2/100*21/1 gives 5, 100 and
           // 1.
           BundleCase{"9/9*1/5*2/100*21/1", 5, 100, 0, 1, 0},
           BundleCase{"x*1/5*1/7*21/1*21/2", 7, 0, 0, 3, 0},  // amounts set, props added up
           BundleCase{"x*3/2**1/50", 0, 0, 2, 0, 0},          // up to the first empty piece
           BundleCase{"x*-1/2*-1/9*99/4", 0, 0, 0, 0, 1},
           BundleCase{"", 0, 0, 0, 0, 0},
           BundleCase{"x*abc/def", 0, 0, 0, 0, 0},
       }) {
    SCOPED_TRACE(c.list);
    const ACTIVITY b = Emailbox::parseBundle(c.list);
    EXPECT_EQ(b.crystal, c.crystal);
    EXPECT_EQ(b.mint, c.mint);
    EXPECT_EQ(b.heart, c.heart);
    EXPECT_EQ(b.prop21, c.prop21);
    EXPECT_EQ(b.marker2, c.marker2);
  }
  struct BuffCase {
    const char* value;
    const char* type;
    std::string text;
  };
  // The same kind of number is read in two ways: for a price 0.8 is what is left to pay, 8 tenths,
  // while for time and attack 0.1 and 0.25 are additions of 10% and 25%. A type outside the known
  // ones gives no text.
  for (const BuffCase& c : {
           BuffCase{"0.8", "3", U8(u8"恭喜你获得道具打折BUFF，当天道具价格打8折")},
           BuffCase{"0.1", "1", U8(u8"恭喜你获得时间加成BUFF，当天游戏时间增加10%")},
           BuffCase{"0.25", "2", U8(u8"恭喜你获得攻击加成BUFF，当天子弹伤害提高25%")},
           BuffCase{"0.8", "7", ""},
       }) {
    EXPECT_EQ(Emailbox::buffText(mail(1, -1, c.value, c.type)), c.text);
  }
}

class MailboxScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    app->advance(4.5);
  }
  // The list has to be set before the box looks at it. The box is put straight at its resting
  // place and changeGameNum() is called by hand, so neither the sliding in nor a server's answer
  // is needed to get the view.
  Emailbox* open(const std::string& list) {
    gdm()->setEmailInfo(list);
    auto box = Emailbox::create();
    box->setPosition(0, Emailbox::kRestY);
    app->scene()->addChild(box, 4, TAG_EMAILBOX);
    box->changeGameNum({});
    app->frame();
    return box.get();
  }
  std::string cellText(Emailbox* box, int idx, int label) {
    eng::TableViewCell* cell = box->getView()->getTable()->cellAtIndex(idx);
    eng::Node* group = cell ? cell->getChildByTag(ZembaTableview::kLabelGroupTag) : nullptr;
    auto* l = group ? group->getChildByTag<eng::Label>(ZembaTableview::kFirstLabelTag + label) : nullptr;
    return l ? l->getString() : "<none>";
  }
  std::unique_ptr<AppHarness> app;
};

TEST_F(MailboxScreen, EachKindShowsItsTextsAndTheActivityClaimCarriesItsOwnBundle) {
  // A mail is id$sender$text$kind$content. Cells count from 0, so cell 3 is the mail with id 4.
  Emailbox* box =
      open(U8(u8"6%1$7$Tom$2$300%2$0$x*1/9$-2$0%3$0$x*1/5*2/100$-2$1%4$0$x*3/2$-3$1%5$0$0.8$-1$3%6$0$$5$0"));
  ASSERT_NE(box->getView(), nullptr);
  EXPECT_EQ(cellText(box, 0, 0), "Tom");
  EXPECT_EQ(cellText(box, 0, 1), U8(u8"赠送了你300个薄荷"));
  EXPECT_EQ(cellText(box, 0, 2), "300");
  EXPECT_EQ(cellText(box, 4, 0), U8(u8"恭喜你获得道具打折BUFF，当天道具价格打8折"));
  EXPECT_TRUE(box->getButton(Emailbox::kTagAllGet)->isVisible());
  EXPECT_EQ(box->getView()->buttonOfCell(5), nullptr);  // kind 5: nothing to answer

  // The unclaimable activity mail before them counts for nothing: the third activity mail gets
  // its own bundle, the second claimable one.
  EXPECT_FALSE(box->getView()->answer(1));
  ASSERT_TRUE(box->getView()->answer(3));
  // Mail 4 holds x*3/2, two hearts. A bundle picked by the wrong count would be that of mail 3 and
  // show 5 crystals.
  EXPECT_EQ(gdm()->getActivityInfo().heart, 2);
  EXPECT_EQ(gdm()->getActivityInfo().crystal, 0);
  EXPECT_EQ(gdm()->getLingQuFrameType(), FRAME_LOGINMAIL);
  // Nobody is logged in here, hence the uid of -1; the id sent has to be that of the mail and not
  // the cell's number.
  EXPECT_EQ(HttpManager::getInstance()->getLastQuery(), "uid=-1&type=1&messageId=4");
  // Waiting for that answer, no other message is sent.
  EXPECT_FALSE(box->getView()->answer(2));
}

TEST_F(MailboxScreen, ListsWithNothingOrBrokenFieldsShowWhatTheyCan) {
  struct Case {
    const char* name;
    std::string list;
    size_t cells;
  };
  // The number in front decides how many cells there are: "3%" with a single mail still makes
  // three, the missing ones from empty fields. A list that is missing altogether counts as empty.
  for (const Case& c : {
           Case{"empty", "0", 0},
           Case{"missing", "", 0},
           Case{"fewer than counted", "3%1$0$hi$0$0", 3},
           Case{"garbage fields", "2%abc%$$$$$$$$", 2},
           Case{"unknown kind", "1%1$0$x$42$1", 1},
       }) {
    SCOPED_TRACE(c.name);
    Emailbox* box = open(c.list);
    ASSERT_NE(box->getView(), nullptr);
    EXPECT_EQ(box->getView()->getMails().size(), c.cells);
    EXPECT_EQ(box->getChildByTag(Emailbox::kTagEmptyPicture) != nullptr, c.cells == 0);
    // None of the five lists holds a claimable mail, not even the unknown kind 42 with a content
    // of 1.
    EXPECT_FALSE(box->getButton(Emailbox::kTagAllGet)->isVisible());
    box->removeFromParent();
    app->frame();
  }
}

TEST(RankingAfterRound, TheNewResultTakesItsPlace) {
  struct Case {
    const char* name;
    std::vector<Friend> list;
    Friend mine;
    std::vector<int> expected;
    bool changed;
  };
  std::vector<Friend> fifty;
  std::vector<int> fiftyUids;
  // Best scores run from 10000 down to 9951, so a result of 50 is below all of them.
  for (int i = 0; i < 50; ++i) {
    fifty.push_back(entry(100 + i, 0, 10000 - i));
    fiftyUids.push_back(100 + i);
  }
  const std::vector<Friend> three = {entry(1, 0, 900), entry(7, 0, 500), entry(3, 0, 300)};
  // An entry of the same player is replaced, not doubled: 7 with 901 moves from second place to
  // first. The full list keeps its fifty, yet the call reports a change, so true does not promise
  // that the new entry can be found in it.
  for (const Case& c : {
           Case{"equal to the best", three, entry(7, 0, 500), {1, 7, 3}, false},
           Case{"one point more", three, entry(7, 0, 901), {7, 1, 3}, true},
           Case{"ties go before", three, entry(9, 0, 300), {1, 7, 9, 3}, true},
           Case{"lowest of all", three, entry(9, 0, 10), {1, 7, 3, 9}, true},
           Case{"full list above it", fifty, entry(9, 0, 50), fiftyUids, true},
       }) {
    SCOPED_TRACE(c.name);
    // The insertion works on the list in place, so each case gets a copy of its own.
    std::vector<Friend> list = c.list;
    // The last argument names the field the list is ordered by; here it is the best score.
    EXPECT_EQ(GameDataManager::insertRankedEntry(list, c.mine, &Friend::max_score), c.changed);
    EXPECT_EQ(uids(list), c.expected);
  }
}

TEST(RankingAfterRound, TheCityListTakesTheWeekScoreAndAnEmptyWorldListStaysEmpty) {
  AppHarness app(quietStart());
  // The type set last decides which list setRankingInfo() fills, so the two calls have to stay in
  // pairs.
  gdm()->setRankingType(RANKING_WORLD);
  gdm()->setRankingInfo("0");
  gdm()->setRankingType(RANKING_CITY);
  gdm()->setRankingInfo("0");
  gdm()->setRankingAfterGameOver(1234, 6);
  const std::vector<Friend> city = gdm()->getRankingInfo(RANKING_CITY);
  // An empty city list takes the player in with the round's score and level, while the empty world
  // list is left alone.
  ASSERT_EQ(city.size(), 1u);
  EXPECT_EQ(city[0].uid, UserManager::shareManager()->getUid());
  EXPECT_EQ(city[0].score, 1234);
  EXPECT_EQ(city[0].play_level, 6);
  EXPECT_TRUE(gdm()->getRankingInfo(RANKING_WORLD).empty());
}

TEST(RankingTexts, DistancesAndTheDetailCardsPictures) {
  struct DistanceCase {
    double km;
    std::string text;
  };
  // Below one kilometre the text is in metres. Exactly 20 still gets its number, and only more
  // than that is cut to "above 20". A distance that is not a number has a wording of its own.
  for (const DistanceCase& c : {
           DistanceCase{0.5, U8(u8"距离500.00米")},
           DistanceCase{1.5, U8(u8"距离1.50千米")},
           DistanceCase{25, U8(u8"距离20千米以上")},
           DistanceCase{20, U8(u8"距离20.00千米")},
           DistanceCase{std::nan(""), U8(u8"距离20千米以外")},
       }) {
    EXPECT_EQ(RankView::distanceText(c.km), c.text) << c.km;
  }
  // One degree of latitude on the game's sphere, truncated to four decimals.
  EXPECT_DOUBLE_EQ(RankingNode::distance(39.0, 116.0, 40.0, 116.0), 111.3194);
  // A place compared with itself has to give exactly 0 and no rounding rest.
  EXPECT_DOUBLE_EQ(RankingNode::distance(39.9, 116.4, 39.9, 116.4), 0);

  struct StageCase {
    int stage;
    std::string picture;
  };
  // The picture's number is one below the stage, so stage 2 shows monster 1 and stage 31 monster
  // 30. Higher stages stay at 30; stages 0 and 1 have no picture.
  for (const StageCase& c : {StageCase{1, ""}, StageCase{0, ""}, StageCase{2, "z_monster1.png"},
                             StageCase{31, "z_monster30.png"}, StageCase{99, "z_monster30.png"}})
    EXPECT_EQ(RankTKNode::stagePicture(c.stage), c.picture) << c.stage;
  // Unlike stages, pets are not held at the last picture: 15 has one, 16 has none.
  EXPECT_EQ(RankTKNode::petPicture(15), "h_pet_15.png");
  EXPECT_EQ(RankTKNode::petPicture(0), "");
  EXPECT_EQ(RankTKNode::petPicture(16), "");
}

TEST(RankingLists, MalformedEntriesShowWhatTheyCan) {
  AppHarness app;
  app.advance(4.5);
  gdm()->setRankingType(RANKING_WORLD);
  // Three entries are announced: one with a score that is no number, one with keys but no values,
  // and an empty one.
  gdm()->setRankingInfo("3%uid=5;uname=a;max_score=abc%uid;score%");
  auto view = RankView::create();
  view->setType(RANKING_WORLD);
  view->setEntries(gdm()->getRankingInfo(RANKING_WORLD));
  // Type and entries are set before build(), which makes the table from them.
  view->build({605, 540}, {302, 270});
  app.scene()->addChild(view);
  app.frame();
  ASSERT_NE(view->getTable(), nullptr);
  // Leaves open how many of the broken entries survive, but table and list have to agree on it, or
  // a cell would ask for an entry that is not there.
  EXPECT_EQ(view->getTable()->numberOfCells(), static_cast<int>(view->getEntries().size()));
  EXPECT_EQ(view->getEntries()[0].max_score, 0);
}

TEST(RankingAfterRound, TheSettlementsOkPutsTheResultIntoTheCityAndWorldLists) {
  AppHarness app;
  installScript(scriptFor(ScriptedAccount{}));
  ASSERT_TRUE(loginAndEnterRound(app, false));
  // The uid is known only after the login, and it is what finds the player's entry in both lists.
  const int uid = profile()->getUid();
  // Lists as the last downloads left them: the world's lowest best score is 900.
  gdm()->setRankingType(RANKING_WORLD);
  gdm()->setRankingInfo("2%uid=50;max_score=5000%uid=51;max_score=900");
  gdm()->setRankingType(RANKING_CITY);
  gdm()->setRankingInfo("1%uid=52;score=3000");
  AccountUI* s = endRoundWith(app, 1500, 4);
  ASSERT_NE(s, nullptr);
  // Stops after 2000 frames, so a settlement that never finishes cannot hang the test run.
  for (int i = 0; i < 2000 && !s->getIsFinished(); ++i) app.frame();
  eng::Node* ok = s->getChildByTag(AccountUI::kTagButtonMenu)->getChildByTag(AccountUI::kTagOk);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(app.tap(ok));
  // The city list goes by the week score, where 1500 lies below 3000. The world list goes by the
  // best score, where it lies between 5000 and 900.
  EXPECT_EQ(uids(gdm()->getRankingInfo(RANKING_CITY)), (std::vector<int>{52, uid}));
  EXPECT_EQ(uids(gdm()->getRankingInfo(RANKING_WORLD)), (std::vector<int>{50, uid, 51}));
  EXPECT_EQ(gdm()->getRankingInfo(RANKING_WORLD)[1].max_score, 1500);
  EXPECT_EQ(gdm()->getRankingInfo(RANKING_WORLD)[1].max_level, 4);
  EXPECT_EQ(gdm()->getRankingInfo(RANKING_CITY)[1].score, 1500);
}
