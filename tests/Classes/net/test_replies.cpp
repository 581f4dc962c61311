// Reply handling: the envelope, the common block, every head with what it changes, posts and
// opens, pictures, failures and the payment notifications.
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include <vector>

#include "AppHarness.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoginReplySupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Label.h"
#include "eng/Layer.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "ui/Frame.h"

namespace {

// A userInfo record: uid, nickname, head picture, then mint, diamonds and hearts at 7, 8, 9.
std::string userInfo(int uid, const std::string& nick, const std::string& pic, int mints, int crystals, int hearts) {
  // The empty piece between the two percent signs after the picture holds position 3, so mints
  // land on 7. userInfo(9, "cat", "2", 55, 66, 2) gives "9%cat%2%%100%0%0%55%66%2". A percent sign
  // inside nick or pic would shift every later field.
  std::string r = std::to_string(uid) + "%" + nick + "%" + pic + "%%100%0%0%" + std::to_string(mints) + "%" +
                  std::to_string(crystals) + "%" + std::to_string(hearts);
  return r;
}

// The common block with a named account, plus whatever the case adds.
std::string block(const std::string& user, const std::string& more = "") {
  // The first number of bullentInfo is the bullet grade, which the purchase case reads back as 3.
  // The other keys give the block its usual company, so a case that only cares about the account
  // can leave them alone.
  std::string c = "userInfo=" + user + "&newMessage=2&fristShare=1&bullentInfo=3$6$300$20&zuanshiData=2%7%9";
  // The joining "&" is added here, so more must start directly with a key.
  if (!more.empty()) c += "&" + more;
  return c;
}

// Builds an envelope by position: head, result, content, then an optional fourth piece. reply(12,
// 1, "2", "31%41") gives "head=12?result=1?2?31%41". Since "?" separates the pieces, neither
// content nor extra may contain one.
std::string reply(int head, int result, const std::string& content, const std::string& extra = "") {
  std::string body = "head=" + std::to_string(head) + "?result=" + std::to_string(result) + "?" + content;
  if (!extra.empty()) body += "?" + extra;
  return body;
}

// Searches depth first and compares whole strings, so a label that merely contains the text does
// not count. A null node gives false, which lets callers pass frame() even when no frame is open.
bool textInTree(const eng::Node* node, const std::string& text) {
  if (!node) return false;
  if (auto* label = dynamic_cast<const eng::Label*>(node); label && label->getString() == text) return true;
  for (const auto& child : node->getChildren())
    if (textInTree(child.get(), text)) return true;
  return false;
}

// Runs each case against a fresh AppHarness and feeds replies to the manager that would receive
// them in play. The pointers are borrowed from the singletons and are fetched in SetUp, after the
// app member has been constructed. Cases then check the stored data, the notification log and the
// nodes in the scene.
class ReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http = HttpManager::getInstance();
    scenes = SceneManager::sharedManager();
    user = UserManager::shareManager();
    data = GameDataManager::sharedManager();
    // Post counts in the cases are exact, so anything posted while the app was being set up has to
    // go first.
    eng::NotificationCenter::getInstance()->clearPostLog();
  }

  // Looks the frame up again on every call, so it follows frames being opened, closed or moved to
  // another scene. It is null when there is none, hence the ASSERT_NE before most uses.
  Frame* frame() { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }
  bool waiting() { return app.find({TAG_WAITING}) != nullptr; }
  // Puts up the indicator a request would have shown, so a case can tell whether the reply took it
  // down. Without it, EXPECT_FALSE(waiting()) would pass for nothing.
  void showWaiting() { scenes->addWaitingProgress(140, {360, 640}, ""); }
  // Counts every post of the name whatever it carries; the overload below also requires the value.
  size_t posts(const std::string& name) {
    size_t n = 0;
    for (auto& p : app.posts())
      if (p.name == name) ++n;
    return n;
  }
  size_t posts(const std::string& name, int value) { return countPosts(app, name, value); }
  std::string textPosted(const std::string& name) {
    for (auto& p : app.posts())
      if (p.name == name && p.payload.hasText()) return p.payload.asText();
    return "<none>";
  }
  // Calls the reply handler directly, with no HTTP client and no waiting, so results can be
  // checked on the next line. The type only shapes the request address; the head inside the body
  // is separate, and some cases deliberately let the two differ. The "?uid=9" matters where a
  // frame must remember the full address.
  void handle(int type, const std::string& body) {
    http->handleReply(HttpManager::getRequestAddress(type) + "?uid=9", body);
  }

  AppHarness app;
  HttpManager* http = nullptr;
  SceneManager* scenes = nullptr;
  UserManager* user = nullptr;
  GameDataManager* data = nullptr;
};

}  // namespace

