// A whole round against the reference game server on a loopback port, played by tapping cubes:
// the server checks the signed result and records it. A connection lost at the results keeps
// the signed result in the retry frame, whose Retry sends the same result again, and the server
// records it once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/HttpClient.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/LuckyWheel.h"
#include "ui/Frame.h"

namespace {

// The real transport, except that the first result sent can be lost: on the way to the server, or
// on the way back once the server has taken it.
enum class Loss { None, Request, Reply };
class LosingTransport : public eng::HttpTransport {
 public:
  explicit LosingTransport(Loss loss) : loss_(loss) {}
  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    if (request.url.find("/logic/endGame.php") != std::string::npos) {
      results_.push_back(request.url);
      const Loss loss = loss_.exchange(Loss::None);
      auto lost = [](const std::string& url) {
        eng::HttpResponse r;
        r.url = url;
        r.succeeded = false;
        r.error = "connection reset";
        return r;
      };
      if (loss == Loss::Request) {
        done(lost(request.url));
        return;
      }
      if (loss == Loss::Reply) {
        curl_.perform(request, [done, lost](eng::HttpResponse r) { done(lost(r.url)); });
        return;
      }
    }
    curl_.perform(request, std::move(done));
  }
  void shutdown() override { curl_.shutdown(); }
  double timeLimitSeconds() const override { return curl_.timeLimitSeconds(); }
  // Only touched on the main thread.
  std::vector<std::string> results_;

 private:
  std::atomic<Loss> loss_;
  eng::CurlHttpTransport curl_;
};

class RoundLoopback : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startReferenceServer(server)); }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }

  void boot(Loss loss) {
    app = std::make_unique<AppHarness>();
    transport = installTransport<LosingTransport>(loss);
  }

  // Logs in as a new player and starts a round the way the ready board does once the server has
  // taken the heart: the props go to the director and the game scene comes up.
  void loginAndStartRound() {
    auto* http = HttpManager::getInstance();
    http->HttpSendData(HTTP_LOGIN, loginQuery());
    ASSERT_TRUE(waitFor(
        *app, [&] { return user()->getUid() != -1; }, 10));
    before = user()->getUserInfo();
    eng::NotificationCenter::getInstance()->addObserver(this, Notify::kStartGame, [](const eng::NotificationPayload&) {
      GameDirector::sharedManager()->setToolVec({});
      SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    });
    http->HttpSendData(HTTP_STARTGAME, HttpManager::formatQuery("uid=%d&prop=%s", {user()->getUid(), ""}));
    ASSERT_TRUE(waitFor(
        *app, [&] { return SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME; }, 10));
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    app->frame();
  }

  // Taps a cube of the first clearable group that has settled; true when one was tapped.
  bool tapAGroup() {
    CubeMatrixUI* board = GameUI::sharedManager()->getCubeUI();
    if (!board) return false;
    CubeGroups groups = board->separateCubeArray();
    for (const CubeGroup& g : groups) {
      if (g.size() < 3) continue;
      bool settled = true;
      for (CubeBase* c : g) settled = settled && !c->getIsMoving() && !c->getIsDispearing();
      if (settled) return app->tap(g.front());
    }
    return false;
  }

  // Plays the round's time out, tapping a group every 0.3 s.
  void playUntilTimeUp() {
    ASSERT_TRUE(app->advanceUntil([&] { return d()->getGameState() == ROUND_PLAYING; }, 4));
    while (d()->getGameState() == ROUND_PLAYING && d()->getCurrentCutTime() > 0) {
      tapAGroup();
      app->advance(0.3);
    }
  }

  // The rest of the round: the last chance closes by time, the result goes out and its reply
  // comes back, the wheel (if the server offers a turn) is closed as its close button does.
  bool finishRound() {
    return waitFor(
        *app,
        [&] {
          if (LuckyWheel* wheel = GameUI::sharedManager()->getLuckyWheel())
            app->tap(wheel->getChildByTag(LuckyWheel::kTagTopMenu)->getChildByTag(LuckyWheel::kTagClose));
          return d()->getGameState() == ROUND_SETTLED;
        },
        60);
  }

  static std::string loginQuery() {
    return HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                    {"ch-1", "116.40", "39.90", "x", "3", "1", "round-player"});
  }
  static GameDirector* d() { return GameDirector::sharedManager(); }
  static UserManager* user() { return UserManager::shareManager(); }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  LosingTransport* transport = nullptr;
  UserSelf before;
};

}  // namespace

