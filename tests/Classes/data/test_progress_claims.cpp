// Task claims against a server stand-in: one claim per call, each completed task paid in turn as
// the reward frames are closed, and the lists arriving with the replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "eng/Node.h"
#include "net/HttpManager.h"
#include "ui/Frame.h"

namespace {

// The uid goes into the server's userInfo and has to come back in the address of each claim as
// uid=42.
constexpr int kUid = 42;

// The reward table of the tests: type k needs 10 * k and pays 100 * k mint.
std::string rewardTableText() {
  // The leading 27 is the number of entries and must match the loop below it. Entry 16, for
  // example, becomes 160$5$1600.
  std::string text = "27";
  for (int k = 1; k <= 27; ++k) text += "%" + std::to_string(10 * k) + "$5$" + std::to_string(100 * k);
  return text;
}

struct ServerTask {
  int messageId, type;
  bool rewarded;
};

std::string taskListText(const std::vector<ServerTask>& tasks) {
  std::string text = std::to_string(tasks.size());
  for (const ServerTask& t : tasks)
    text += "%" + std::to_string(t.messageId) + "$" + std::to_string(t.type) + "$" + (t.rewarded ? "1" : "0");
  return text;
}

// The game server as far as task claims go: a claim pays the task it names, and every reply
// carries the account and the lists.
class TaskServer : public eng::HttpTransport {
 public:
  explicit TaskServer(std::vector<ServerTask> tasks) : tasks_(std::move(tasks)) {}

  // Hearts spent 170 completes types 16 (160) and 17 (170); rounds this period 240 type 24.
  std::string content() const {
    // content() takes the lock itself, and std::mutex cannot be locked twice by one thread. A
    // caller must therefore have released it first.
    std::lock_guard<std::mutex> lock(mutex_);
    return "userInfo=" + userInfo({{0, std::to_string(kUid)}, {1, "cat"}, {10, "240"}, {32, "170"}}) +
           "&taskJiangLi=" + rewardTableText() + "&taskList=" + taskListText(tasks_);
  }

  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    const std::string& url = request.url;
    const size_t at = url.find("messageId=");
    if (at != std::string::npos) {
      // 10 is the length of "messageId=", and atoi stops at the first character that is not a
      // digit, so further parameters after the id would do no harm.
      const int id = std::atoi(url.c_str() + at + 10);
      // The lock lasts only to the end of this block, so it is free again when content() is called
      // for the reply.
      std::lock_guard<std::mutex> lock(mutex_);
      for (ServerTask& t : tasks_)
        if (t.messageId == id) t.rewarded = true;
    }
    eng::HttpResponse r;
    r.succeeded = true;
    r.responseCode = 200;
    // The reply is built after the task has been marked, so the list it carries already shows the
    // claimed task as paid. A request that names no task gets the same kind of reply with nothing
    // changed.
    r.body = "head=2?result=1?" + content();
    done(std::move(r));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ServerTask> tasks_;
};

class TaskClaims : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty scene gives the reward frames somewhere to appear, as launch is off and no game
    // scene is started.
    app.director().runWithScene(eng::Scene::create());
    app.frame();
  }

  // The claims sent so far, as their message ids.
  std::vector<int> claims() const {
    // Only requests to the reward address count as claims; other requests in the log are passed
    // over.
    const std::string prefix = HttpManager::getRequestAddress(HTTP_GETREWARD) + "?uid=";
    std::vector<int> ids;
    for (const std::string& url : eng::HttpClient::getInstance()->sentLog()) {
      if (url.rfind(prefix, 0) != 0) continue;
      const size_t at = url.find("&type=2&messageId=");
      // 18 is the length of "&type=2&messageId=". A reward request of another type is listed as -1
      // instead of being skipped, so the comparison with the expected ids fails visibly.
      ids.push_back(at == std::string::npos ? -1 : std::atoi(url.c_str() + at + 18));
    }
    return ids;
  }

  // Null when no node has the tag or the node is not a Frame, which is how the tests see that
  // everything has been closed.
  Frame* frame() const { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }
  // Finds the button by its path of tags from the frame down. False means it could not be pressed,
  // so the tests assert on it.
  bool pressOk() { return app.tap(app.find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})); }

  AppHarness app{AppHarness::Options{.launch = false}};
  GameDataManager* data = GameDataManager::sharedManager();
};

}  // namespace