TEST(Envelope, PiecesByPositionAndName) {
  // The pieces are "head=12;v=3", "result=1", "2", "30%0%1" and "ignored". The head number ends at
  // the semicolon, the third piece is the content, the fourth the extra, and a fifth is dropped.
  ReplyEnvelope e = HttpManager::parseEnvelope("head=12;v=3?result=1?2?30%0%1?ignored");
  EXPECT_EQ(e.head, 12);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.content, "2");
  EXPECT_EQ(e.extra, "30%0%1");
  // Here the third piece is found by its name, and the message keeps its space.
  e = HttpManager::parseEnvelope("head=15?result=0?error=no luck");
  EXPECT_EQ(e.head, 15);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.error, "no luck");
  // Not an envelope at all: head 0, result 0 (a failure), message "0".
  e = HttpManager::parseEnvelope("<html>502</html>");
  EXPECT_EQ(e.head, 0);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.error, "0");
  EXPECT_EQ(e.content, "");
  e = HttpManager::parseEnvelope("");
  EXPECT_EQ(e.result, 0);
  // A body of nothing but separators yields only empty pieces and must parse to the same harmless
  // defaults, however many there are.
  e = HttpManager::parseEnvelope(std::string(100000, '?'));
  EXPECT_EQ(e.head, 0);
  EXPECT_EQ(e.content, "");
}

// An empty nickname in the login reply is what marks a new player: the editor opens and the move
// to the main menu is held back until a name is accepted.
TEST_F(ReplyTest, NewPlayerLoginFillsEverythingAndOpensTheNicknameEditor) {
  registerProbe(SCREEN_MODIFYNAME);
  showWaiting();
  handle(HTTP_LOGIN, newPlayerLoginReply());
  UserSelf self = user->getUserInfo();
  EXPECT_EQ(self.uid, 9);
  EXPECT_EQ(self.nickName, "");
  EXPECT_EQ(self.mints, 3000);
  EXPECT_EQ(self.crystals, 30);
  EXPECT_EQ(self.hearts, 5);
  // A picture given as a number becomes a bundled file name, here 3 to touxiang_3.png.
  EXPECT_EQ(self.headPicFile, "touxiang_3.png");
  EXPECT_EQ(self.bulletAttack, 1);
  EXPECT_EQ(user->getEmailNums(), 9);
  EXPECT_FALSE(user->getIsShare());
  EXPECT_EQ(data->getLoveTime(), 0);  // replayTime=0
  EXPECT_EQ(data->getGoodsInfo(GOODS_DIAMOND).size(), 6u);
  EXPECT_EQ(data->getGoodsInfo(GOODS_HEART).size(), 3u);
  EXPECT_EQ(data->getProsList().size(), 8u);
  EXPECT_EQ(data->getDailySignInfo()[6], 10);
  EXPECT_EQ(data->getZuanShiByIndex(3), 8);
  EXPECT_EQ(data->getJiangliBeishu(), 1);
  EXPECT_TRUE(data->IsHaveAnnouncement());
  EXPECT_EQ(PetManager::shareManager()->getAllPetInfo().size(), 15u);
  EXPECT_EQ(PetManager::shareManager()->getPointPrice(3), 160);
  EXPECT_EQ(data->getWelfareInfo(WELFARE_RECHARGE).size(), 4u);
  EXPECT_FALSE(waiting());
  EXPECT_NE(probeAt(app, {TAG_MODIFYNAME}), nullptr);
  EXPECT_EQ(posts(Notify::kGotoMainScene), 0u);
}

// The counterpart of the new player case: with a nickname present the reply posts the move to the
// main menu once and opens no editor. The probe is registered all the same, so its absence at the
// end means something.
TEST_F(ReplyTest, ReturningPlayerLoginGoesToTheMainMenu) {
  registerProbe(SCREEN_MODIFYNAME);
  handle(HTTP_LOGIN, returningPlayerLoginReply());
  EXPECT_EQ(user->getUserInfo().nickName, U8(u8"张三"));
  EXPECT_EQ(data->getLoveTime(), 494);
  EXPECT_EQ(posts(Notify::kGotoMainScene), 1u);
  EXPECT_EQ(app.find({TAG_MODIFYNAME}), nullptr);
}

