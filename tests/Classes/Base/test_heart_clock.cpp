// The heart clock: one tick a second on the engine's scheduler, a heart every 600 s below five,
// and the catch-up after the application comes back from the background.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "Base/GlobalSchedule.h"
#include "Base/SceneManager.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/UserDefault.h"
#include "headless/HeadlessBackend.h"

namespace {

GameDataManager* data() { return GameDataManager::sharedManager(); }
UserManager* user() { return UserManager::shareManager(); }
int storedMoment() { return eng::UserDefault::getInstance()->getIntegerForKey("wss_lastlovetime"); }

// A logged-in player with `hearts`, and a server that is never reached: the heart requests are
// counted from what was sent, and their failure changes no heart.
struct HeartClock {
  AppHarness app;
  ScriptedTransport* server = nullptr;
  std::string heartRequest;
  explicit HeartClock(int hearts, int uid = 1001)
      : server(installScript([](const std::string&) {
          return ScriptedTransport::Answer{false, 0, {}};
        })),
        heartRequest("/logic/thewReplay.php?uid=" + std::to_string(uid)) {
    user()->freshUserData(std::to_string(uid) + "%nick%3%%0%0%0%0%0%" + std::to_string(hearts));
  }
  int requests() const {
    int n = 0;
    for (const std::string& url : server->urls()) n += url.find(heartRequest) != std::string::npos;
    return n;
  }
  int hearts() const { return user()->getUserOwnLoveHeartNums(); }
  // Runs frames until the tick after the current one has just happened.
  void alignToTick() {
    int probe = 500;
    data()->setLoveTime(probe);
    ASSERT_TRUE(app.advanceUntil([&] { return data()->getLoveTime() != probe; }, 1.1));
  }
  // Sent to the background, away long enough that the first tick back runs `away` seconds after
  // the moment stored on the way out.
  void awayFor(int away) {
    app.enterBackground();
    int moment = storedMoment();
    ASSERT_NE(moment, 0);
    // The phone sleeps: wall-clock time moves while no frame runs. The tick comes about one
    // second after the return; landing it half a second into the second keeps it off the edge.
    app.backend().virtualClock().setEpochMicros((static_cast<int64_t>(moment) + away - 1) * 1000000 + 500000);
    app.enterForeground();
  }
  // Frames until the first tick after the return has run.
  void untilCaughtUp() {
    ASSERT_TRUE(app.advanceUntil([] { return storedMoment() == 0; }, 1.5));
  }
};

}  // namespace

TEST(HeartClock, CatchUpRule) {
  struct Case {
    int hearts, countdown, elapsed;
    int wantHearts, wantCountdown;
    bool wantRequest;
  } cases[] = {
      {3, 100, 150, 4, 550, true},   // one heart and part of the next
      {3, 100, 2000, 5, 100, true},  // capped at five: the countdown keeps its value
      {4, 30, 20, 4, 10, false},     // still waiting
      {4, 30, 30, 5, 30, true},      // exactly on the heart
      {0, 600, 3000, 5, 600, true},  // five full hearts
      {2, 600, 1199, 3, 1, true},    // one second short of the second heart
      {3, 100, -50, 3, 100, false},  // a clock set back costs nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hearts << " hearts, " << c.countdown << " s, away " << c.elapsed);
    auto r = GlobalSchedule::catchUp(c.hearts, c.countdown, c.elapsed);
    EXPECT_EQ(r.hearts, c.wantHearts);
    EXPECT_EQ(r.countdown, c.wantCountdown);
    EXPECT_EQ(r.sendRequest, c.wantRequest);
  }
}

TEST(HeartClock, StartedAtLaunchOnTheScheduler) {
  AppHarness app;
  ASSERT_NE(GlobalSchedule::getInstance(), nullptr);
  // A second clock is refused; the first one stays.
  GlobalSchedule* first = GlobalSchedule::getInstance();
  GlobalSchedule::start(1, 0);
  EXPECT_EQ(GlobalSchedule::getInstance(), first);
}