TEST_F(TaskClaims, EachCompletedTaskIsPaidInTurnAsItsFrameCloses) {
  auto server = std::make_unique<TaskServer>(std::vector<ServerTask>{
      {500, 1, true}, {501, 16, false}, {502, 15, false}, {503, 17, false}, {504, 24, false}, {505, 26, false}});
  // Ownership moves to the client on the next line, so the address is kept here to ask the server
  // for its content. It must not be used once the client has let the transport go.
  TaskServer* raw = server.get();
  eng::HttpClient::getInstance()->setTransport(std::move(server));
  // The lists are read straight from the text as from a reply, before any claim is made, so the
  // tasks are known when FinishTask runs.
  HttpManager::initGameData(raw->content());
  ASSERT_EQ(data->getTaskInfo().size(), 6u);

  // Message 500 is already paid and has no counter. 501 is of type 16, which needs 160 of the 170
  // hearts spent, so it is the first to qualify.
  data->FinishTask();
  EXPECT_EQ(claims(), (std::vector<int>{501}));
  EXPECT_EQ(eng::HttpClient::getInstance()->sentLog().back(),
            HttpManager::getRequestAddress(HTTP_GETREWARD) + "?uid=42&type=2&messageId=501");
  EXPECT_EQ(data->getLingQuFrameType(), FRAME_MINT);
  EXPECT_EQ(data->getLingQuRewardType(), REWARD_TASK);
  // Type 16 pays 100 * 16 = 1600. Kind, reason and amount are set as the claim goes out, ready for
  // the frame that the reply opens.
  EXPECT_EQ(data->getLingQuNum(), 1600);

  // The reply pays the task and shows its mint; nothing more goes out until that frame closes.
  app.advance(0.2);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_MINT);
  EXPECT_TRUE(data->getTaskInfo()[1].rewarded);
  // 503 and 504 are complete as well but have to wait: one call sends one claim, and closing the
  // frame makes the next call.
  EXPECT_EQ(claims().size(), 1u);

  ASSERT_TRUE(pressOk());
  // 501 is now paid, and 502 needs a combo of 150 that no round has given, so the search arrives
  // at 503 with 170 of 170.
  EXPECT_EQ(claims(), (std::vector<int>{501, 503}));
  EXPECT_EQ(data->getLingQuNum(), 1700);
  app.advance(0.2);
  ASSERT_TRUE(pressOk());
  EXPECT_EQ(claims(), (std::vector<int>{501, 503, 504}));
  app.advance(0.2);
  // 502 (combo of a round that never was) and 505 (props 0 of 260) are not complete.
  ASSERT_TRUE(pressOk());
  app.advance(0.2);
  EXPECT_EQ(claims(), (std::vector<int>{501, 503, 504}));
  EXPECT_EQ(frame(), nullptr);
}

TEST_F(TaskClaims, AFailedClaimIsSentAgainAtTheNextCall) {
  // No transport: every request fails.
  data->setTaskJiangliInfo(rewardTableText());
  // Both tasks are of type 10 and complete at a score of 100, so the ids in the log tell which of
  // them was tried.
  data->setTaskInfo("2%601$10$0%602$10$0");
  RoundCounters round;
  round.allScore = 100;
  data->setRoundCounters(round);
  data->FinishTask();
  app.advance(0.2);
  EXPECT_EQ(frame()->getFrameType(), FRAME_NETFAIL);
  // The failure left 601 unpaid in the list, so it is again the first completed task. A repeat is
  // not a move on to 602.
  data->FinishTask();
  EXPECT_EQ(claims(), (std::vector<int>{601, 601}));
}

TEST_F(TaskClaims, TheLastRoundsCountersJudgeTheOneRoundTasks) {
  data->setTaskJiangliInfo(rewardTableText());
  data->setTaskInfo("6%1$10$0%2$11$0%3$12$0%4$13$0%5$14$0%6$15$0");
  // The members stand in the order of types 10 to 15, so index k belongs to type 10 + k and to
  // message k + 1.
  int RoundCounters::*const field[] = {&RoundCounters::allScore,     &RoundCounters::crazyNum,
                                       &RoundCounters::toolCubeNum,  &RoundCounters::specialCubeNum,
                                       &RoundCounters::cubeClearNum, &RoundCounters::maxComoboNum};
  for (int k = 0; k < 6; ++k) {
    // Without this the claims of earlier passes would still be in the log and the list compared
    // below would grow.
    eng::HttpClient::getInstance()->clearSentLog();
    RoundCounters round;
    // Exactly the target of one type is set and the other counters stay at their start values. For
    // k = 3, type 13 needs 130 and message 4 is claimed.
    round.*field[k] = 10 * (10 + k);
    data->setRoundCounters(round);
    EXPECT_EQ(data->getTaskCounter(10 + k), 10 * (10 + k));
    data->FinishTask();
    EXPECT_EQ(claims(), (std::vector<int>{k + 1})) << "type " << 10 + k;
  }
}

TEST_F(TaskClaims, NothingIsSentWithoutACompletedTask) {
  data->setTaskJiangliInfo(rewardTableText());
  // In turn: no list, empty text, types without a counter, a task already paid, and a type 16 task
  // whose 160 hearts have not been spent.
  for (const char* list : {"0", "", "2%1$1$0%2$-1$0", "1%3$16$1", "1%4$16$0"}) {
    data->setTaskInfo(list);
    data->FinishTask();
    EXPECT_TRUE(claims().empty()) << list;
  }
  // A null pointer is accepted and empties the list, just as empty text does.
  data->setTaskInfo(nullptr);
  EXPECT_TRUE(data->getTaskInfo().empty());
}