TEST_F(ReplyTest, StartRefusedGivesTheHeartBackAndShowsTheMessage) {
  // A login reply is the simplest way to set a known heart count, here 3. It also posts
  // notifications of its own, which is why the log is cleared before the refusal.
  handle(HTTP_LOGIN, reply(0, 1, block(userInfo(9, "cat", "2", 10, 10, 3))));
  ASSERT_EQ(user->getUserOwnLoveHeartNums(), 3);
  eng::NotificationCenter::getInstance()->clearPostLog();
  showWaiting();
  std::string message = U8(u8"道具还未解锁");
  handle(HTTP_STARTGAME, "head=15?result=0?error=" + message);
  // The handler adds one heart on a refused start: 3 becomes 4. Nothing was deducted in this case
  // because handle() skips the sending side.
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 4);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(frame()->getRewardType(), REWARD_ACTIVITY);
  EXPECT_EQ(frame()->getServerCode(), 0);
  // The frame keeps the complete address, query included, because a retry sends it again as it
  // stands.
  EXPECT_EQ(frame()->getRequestAddress(), HttpManager::getRequestAddress(HTTP_STARTGAME) + "?uid=9");
  EXPECT_TRUE(textInTree(frame(), message));
  EXPECT_EQ(posts(Notify::kMainLayerShielded, 1), 1u);
  EXPECT_FALSE(waiting());
  EXPECT_EQ(posts(Notify::kStartGame), 0u);
}

// The heart refund belongs to a refused start. A refused purchase shows the same kind of message
// frame but must leave the count untouched.
TEST_F(ReplyTest, OtherFailuresShowTheMessageAndKeepTheHearts) {
  int hearts = user->getUserOwnLoveHeartNums();
  handle(HTTP_BUYPROP, "head=1?result=0?error=" + U8(u8"钻石不足"));
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), hearts);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_SERVERMSG);
  EXPECT_TRUE(textInTree(frame(), U8(u8"钻石不足")));
}

TEST_F(ReplyTest, NicknameRefusedGoesToTheEditorNotToAFrame) {
  showWaiting();
  // A refused name is reported by a notification carrying the server's message, so the open editor
  // can show it. A frame or a shield post here would disturb the editor.
  handle(HTTP_EDITNAME, "head=6?result=0?error=" + U8(u8"昵称已被占用"));
  EXPECT_EQ(textPosted(Notify::kAlterNameFail), U8(u8"昵称已被占用"));
  EXPECT_EQ(frame(), nullptr);
  EXPECT_FALSE(waiting());
  EXPECT_EQ(posts(Notify::kMainLayerShielded), 0u);
}

TEST_F(ReplyTest, NicknameAcceptedSetsItAndGoesToTheMainMenu) {
  // This head does not carry the common block: its content is semicolon-separated, with the
  // accepted name and the picture number.
  handle(HTTP_EDITNAME, "head=6?result=1?uname=" + U8(u8"张三") + ";img=7");
  EXPECT_EQ(user->getUserInfo().nickName, U8(u8"张三"));
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_7.png");
  EXPECT_EQ(posts(Notify::kGotoMainScene), 1u);
}

TEST_F(ReplyTest, CorrectedDataIsTakenAndExplained) {
  showWaiting();
  // Result 2 lies between success and failure: the account in the block is stored, as for result
  // 1, but a message frame explains the correction.
  handle(HTTP_ENDGAME, reply(14, 2, block(userInfo(9, "cat", "2", 55, 66, 2))));
  EXPECT_EQ(user->getTotalMints(), 55);
  EXPECT_EQ(user->getTotalCrytal(), 66);
  EXPECT_FALSE(waiting());
  EXPECT_EQ(posts(Notify::kMainLayerShielded, 1), 1u);
  EXPECT_EQ(posts(Notify::kShopFreshdata), 1u);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(frame()->getServerCode(), 2);
  EXPECT_TRUE(textInTree(frame(), U8(u8"数据异常，请正常进行游戏")));
}

TEST_F(ReplyTest, ReplayTimeSetsTheCountdownAndItsAbsenceStopsIt) {
  data->setLoveTime(300);
  handle(HTTP_THEWREPLAY, reply(16, 1, "replayTime=250&" + block(userInfo(9, "cat", "2", 1, 1, 4))));
  EXPECT_EQ(data->getLoveTime(), 250);
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 4);
  // The same reply without the key means no countdown is running, so the 250 left by the previous
  // step must drop to 0.
  handle(HTTP_THEWREPLAY, reply(16, 1, block(userInfo(9, "cat", "2", 1, 1, 4))));
  EXPECT_EQ(data->getLoveTime(), 0);
  // A key that is there with nothing after it leaves the countdown alone.
  data->setLoveTime(300);
  handle(HTTP_THEWREPLAY, reply(16, 1, "replayTime=&" + block(userInfo(9, "cat", "2", 1, 1, 4))));
  EXPECT_EQ(data->getLoveTime(), 300);
}

