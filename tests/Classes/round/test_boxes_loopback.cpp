// The round's boxes against the reference game server on a loopback port: a replay asked for
// from the pause box goes through the ready board and the server's start of a new round, and a
// round whose results win a turn of the wheel spins it twice, each spin credited by the server,
// before the stage map and the settlement.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/HttpClient.h"
#include "eng/Menu.h"
#include "lobby/ReadyBoard.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/LuckyWheel.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "round/StataBox.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

GameDirector* d() { return GameDirector::sharedManager(); }
GameUI* ui() { return GameUI::sharedManager(); }
UserManager* user() { return UserManager::shareManager(); }

// The real transport, counting the wheel's reports answered.
class CountingTransport : public eng::HttpTransport {
 public:
  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    const bool wheel = request.url.find("/logic/turnTable.php") != std::string::npos;
    curl_.perform(request, [this, wheel, done](eng::HttpResponse r) {
      done(std::move(r));
      if (wheel) ++answered;
    });
  }
  void shutdown() override { curl_.shutdown(); }
  double timeLimitSeconds() const override { return curl_.timeLimitSeconds(); }
  std::atomic<int> answered{0};

 private:
  eng::CurlHttpTransport curl_;
};

class BoxesLoopback : public ::testing::Test {
 protected:
  void boot(const std::string& economy = "") {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server, economy));
    app = std::make_unique<AppHarness>();
    transport = installTransport<CountingTransport>();
  }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }

  // A new player logs in and the server starts a round for them, as the ready board's Start does.
  void loginAndStartRound() {
    auto* http = HttpManager::getInstance();
    http->HttpSendData(HTTP_LOGIN,
                       HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                                {"ch-1", "116.40", "39.90", "x", "3", "1", "box-player"}));
    ASSERT_TRUE(waitFor(
        *app, [] { return user()->getUid() != -1; }, 10));
    eng::NotificationCenter::getInstance()->addObserver(this, Notify::kStartGame, [](const eng::NotificationPayload&) {
      d()->setToolVec({});
      SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    });
    http->HttpSendData(HTTP_STARTGAME, HttpManager::formatQuery("uid=%d&prop=%s", {user()->getUid(), ""}));
    ASSERT_TRUE(waitFor(
        *app, [] { return SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME; }, 10));
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    ASSERT_TRUE(app->advanceUntil([] { return d()->getPlayTime() >= 1000; }, 5));
  }

  // No server refusal and no lost connection on screen.
  void expectNoErrorFrame() {
    if (auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}))) {
      EXPECT_NE(frame->getFrameType(), FRAME_SERVERMSG);
      EXPECT_NE(frame->getFrameType(), FRAME_NETFAIL);
    }
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  CountingTransport* transport = nullptr;
};

}  // namespace

TEST_F(BoxesLoopback, AReplayFromThePauseBoxGoesThroughTheReadyBoardAndTheServersNewRound) {
  boot();
  loginAndStartRound();
  const UserSelf before = user()->getUserInfo();
  ASSERT_TRUE(app->tap(ui()->getStateBox()->getButtonMenu()->getChildByTag(StataBox::kTagPauseItem)));
  ASSERT_EQ(d()->getGameState(), ROUND_PAUSED);
  PauseBox* box = ui()->getPauseBox();
  ASSERT_TRUE(app->tap(box->getMenu()->getChildByTag(PauseBox::kTagReplay)));

  // The ready board and the goods menu over the pause box take the touches.
  auto* board = dynamic_cast<ReadyBoard*>(ui()->getChildByTag(GameUI::kTagReadyBoard));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(ui()->getReadyBoard(), board);
  EXPECT_NE(ui()->getChildByTag(GameUI::kTagGoodsMenu), nullptr);
  EXPECT_EQ(ui()->getGoodsMenu(), ui()->getChildByTag(GameUI::kTagGoodsMenu));
  EXPECT_FALSE(board->isBlocked());
  EXPECT_FALSE(box->getMenu()->isEnabled());
  EXPECT_FALSE(ui()->getStateBox()->getButtonMenu()->isEnabled());
  app->advance(board->slideSeconds() + 0.2);

  // Back: the board goes and the pause box takes the touches again; the round is still paused.
  ASSERT_TRUE(app->tap(board->getButton(ReadyBoard::kTagBack)));
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagReadyBoard), nullptr);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagGoodsMenu), nullptr);
  EXPECT_TRUE(box->getMenu()->isEnabled());
  EXPECT_FALSE(ui()->getStateBox()->getButtonMenu()->isEnabled());
  EXPECT_EQ(d()->getGameState(), ROUND_PAUSED);

  // Again, and Start: the server takes a heart and starts a new round over the paused one.
  ASSERT_TRUE(app->tap(box->getMenu()->getChildByTag(PauseBox::kTagReplay)));
  board = dynamic_cast<ReadyBoard*>(ui()->getChildByTag(GameUI::kTagReadyBoard));
  ASSERT_NE(board, nullptr);
  app->advance(board->slideSeconds() + 0.2);
  ASSERT_TRUE(app->tap(board->getButton(ReadyBoard::kTagStart)));
  ASSERT_TRUE(waitFor(
      *app, [] { return d()->getGameState() == ROUND_READY; }, 15));
  expectNoErrorFrame();
  EXPECT_EQ(user()->getUserInfo().totalRounds, before.totalRounds + 1);
  EXPECT_EQ(user()->getUserInfo().hearts, before.hearts - 1);
  EXPECT_EQ(ui()->getPauseBox(), nullptr);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagReadyBoard), nullptr);
  EXPECT_EQ(d()->getPlayTime(), 0);
  ASSERT_TRUE(app->advanceUntil([] { return d()->getGameState() == ROUND_PLAYING; }, 4));
  EXPECT_TRUE(ui()->getStateBox()->getButtonMenu()->isEnabled());
}