TEST(HeartClock, CountsDownOncePerSecondAcrossScenesAndGivesAHeartAtTheEnd) {
  HeartClock clock(3);
  clock.alignToTick();
  data()->setLoveTime(3);
  clock.app.advance(1.0);
  EXPECT_EQ(data()->getLoveTime(), 2);
  // The logo scene makes way for the loading scene meanwhile; the clock goes on.
  clock.app.advance(1.0);
  EXPECT_EQ(data()->getLoveTime(), 1);
  EXPECT_EQ(clock.requests(), 0);
  clock.app.advance(1.0);
  EXPECT_EQ(data()->getLoveTime(), 600);
  EXPECT_EQ(clock.hearts(), 4);
  EXPECT_EQ(clock.requests(), 1);
  SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  clock.app.advance(2.0);
  EXPECT_EQ(data()->getLoveTime(), 598);
}

TEST(HeartClock, BackFromOneHundredFiftySecondsAway) {
  HeartClock clock(3);
  clock.alignToTick();
  data()->setLoveTime(100);
  clock.awayFor(150);
  clock.untilCaughtUp();
  EXPECT_EQ(clock.hearts(), 4);
  EXPECT_EQ(data()->getLoveTime(), 550);
  EXPECT_EQ(clock.requests(), 1);
}

TEST(HeartClock, BackFromTwoThousandSecondsAwayStopsAtFive) {
  HeartClock clock(3);
  clock.alignToTick();
  data()->setLoveTime(100);
  clock.awayFor(2000);
  clock.untilCaughtUp();
  EXPECT_EQ(clock.hearts(), 5);
  EXPECT_EQ(data()->getLoveTime(), 100);
  EXPECT_EQ(clock.requests(), 1);
  // Five hearts: the clock rests.
  clock.app.advance(3.0);
  EXPECT_EQ(data()->getLoveTime(), 100);
}

TEST(HeartClock, BackBeforeTheNextHeartOnlyShortensTheWait) {
  HeartClock clock(4);
  clock.alignToTick();
  data()->setLoveTime(30);
  clock.awayFor(20);
  clock.untilCaughtUp();
  EXPECT_EQ(clock.hearts(), 4);
  EXPECT_EQ(data()->getLoveTime(), 10);
  EXPECT_EQ(clock.requests(), 0);
}

TEST(HeartClock, NoCountdownAndNoMomentChangesNothing) {
  HeartClock clock(2);
  data()->setEnterBackgroundTime(1);
  data()->setLoveTime(-100);
  clock.app.advance(5.0);
  EXPECT_EQ(data()->getLoveTime(), -100);
  EXPECT_EQ(clock.hearts(), 2);
  EXPECT_EQ(clock.requests(), 0);
}

TEST(HeartClock, BeforeLoginNothingChangesWhateverTheMoment) {
  HeartClock clock(2, -1);
  data()->setLoveTime(100);
  clock.awayFor(150);
  clock.app.advance(3.0);
  EXPECT_EQ(data()->getLoveTime(), 100);
  EXPECT_EQ(clock.hearts(), 2);
  EXPECT_EQ(clock.requests(), 0);
  EXPECT_NE(storedMoment(), 0);  // kept for the first tick that counts
}

TEST(HeartClock, AMomentWrittenAtFiveHeartsCountsOnceHeartsDrop) {
  HeartClock clock(5);
  data()->setLoveTime(600);
  clock.awayFor(400);
  clock.app.advance(3.0);
  EXPECT_NE(storedMoment(), 0);
  EXPECT_EQ(data()->getLoveTime(), 600);
  // A heart spent on a round: the next tick counts the whole time since the moment.
  user()->addLoveHeartNums(-1);
  clock.untilCaughtUp();
  EXPECT_EQ(clock.hearts(), 4);
  EXPECT_LE(data()->getLoveTime(), 600 - 400);
  EXPECT_GE(data()->getLoveTime(), 600 - 404);
}

TEST(HeartClock, StandsStillWhileTheDirectorIsPaused) {
  HeartClock clock(3);
  clock.alignToTick();
  data()->setLoveTime(300);
  clock.app.director().pause();
  clock.app.advance(5.0);
  EXPECT_EQ(data()->getLoveTime(), 300);
  clock.app.director().resume();
  clock.app.advance(1.0);
  EXPECT_EQ(data()->getLoveTime(), 299);
}

TEST(HeartClock, ALateFrameBringsOneTickNotFive) {
  HeartClock clock(3);
  clock.alignToTick();
  data()->setLoveTime(300);
  eng::runOneFrame(5.0);
  EXPECT_EQ(data()->getLoveTime(), 299);
  clock.app.frame();
  EXPECT_EQ(data()->getLoveTime(), 298);
}