TEST_F(ReplyTest, StartOfARoundPostsStartGameAndReplaysAPausedRound) {
  FakeRound round;
  // The paused state is what makes the start reply call replay on the linked round.
  round.state = ROUND_PAUSED;
  scenes->setRoundLink(&round);
  showWaiting();
  handle(HTTP_STARTGAME, reply(15, 1, "replayTime=600&" + block(userInfo(9, "cat", "2", 1, 1, 4))));
  EXPECT_EQ(data->getLoveTime(), 600);
  EXPECT_EQ(posts(Notify::kStartGame), 1u);
  EXPECT_EQ(round.replays, 1);
  EXPECT_FALSE(waiting());
  // A round that is not paused is not started over.
  handle(HTTP_STARTGAME, reply(15, 1, block(userInfo(9, "cat", "2", 1, 1, 4))));
  EXPECT_EQ(round.replays, 1);
  // The round is a local object and the scene manager holds only its address, so the link has to
  // be cleared before the case returns.
  scenes->setRoundLink(nullptr);
}

TEST_F(ReplyTest, PurchaseOpensTheClaimFrameAndRefreshesShopAndBullet) {
  // The claim frame takes its kind, reward type and amount from these values, set before the reply
  // arrives. The reply itself does not name what was bought.
  data->setLingQuFrameType(FRAME_MINT);
  data->setLingQuRewardType(REWARD_BUY);
  data->setLingQuNum(500);
  showWaiting();
  handle(HTTP_BUYPROP, reply(1, 1, block(userInfo(9, "cat", "2", 500, 3, 4))));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_MINT);
  EXPECT_EQ(frame()->getRewardType(), REWARD_BUY);
  EXPECT_TRUE(textInTree(frame(), "+500"));
  // The total is the 500 from the account block, stored as it is; the "+500" on the frame comes
  // from setLingQuNum and is not added on top.
  EXPECT_EQ(user->getTotalMints(), 500);
  EXPECT_EQ(user->getUserInfo().bulletGrade, 3);
  EXPECT_EQ(posts(Notify::kShopFreshdata), 1u);
  EXPECT_EQ(posts(Notify::kFreshBulletInfo), 1u);
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, RewardReplyRefreshesMailsWelfareAndEveryScreen) {
  data->setLingQuFrameType(FRAME_CRYTAL);
  data->setLingQuRewardType(REWARD_ACHIEVE);
  data->setLingQuNum(20);
  // Each list has its own shape. The mail list starts with a count, then "5$0$sys$1$20" is one
  // mail with id 5. In "1$6$1/20$1" the last field marks the welfare entry as claimed, and the
  // vigour list holds two entries split by the percent sign.
  handle(
      HTTP_GETREWARD,
      reply(
          2, 1,
          block(userInfo(9, "cat", "2", 1, 40, 4),
                "emailInf=1%5$0$sys$1$20&reChargeWelfareInfo=1$6$1/20$1&vigourWelfareInfo=7$10$2/100$0%8$20$2/200$0")));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_CRYTAL);
  ASSERT_EQ(data->getEmailInfo().size(), 1u);
  EXPECT_EQ(data->getEmailInfo()[0].messageId, 5);
  EXPECT_TRUE(data->getWelfareInfo(WELFARE_RECHARGE)[0].claimed);
  EXPECT_EQ(data->getWelfareInfo(WELFARE_VIGOUR).size(), 2u);
  for (const char* name : {Notify::kEmailFresh, Notify::kBenefitFresh, Notify::kAchieveFreshdata,
                           Notify::kAcountFreshdata, Notify::kShopFreshdata})
    EXPECT_EQ(posts(name), 1u) << name;
  // No compensation block was marked as shown, so the reward list stays empty.
  EXPECT_TRUE(scenes->getRewardType().empty());
}