TEST_F(BoxesLoopback, AWonTurnOfTheWheelIsSpunTwiceAndEachSpinIsCreditedByTheServer) {
  // Every result wins a turn; the amounts are the wheel's content.
  boot(R"({"wheel": {"content": [500, 2, 7, 3, 1000, 4], "props": [22, 23, 25],
                     "weights": [30, 15, 8, 15, 20, 12], "chance": 1.0}})");
  loginAndStartRound();
  // Time is up at once; the offer is closed.
  d()->addCurrentCutTime(-d()->getCurrentCutTime());
  ASSERT_TRUE(app->advanceUntil([] { return ui()->getPopBox() != nullptr; }, 4));
  ASSERT_TRUE(app->tap(ui()->getPopBox()->getMenu()->getChildByTag(PopBox::kTagClose)));
  ASSERT_TRUE(waitFor(
      *app, [] { return ui()->getLuckyWheel() != nullptr; }, 15));
  expectNoErrorFrame();
  LuckyWheel* wheel = ui()->getLuckyWheel();
  const TurnInfo turn = GameDataManager::sharedManager()->getTurnInfo();
  ASSERT_TRUE(turn.turnAvailable);
  const int paidPrice = GameDataManager::sharedManager()->getZuanShiByIndex(LuckyWheel::kPriceIndex);
  ASSERT_GT(paidPrice, 0);

  // What a prize brings to the account.
  auto holdings = [](int prize) {
    const UserSelf me = user()->getUserInfo();
    if (prize == 1 || prize == 5) return me.mints;
    if (prize == 3) return me.crystals;
    const int prop = GameDataManager::sharedManager()->getPropConfig()[prize / 2 - 1];
    return user()->getUserPropsNumsByPROPSTYPE(prop);
  };
  int reports = 0;
  auto spinAndWait = [&](int prize) {
    const int had = holdings(prize);
    const int amount = GameDataManager::sharedManager()->getWheelContent()[prize - 1];
    ASSERT_TRUE(app->tap(wheel->getStartButton()));
    ASSERT_TRUE(app->advanceUntil([&] { return wheel->getChildByTag(LuckyWheel::kTagPrizePicture) != nullptr; }, 8));
    // The report's answer, and its delivery on the game's thread.
    const int want = ++reports;
    ASSERT_TRUE(waitFor(
        *app, [&] { return transport->answered == want; }, 10));
    ASSERT_TRUE(waitFor(
        *app, [&] { return app->find({TAG_WAITING}) == nullptr; }, 10));
    expectNoErrorFrame();
    if (prize != 3) {
      EXPECT_EQ(holdings(prize), had + amount);
    }
  };

  const int diamondsBefore = user()->getTotalCrytal();
  ASSERT_GE(diamondsBefore, paidPrice);
  spinAndWait(turn.freeTurnResult);
  EXPECT_EQ(user()->getTotalCrytal(), diamondsBefore + (turn.freeTurnResult == 3 ? 7 : 0));
  const int diamondsAfterFree = user()->getTotalCrytal();
  spinAndWait(turn.paidTurnResult);
  EXPECT_EQ(user()->getTotalCrytal(), diamondsAfterFree - paidPrice + (turn.paidTurnResult == 3 ? 7 : 0));
  EXPECT_EQ(wheel->getStartButton(), nullptr);

  // Closed: the map, then the settlement.
  ASSERT_TRUE(app->tap(wheel->getChildByTag(LuckyWheel::kTagBottomMenu)->getChildByTag(LuckyWheel::kTagClose)));
  EXPECT_NE(ui()->getChildByTag(GameUI::kTagMap), nullptr);
  ASSERT_TRUE(app->advanceUntil([] { return d()->getGameState() == ROUND_SETTLED; }, 5));
  EXPECT_NE(ui()->getChildByTag(GameUI::kTagGameBox), nullptr);
}