TEST_F(RoundLoopback, AWholeRoundPlayedByTapsIsVerifiedAndRecordedByTheServer) {
  boot(Loss::None);
  loginAndStartRound();
  EXPECT_EQ(user()->getUserInfo().totalRounds, before.totalRounds + 1);
  playUntilTimeUp();
  EXPECT_GT(d()->getCubeClearNum(), 30);
  EXPECT_GT(d()->getTotalScore(), 0);
  EXPECT_GE(d()->getMaxComoboNum(), 2);
  ASSERT_TRUE(finishRound());
  ASSERT_EQ(transport->results_.size(), 1u);
  // The server found the check values right: no error frame (the settlement may greet a first
  // kill or a level-up), and the account carries the round.
  if (auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}))) {
    EXPECT_NE(frame->getFrameType(), FRAME_SERVERMSG);
    EXPECT_NE(frame->getFrameType(), FRAME_NETFAIL);
  }
  const UserSelf after = user()->getUserInfo();
  EXPECT_EQ(after.totalScore, before.totalScore + d()->getAllScore());
  EXPECT_EQ(after.bestScore, d()->getAllScore());
  EXPECT_EQ(after.experience, before.experience + d()->getHuodeJingYan());
  EXPECT_TRUE(d()->getIsBestLevel());
}

// Lost before or after the server took it, the result waits in the retry frame; Retry sends the
// very same signed result, and the server records the round once either way.
TEST_F(RoundLoopback, AResultLostOnTheWayIsResentByRetryAndRecordedOnce) {
  for (Loss loss : {Loss::Request, Loss::Reply}) {
    SCOPED_TRACE(loss == Loss::Request ? "request lost" : "reply lost");
    boot(loss);
    loginAndStartRound();
    playUntilTimeUp();
    ASSERT_TRUE(waitFor(
        *app, [&] { return app->find({TAG_FRAME}) != nullptr; }, 30));
    auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameType(), FRAME_NETFAIL);
    ASSERT_EQ(transport->results_.size(), 1u);
    EXPECT_EQ(frame->getRequestAddress(), transport->results_.front());
    const int state = d()->getGameState(), left = d()->getCurrentCutTime();
    app->advance(3);
    EXPECT_EQ(d()->getGameState(), state);
    EXPECT_EQ(d()->getCurrentCutTime(), left);
    EXPECT_EQ(user()->getUserInfo().totalScore, before.totalScore);

    ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
    ASSERT_TRUE(finishRound());
    ASSERT_EQ(transport->results_.size(), 2u);
    EXPECT_EQ(transport->results_[1], transport->results_[0]);
    // No error frame (the settlement may greet a first kill or a level-up).
    if (auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}))) {
      EXPECT_NE(frame->getFrameType(), FRAME_SERVERMSG);
      EXPECT_NE(frame->getFrameType(), FRAME_NETFAIL);
    }
    const UserSelf after = user()->getUserInfo();
    EXPECT_EQ(after.totalScore, before.totalScore + d()->getAllScore());
    EXPECT_EQ(after.experience, before.experience + d()->getHuodeJingYan());

    // What the server answers a login agrees: the round counted once.
    std::string account;
    HttpManager::getInstance()->HttpSendData(
        HttpManager::getRequestAddress(HTTP_LOGIN), loginQuery(), [&](const eng::HttpResponse& r) { account = r.body; },
        false);
    ASSERT_TRUE(waitFor(
        *app, [&] { return !account.empty(); }, 10));
    const std::string info = GetStrByValue(GetStrByIndex(account, 2, '?'), "userInfo", '&');
    EXPECT_EQ(GetStrByIndex(info, 5, '%'), std::to_string(after.totalScore));
    app.reset();
  }
}