TEST_F(TaskClaims, WeeklyLoginRewardFlagIsTheFirstLoginTasks) {
  struct Case {
    const char* list;
    int rewarded;
  } cases[] = {{"2%1$10$1%2$1$1", 1}, {"2%1$1$0%2$1$1", 0}, {"1%1$10$1", 0}, {"0", 0}, {"1%9$1$3", 1}};
  for (const Case& c : cases) {
    data->setTaskInfo(c.list);
    // The first task of type 1 decides and later ones are not looked at, so the second case gives
    // 0 although a paid one follows. Any non-zero flag is reported as 1, as the 3 in the last case
    // shows.
    EXPECT_EQ(data->getWeekLoadIsRaward(), c.rewarded) << c.list;
  }
}

TEST_F(TaskClaims, TheListsArriveWithEveryReply) {
  HttpManager::initGameData("userInfo=" + userInfo({{0, "42"}}) +
                            "&taskJiangLi=1%5$1$50&taskList=1%77$24$0&achievementList=2%31$0%32$1"
                            "&achievementData=0$100%0$2%0$300%0$4%0$500%0$6%0$700%0$8");
  ASSERT_EQ(data->getTaskInfo().size(), 1u);
  EXPECT_EQ(data->getTaskInfo()[0].messageId, 77);
  ASSERT_EQ(data->getTaskJiangliInfo().size(), 1u);
  EXPECT_EQ(data->getTaskJiangliInfo()[0].mint, 50);
  ASSERT_EQ(data->getAchievement().size(), 2u);
  EXPECT_TRUE(data->getAchievement()[1].rewarded);
  // The index counts from 0, so 4 is the fifth entry, worth 500, and 7 is the last, worth 8. Past
  // the end the amount is 0.
  EXPECT_EQ(data->getAchieveJiangli(4), 500);
  EXPECT_EQ(data->getAchieveJiangli(7), 8);
  EXPECT_EQ(data->getAchieveJiangli(8), 0);

  // A reply that leaves the keys out empties the lists.
  HttpManager::initGameData("userInfo=" + userInfo({{0, "42"}}));
  EXPECT_TRUE(data->getTaskInfo().empty());
  EXPECT_TRUE(data->getTaskJiangliInfo().empty());
  EXPECT_TRUE(data->getAchievement().empty());
  EXPECT_EQ(data->getAchieveJiangli(4), 0);
}

TEST_F(TaskClaims, ClosingARewardFrameClaimsTheNextTaskOnlyAfterTaskAndLevelRewards) {
  data->setTaskJiangliInfo(rewardTableText());
  // The one task is complete, and no server answers to mark it paid, so it stays claimable in
  // every pass of the loop.
  data->setTaskInfo("1%9$10$0");
  RoundCounters round;
  round.allScore = 100;
  data->setRoundCounters(round);
  struct Case {
    FRAMETYPE kind;
    REWARDTYPE reason;
    // Kind and reason decide together: crystals, mint or hearts for a task, or mint or hearts for
    // a new level, go on to the next claim. A message frame does not, even when its reason is a
    // task.
    bool claims;
  } cases[] = {
      {FRAME_CRYTAL, REWARD_TASK, true},       {FRAME_MINT, REWARD_TASK, true},
      {FRAME_LOVEHEART, REWARD_TASK, true},    {FRAME_MINT, REWARD_UPLEVEL, true},
      {FRAME_LOVEHEART, REWARD_UPLEVEL, true}, {FRAME_MINT, REWARD_ACHIEVE, false},
      {FRAME_CRYTAL, REWARD_SHARE, false},     {FRAME_SERVERMSG, REWARD_TASK, false},
  };
  for (const Case& c : cases) {
    eng::HttpClient::getInstance()->clearSentLog();
    SceneManager::sharedManager()->showTk(c.kind, c.reason, 10, -1);
    // One frame is run so that the new window is in place before its button is looked for.
    app.frame();
    ASSERT_TRUE(pressOk()) << c.kind << "/" << c.reason;
    EXPECT_EQ(claims().size(), c.claims ? 1u : 0u) << c.kind << "/" << c.reason;
    // Takes down the waiting sign that belongs to a claim under way, so that every case starts
    // from the same screen.
    SceneManager::sharedManager()->removeWaitingProgress();
    app.frame();
  }
}

TEST_F(TaskClaims, TheLastFirstKillFrameClaimsTheNextTask) {
  data->setTaskJiangliInfo(rewardTableText());
  data->setTaskInfo("1%9$10$0");
  RoundCounters round;
  round.allScore = 100;
  data->setRoundCounters(round);
  data->setmonster("1%5%0");
  // The last argument, 5, is the same number as in the monster text set just before. The other
  // reward frames pass -1 there.
  SceneManager::sharedManager()->showTk(FRAME_FIRSTKILL, REWARD_MONSTER, 10, 5);
  app.frame();
  ASSERT_TRUE(pressOk());
  // With a score of 100 the type 10 task is exactly complete, so closing this frame must send its
  // claim although the reason is neither a task nor a level.
  EXPECT_EQ(claims(), (std::vector<int>{9}));
}