TEST_F(ReplyTest, RewardOfAMailOrBenefitShowsTheCompensationBlockAsTheRewardList) {
  ACTIVITY block0;
  block0.mint = 100;
  block0.prop21 = 1;
  block0.prop28 = 2;
  data->addActivity(block0);
  // This flag tells the reward reply that a compensation block is on show. The handler turns the
  // block into a reward list and then resets the flag to 0, so a later reward does not list it
  // again.
  scenes->setBuchangShown(1);
  data->setLingQuFrameType(FRAME_WELFARE);
  data->setLingQuRewardType(REWARD_ACTIVITY);
  handle(HTTP_GETREWARD, reply(2, 1, block(userInfo(9, "cat", "2", 1, 1, 4))));
  // The two lists run in parallel: fields that were set become one type and one amount each, so
  // mint 100, prop21 1 and prop28 2 give three entries in that order.
  EXPECT_EQ(scenes->getRewardType(), (std::vector<int>{GIVE_MINT, GIVE_PROP_21, GIVE_PROP_28}));
  EXPECT_EQ(scenes->getRewardNum(), (std::vector<int>{100, 1, 2}));
  EXPECT_EQ(scenes->getBuchangShown(), 0);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_WELFARE);
  EXPECT_NE(frame()->getChildByTag(Frame::kRewardListTag), nullptr);
}

TEST_F(ReplyTest, EndOfARoundStoresWhatTheRoundBroughtAndResumesIt) {
  FakeRound round;
  scenes->setRoundLink(&round);
  // Heads 14 and 3 both end a round and are expected to act alike, including resuming the linked
  // round, so resumes reaches 2 after both passes.
  for (int head : {14, 3}) {
    SCOPED_TRACE(head);
    showWaiting();
    handle(HTTP_ENDGAME,
           reply(head, 1, block(userInfo(9, "cat", "2", 1, 1, 4), "trunType=1%2%4&levelUp=1%3%9&newLevel=2%5*6%7")));
    EXPECT_TRUE(data->getTurnInfo().turnAvailable);
    EXPECT_EQ(data->getTurnInfo().paidTurnResult, 4);
    EXPECT_EQ(data->getUpLevel().upLevelValue, 3);
    EXPECT_EQ(data->getmonster().stages, (std::vector<int>{5, 6}));
    EXPECT_FALSE(waiting());
  }
  EXPECT_EQ(round.resumes, 2);
  scenes->setRoundLink(nullptr);
}

TEST_F(ReplyTest, MailListReplacesTheMailbox) {
  showWaiting();
  // The content is the mail list alone, with no common block: the count 2, then one record per
  // mail with fields split by "$".
  handle(HTTP_GIFTMESSAGE, reply(4, 1, "2%11$0$sys$1$20%12$4$Bob$0$hi"));
  ASSERT_EQ(data->getEmailInfo().size(), 2u);
  EXPECT_EQ(data->getEmailInfo()[1].senderText, "Bob");
  EXPECT_EQ(posts(Notify::kEmailFresh), 1u);
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, PaymentOrderAsksTheJavaSideToPay) {
  JavaHostScope java;
  showWaiting();
  handle(HTTP_RECHARGEINFO, reply(7, 1, block(userInfo(9, "cat", "2", 1, 1, 4))));
  // Comparing the whole call list also proves that payment is asked for once and that nothing else
  // is called on the Java side.
  EXPECT_EQ(java.host->calls, (std::vector<std::string>{"RechargeSDK 1"}));
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, HeartSentRemovesTheIndicator) {
  showWaiting();
  handle(HTTP_SENDGIFT, reply(9, 1, block(userInfo(9, "cat", "2", 1, 1, 4))));
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, CoordinatesSetTheLocationAndAskForTheCityRanking) {
  // Sets up uid 9 and the name "cat": the ranking request below must carry this uid, and the name
  // must survive the next reply.
  handle(HTTP_LOGIN, reply(0, 1, block(userInfo(9, "cat", "2", 1, 1, 4))));
  size_t before = eng::HttpClient::getInstance()->sentLog().size();
  // The record differs from the stored account in name, picture, amounts and hearts, so taking
  // anything beyond the location would show. The zero fields push the location to its place in the
  // record, where stars separate longitude, latitude and city.
  std::string located = userInfo(9, "other", "5", 7, 7, 1) + "%0%0%0%0%0%0%0%0%0%0%0%0%0%0%121.5*31.2*" + U8(u8"上海");
  handle(HTTP_COORDINATE, reply(10, 1, "userInfo=" + located));
  UserSelf self = user->getUserInfo();
  EXPECT_FLOAT_EQ(self.longitude, 121.5f);
  EXPECT_FLOAT_EQ(self.latitude, 31.2f);
  EXPECT_EQ(self.cityName, U8(u8"上海"));
  EXPECT_EQ(self.nickName, "cat");  // only the location
  ASSERT_EQ(eng::HttpClient::getInstance()->sentLog().size(), before + 1);
  EXPECT_EQ(eng::HttpClient::getInstance()->sentLog().back(),
            HttpManager::getRequestAddress(HTTP_RANK) + "?type=2&uid=9");
}

TEST_F(ReplyTest, PetPurchaseFamilyByItsNumber) {
  std::string pets = "2%1$1$1$300$1$2$800$1$20$a$10$0%2$0$0$320$1$2$5000$2$1$b$10$0%1%0%0$30$80$160";
  RecordingLinks screens;
  // The purchase reply does not say which pet was bought. The manager's pendingNum does, and that
  // is the 2 the shop link receives.
  PetManager::shareManager()->pendingNum = 2;

  // The content number selects the action: 1 for a purchase, 2 for an upgrade, 3 for an opened
  // site. The extra piece starts with diamonds and then mints, the reverse of the order in
  // userInfo, followed by the pet list.
  handle(HTTP_BUYPETINFO,
         reply(12, 1, "1", "30%40%2%1$1$1$300$1$2$800$1$20$a$10$0%2$0$0$320$1$2$5000$2$1$b$10$0%1%0%0$30$80$160"));
  EXPECT_EQ(user->getTotalCrytal(), 30);
  EXPECT_EQ(user->getTotalMints(), 40);
  EXPECT_EQ(PetManager::shareManager()->getHasPetNum(), 1);
  EXPECT_EQ(screens.bought, std::vector<int>{2});
  EXPECT_EQ(posts(Notify::kShopFreshdata), 1u);

  handle(HTTP_BUYPETINFO, reply(12, 1, "2", "31%41%" + pets));
  EXPECT_EQ(screens.upgraded, 1);
  EXPECT_EQ(user->getTotalCrytal(), 31);

  showWaiting();
  handle(HTTP_OPENPOINT,
         reply(12, 1, "3", "1%2%2%1$1$1$300$1$2$800$1$20$a$10$0%2$0$0$320$1$2$5000$2$1$b$10$0%2%0%0$30$80$160"));
  EXPECT_EQ(screens.sitesOpened, 1);
  EXPECT_EQ(PetManager::shareManager()->getPointNum(), 2);
  EXPECT_EQ(posts(Notify::kPetLayerShielded, 1), 1u);
  EXPECT_FALSE(waiting());

  // Any other number changes nothing.
  showWaiting();
  handle(HTTP_BUYPETINFO, reply(12, 1, "7", "99%99%0"));
  // The 1 is left from the site reply, so the 99 was not taken. The links still total three calls:
  // one purchase, one upgrade, one site.
  EXPECT_EQ(user->getTotalCrytal(), 1);
  EXPECT_TRUE(waiting());
  EXPECT_EQ(screens.upgraded + screens.sitesOpened + static_cast<int>(screens.bought.size()), 3);
}

TEST_F(ReplyTest, PetPlacedRefreshesTheShop) {
  RecordingLinks screens;
  showWaiting();
  handle(HTTP_PETJOIN, reply(13, 1, "2%1$1$1$300$1$2$800$1$20$a$10$0%2$1$3$320$1$2$5000$2$1$b$10$0%3%0%0$30$80$160"));
  EXPECT_EQ(PetManager::shareManager()->getPetInfo().size(), 2u);
  EXPECT_EQ(screens.placed, 1);
  EXPECT_EQ(posts(Notify::kShopFreshdata), 1u);
  EXPECT_EQ(posts(Notify::kPetLayerShielded, 1), 1u);
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, LuckyWheelAndScoreMultiplierTakeTheAccount) {
  RecordingLinks screens;
  showWaiting();
  handle(HTTP_TURNTABLE, reply(17, 1, block(userInfo(9, "cat", "2", 70, 1, 4))));
  EXPECT_EQ(user->getTotalMints(), 70);
  EXPECT_FALSE(waiting());
  showWaiting();
  // 71 instead of 70 shows that this second reply was stored too. The single shop refresh checked
  // below covers both replies together.
  handle(HTTP_SCOREMULTIPLIER, reply(20, 1, block(userInfo(9, "cat", "2", 71, 1, 4))));
  EXPECT_EQ(user->getTotalMints(), 71);
  EXPECT_EQ(screens.multiplied, 1);
  EXPECT_EQ(posts(Notify::kShopFreshdata), 1u);
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, UnknownHeadChangesNothingAndLeavesTheIndicator) {
  handle(HTTP_LOGIN, reply(0, 1, block(userInfo(9, "cat", "2", 5, 5, 4))));
  eng::NotificationCenter::getInstance()->clearPostLog();
  showWaiting();
  // The body is a well-formed success for another account, sent under the login address. An
  // unknown head alone must be enough to keep uid 9 and stay silent.
  handle(HTTP_LOGIN, reply(99, 1, block(userInfo(1, "dog", "2", 6, 6, 1))));
  EXPECT_EQ(user->getUid(), 9);
  EXPECT_TRUE(waiting());
  EXPECT_TRUE(app.posts().empty());
  EXPECT_EQ(frame(), nullptr);
}

TEST_F(ReplyTest, PaymentNotifications) {
  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpRetan, std::string());
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_TIPS);
  EXPECT_EQ(frame()->getRewardType(), REWARD_ACHIEVE);
  EXPECT_EQ(posts(Notify::kMainLayerShielded, 1), 1u);
  // The failure notification closes the tips frame that the first one opened, so the order of the
  // two posts matters.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpRechargeFail, std::string());
  EXPECT_EQ(frame(), nullptr);
}

// --- through the HTTP client ---------------------------------------------------------------------

TEST_F(ReplyTest, NetworkFailureOfAStartGivesTheHeartBackAndOffersRetry) {
  installScript(nullptr);  // every request: no connection
  // addLoveHeartNums takes a difference, so this brings the count to exactly 2 from wherever it
  // started.
  user->addLoveHeartNums(2 - user->getUserOwnLoveHeartNums());
  http->HttpSendData(HTTP_STARTGAME, "uid=9&prop=21");
  ASSERT_TRUE(waiting());
  ASSERT_TRUE(waitFor(
      app, [&] { return frame() != nullptr; }, 2));
  EXPECT_EQ(frame()->getFrameType(), FRAME_NETFAIL);
  EXPECT_EQ(frame()->getRewardType(), REWARD_ACTIVITY);
  EXPECT_EQ(frame()->getRequestAddress(), HttpManager::getRequestAddress(HTTP_STARTGAME) + "?uid=9&prop=21");
  // False marks an ordinary request and true a picture download; resendByUrl needs the flag
  // together with the address.
  EXPECT_FALSE(frame()->getRequestFlag());
  // Sending does not deduct a heart, but the failure returns one: 2 becomes 3. The retry below
  // deducts it again, back to 2.
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 3);
  EXPECT_EQ(posts(Notify::kMainLayerShielded, 1), 1u);
  EXPECT_FALSE(waiting());
  // Retry takes the heart again and sends the same address.
  EXPECT_TRUE(http->resendByUrl(frame()->getRequestAddress(), frame()->getRequestFlag()));
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 2);
}

TEST_F(ReplyTest, NetworkFailureWithThePetShopOpenKeepsTheMainLayerShielded) {
  installScript(nullptr);
  // A bare layer under the pet shop's tag is enough for the failure handling to treat the shop as
  // open and hold back the shield post.
  app.scene()->addChild(eng::Layer::create(), 4, TAG_PETSHOP);
  int hearts = user->getUserOwnLoveHeartNums();
  http->HttpSendData(HTTP_PETJOIN, "uid=9&petId=1&site=1&changePetId=");
  ASSERT_TRUE(waitFor(
      app, [&] { return frame() != nullptr; }, 2));
  EXPECT_EQ(frame()->getFrameType(), FRAME_NETFAIL);
  EXPECT_EQ(posts(Notify::kMainLayerShielded), 0u);
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), hearts);
  EXPECT_FALSE(waiting());
}

TEST_F(ReplyTest, AServerErrorPageIsANetworkFailure) {
  // The body would pass for a success, so only the status 500 can turn this into a failure.
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 500, "head=0?result=1?oops"}; });
  registerProbe(SCREEN_MODIFYNAME);
  http->HttpSendData(HTTP_LOGIN, "channelId=1");
  ASSERT_TRUE(waitFor(
      app, [&] { return frame() != nullptr; }, 2));
  EXPECT_EQ(frame()->getFrameType(), FRAME_NETFAIL);
  EXPECT_EQ(app.find({TAG_MODIFYNAME}), nullptr);
}

TEST_F(ReplyTest, DownloadedPictureIsStoredAndAnnouncedWhenNoRankingEntryTakesIt) {
  installScript([](const std::string& url) {
    // The answer repeats the file name from the address, so the stored file shows which download
    // it came from.
    return ScriptedTransport::Answer{true, 200, "picture bytes of " + url.substr(url.rfind('/') + 1)};
  });
  http->downloadPicture("http://127.0.0.1:9/pic/q_notice_1.png");
  ASSERT_TRUE(waitFor(
      app, [&] { return posts(Notify::kFreshannoument) > 0; }, 2));
  std::string file = eng::FileUtils::getInstance()->getWritablePath() + "q_notice_1.png";
  EXPECT_EQ(textPosted(Notify::kFreshannoument), file);
  std::ifstream in(file, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "picture bytes of q_notice_1.png");

  // An entry of the current ranking list that asked for it takes it: no announcement.
  data->setRankingType(RANKING_WORLD);
  // Storing the list starts the download of the rival's picture; until it arrives the entry shows
  // the bundled touxiang_1.png.
  data->setRankingInfo("1%uid=3;img=http://127.0.0.1:9/pic/rival_3.png;uname=rival");
  ASSERT_EQ(data->getRankingInfo(RANKING_WORLD).at(0).headFile, "touxiang_1.png");
  // The first picture's announcement is still in the log and would spoil the zero count below.
  eng::NotificationCenter::getInstance()->clearPostLog();
  const std::string rivalFile = eng::FileUtils::getInstance()->getWritablePath() + "rival_3.png";
  ASSERT_TRUE(waitFor(
      app, [&] { return data->getRankingInfo(RANKING_WORLD).at(0).headFile == rivalFile; }, 2));
  // One more frame gives a wrongly sent announcement the chance to show up before the count.
  app.frame();
  EXPECT_EQ(posts(Notify::kFreshannoument), 0u);
}

TEST_F(ReplyTest, HeadPictureDownloadBecomesTheProfilesHead) {
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 200, "head"}; });
  // A picture given as an address rather than a number is downloaded, with a bundled picture
  // standing in until the file is stored.
  handle(HTTP_LOGIN, reply(0, 1, block(userInfo(9, "cat", "http://127.0.0.1:9/pic/head_9.png", 1, 1, 4))));
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_1.png");
  std::string file = eng::FileUtils::getInstance()->getWritablePath() + "head_9.png";
  ASSERT_TRUE(waitFor(
      app, [&] { return user->getUserInfo().headPicFile == file; }, 2));
  EXPECT_EQ(posts(Notify::kFreshannoument), 0u);
}

TEST_F(ReplyTest, FailedPictureOffersRetryAsAPicture) {
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 404, "not found"}; });
  showWaiting();
  http->downloadPicture("http://127.0.0.1:9/pic/missing.png");
  ASSERT_TRUE(waitFor(
      app, [&] { return frame() != nullptr; }, 2));
  EXPECT_EQ(frame()->getFrameType(), FRAME_NETFAIL);
  EXPECT_EQ(frame()->getRequestAddress(), "http://127.0.0.1:9/pic/missing.png");
  EXPECT_TRUE(frame()->getRequestFlag());
  EXPECT_EQ(posts(Notify::kMainLayerShielded, 1), 1u);
  EXPECT_FALSE(waiting());
  // The 404 page must not be saved under the picture's name, where it could later be taken for the
  // picture.
  EXPECT_FALSE(
      eng::FileUtils::getInstance()->isFileExist(eng::FileUtils::getInstance()->getWritablePath() + "missing.png"));
}

TEST_F(ReplyTest, AReplyForASceneThatHasGoneActsOnTheNewOne) {
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 200, "head=1?result=0?error=late"}; });
  http->HttpSendData(HTTP_BUYPROP, "uid=9&propId=3");
  // The scene changes between request and reply, so the handler has to open the frame in the scene
  // running when the answer arrives, not the one that sent the request.
  scenes->replaceWithScene(SCENE_MAINMENU, SCENE_LOGO);
  ASSERT_TRUE(waitFor(
      app, [&] { return frame() != nullptr; }, 2));
  EXPECT_TRUE(textInTree(frame(), "late"));
}

TEST(ReplyShutdown, RepliesArrivingAfterTheServerLayerHasGoneAreDropped) {
  AppHarness app;
  installScript([](const std::string&) { return ScriptedTransport::Answer{true, 200, "head=9?result=1?"}; });
  HttpManager::getInstance()->HttpSendData(HTTP_SENDGIFT, "uid=1&friendId=2");
  // Destroying the manager while the answer is still pending is the point of the case; advancing
  // the time afterwards lets the answer arrive with no manager to receive it.
  HttpManager::destroy();
  app.advance(0.2);
  // instance() only reports the current manager, so null also shows that the late reply did not
  // bring a new one into being.
  EXPECT_EQ(HttpManager::instance(), nullptr);
}
