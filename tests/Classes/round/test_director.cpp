// The round director on the real game booted headless: the round's length with buffs, props and
// pets, its clocks frame by frame, the combo and frenzy windows, pausing (also by going to the
// background), the end of the round down to the result sent, and the check that keeps a tampered
// result from being sent.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "pets_shops/PetManager.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterHomeUI.h"
#include "round/ScoreSign.h"
#include "ui/Frame.h"

namespace {

std::string hex(const std::array<uint8_t, 32>& d) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += k[b >> 4];
    s += k[b & 15];
  }
  return s;
}

// The piece of a query after "name=", up to the next '&'.
std::string queryValue(const std::string& url, const std::string& name) {
  size_t at = url.find(name + "=");
  if (at == std::string::npos) return {};
  at += name.size() + 1;
  return url.substr(at, url.find('&', at) - at);
}

// The reply of the reference server to a result, with nothing unlocked and no wheel.
const char* const kEndGameReply = "head=14;?result=1?trunType=0%0%0&levelUp=0%0%0&newLevel=0%%0";

class Round : public ::testing::Test {
 protected:
  void SetUp() override {
    transport = installScript([](const std::string& url) {
      ScriptedTransport::Answer a;
      if (url.find("/logic/endGame.php") != std::string::npos) a.body = kEndGameReply;
      return a;
    });
    // Player 7, level 1 at 0 experience, three rounds started, a best score of 500.
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {11, "3"}, {14, "500"}}));
  }

  void startRound(const std::vector<int>& props = {}) {
    d()->setToolVec(props);
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    app.frame();
  }
  static GameDirector* d() { return GameDirector::sharedManager(); }
  // Frames until the round is in `state`, at most `seconds` of game time.
  bool until(int state, double seconds) {
    return app.advanceUntil([&] { return d()->getGameState() == state; }, seconds);
  }
  std::vector<std::string> endGameUrls() const {
    std::vector<std::string> out;
    for (const auto& u : transport->urls())
      if (u.find("/logic/endGame.php") != std::string::npos) out.push_back(u);
    return out;
  }

  AppHarness app;
  ScriptedTransport* transport = nullptr;
};

}  // namespace

TEST(ScoreSign, HashesAgreeWithThePublishedVectors) {
  EXPECT_EQ(hex(scoresign::sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks: the padding does not fit behind 56 bytes.
  EXPECT_EQ(hex(scoresign::sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(hex(scoresign::hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // A key longer than a block is hashed first.
  EXPECT_EQ(
      hex(scoresign::hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
      "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  // The check values are non-negative and depend on every part of the message.
  auto a = scoresign::checkValues("k", 7, 3, 1200);
  for (int v : a) EXPECT_GE(v, 0);
  EXPECT_NE(a, scoresign::checkValues("k", 7, 4, 1200));
  EXPECT_NE(a, scoresign::checkValues("k", 7, 3, 1201));
  EXPECT_NE(a, scoresign::checkValues("j", 7, 3, 1200));
}

TEST(ScrambledValues, EveryIntComesBackAndIsNotStoredPlain) {
  for (int v : {0, 1, -1, 100, 60000, -3100, INT_MAX, INT_MIN, 123456789}) {
    EXPECT_EQ(GameDataManager::UnLock(GameDataManager::Lock(v)), v);
  }
  int same = 0;
  for (int v = 0; v < 1000; ++v) same += GameDataManager::Lock(v) == v;
  EXPECT_LT(same, 3);
}

TEST_F(Round, LengthFollowsBuffPropsAndPets) {
  struct Case {
    const char* name;
    bool timeBuff;
    std::vector<int> props;
    int timeBonusPetValue;  // skill 12, 0 for no pet
    int expected;
  };
  int withPet = 76000;
  for (int i = 0; i < 5; ++i) withPet = static_cast<int>(withPet * 1.01);
  const Case cases[] = {
      {"plain", false, {}, 0, 60000},
      {"time buff", true, {}, 0, 66000},
      {"alarm clock", false, {PROPS_ALARMCLOCK}, 0, 70000},
      {"buff and alarm clock", true, {PROPS_ALARMCLOCK, PROPS_EASYCOMBO}, 0, 76000},
      {"buff, alarm clock and a pet with skill 12 of 5", true, {PROPS_ALARMCLOCK}, 5, withPet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gdm()->setBufferInf(c.timeBuff ? "1%1$1$0.1" : "0");
    std::string pets = "0%0%%50$100$200$300";
    if (c.timeBonusPetValue)
      pets = "1%3$1$1$500$1$2$0$12$" + std::to_string(c.timeBonusPetValue) + "$pet$10$0%1%%50$100$200$300";
    PetManager::shareManager()->freshPetData(pets, 1);
    startRound(c.props);
    ASSERT_TRUE(until(ROUND_PLAYING, 3));
    EXPECT_EQ(d()->getMaxTime(), c.expected);
    EXPECT_EQ(d()->getCurrentCutTime(), c.expected);
    EXPECT_EQ(d()->getToolCubeNum(), static_cast<int>(c.props.size()));
    // Play runs on the 0.1 s tick: ten seconds later ten seconds are gone.
    int before = d()->getCurrentCutTime();
    app.advance(10);
    EXPECT_NEAR(d()->getCurrentCutTime(), before - 10000, 100);
    EXPECT_EQ(d()->getCurrentCutTime() % 100, c.expected % 100);
  }
}

TEST_F(Round, ReadyPhaseTakesTwoAndAHalfSecondsWithItsBanners) {
  startRound();
  ASSERT_TRUE(until(ROUND_READY, 0.2));
  EXPECT_TRUE(app.advanceUntil([&] { return GameUI::sharedManager()->getChildByTag(GameUI::kTagReady); }, 1.2));
  EXPECT_NEAR(d()->getReadyTime(), 1000, 1);
  EXPECT_TRUE(app.advanceUntil([&] { return GameUI::sharedManager()->getChildByTag(GameUI::kTagGo); }, 1.2));
  EXPECT_EQ(d()->getReadyTime(), 2000);
  ASSERT_TRUE(until(ROUND_PLAYING, 1));
  EXPECT_EQ(d()->getReadyTime(), 2500);
  EXPECT_EQ(d()->getCurrentCutTime(), 60000);
}

TEST_F(Round, ComboWindowPaysWhenItClosesAndEightQuickStepsStartATenSecondFrenzy) {
  startRound({PROPS_EASYCOMBO, PROPS_SUPERBULLET, PROPS_SCOREBOOST});
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  EXPECT_EQ(d()->getComboTimeout(), 1500);
  EXPECT_TRUE(d()->getIsSuperBullet());
  EXPECT_TRUE(d()->getIsSuperChongFen());
  // Steps 1.4 s apart keep the combo alive under the easy-combo window.
  for (int i = 0; i < 3; ++i) {
    d()->addComoNum();
    app.advance(1.4);
  }
  EXPECT_EQ(d()->getCurrentComoNum(), 3);
  EXPECT_EQ(d()->getTotalScore(), 0 + 0 + 300);  // 100 x n from the third step on
  app.advance(0.2);
  // The window closed: a combo of 3 pays 2000 and starts again.
  EXPECT_EQ(d()->getCurrentComoNum(), 0);
  EXPECT_EQ(d()->getTotalScore(), 300 + 2000);
  EXPECT_EQ(d()->getMaxComoboNum(), 3);

  // Eight quick steps: the frenzy.
  eng::AudioEngine::getInstance()->clearCalls();
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(d()->getIsCrazyIng());
    d()->addComoNum();
    if (i < 7) app.advance(0.1);
  }
  EXPECT_TRUE(d()->getIsCrazyIng());
  EXPECT_EQ(d()->getCrazyNum(), 1);
  const int started = d()->getPlayTime();
  std::vector<std::string> clears;
  for (const auto& f : app.audio("playEffect"))
    if (f.rfind("Music/OGG/xiaochu", 0) == 0 || f.find("kuangbao") != std::string::npos) clears.push_back(f);
  EXPECT_EQ(clears, (std::vector<std::string>{
                        "Music/OGG/xiaochu1.ogg", "Music/OGG/xiaochu2.ogg", "Music/OGG/xiaochu3.ogg",
                        "Music/OGG/xiaochu4.ogg", "Music/OGG/xiaochu5.ogg", "Music/OGG/xiaochu6.ogg",
                        "Music/OGG/xiaochu7.ogg", "Music/OGG/xiaochu8.ogg", "Music/OGG/jinrukuangbao.ogg"}));
  // In the frenzy a clear has its own sound.
  eng::AudioEngine::getInstance()->clearCalls();
  d()->addComoNum();
  EXPECT_EQ(app.audio("playEffect"), std::vector<std::string>{"Music/OGG/kuangbaoxiaochu.ogg"});
  // Further steps do not lengthen it; it ends ten seconds after it began.
  while (d()->getPlayTime() < started + 9000) {
    d()->addComoNum();
    app.advance(0.5);
  }
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getPlayTime() == started + 9900; }, 1));
  EXPECT_TRUE(d()->getIsCrazyIng());
  EXPECT_EQ(d()->getCrazyNum(), 1);
  EXPECT_TRUE(app.advanceUntil([&] { return !d()->getIsCrazyIng(); }, 1));
  EXPECT_EQ(d()->getPlayTime(), started + 10000);
  // The super bullet and the easy score boost held for the first frenzy only.
  EXPECT_FALSE(d()->getIsSuperBullet());
  EXPECT_FALSE(d()->getIsSuperChongFen());
  // The combo reached 16 on the way: the next refill makes a special cube.
  EXPECT_GE(d()->getMaxComoboNum(), 16);
}

TEST_F(Round, SixteenthComboStepAsksForASpecialCube) {
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  for (int i = 0; i < 15; ++i) d()->addComoNum();
  EXPECT_FALSE(d()->getIsCreateSpecialCube());
  d()->addComoNum();
  EXPECT_TRUE(d()->getIsCreateSpecialCube());
  // A combo step outside play only resets the combo.
  d()->pauseGame();
  d()->addComoNum();
  EXPECT_EQ(d()->getCurrentComoNum(), 0);
}

TEST_F(Round, PausedRoundKeepsItsClockStillAlsoFromTheBackground) {
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  app.advance(2);
  d()->pauseGame();
  EXPECT_EQ(d()->getGameState(), ROUND_PAUSED);
  const int left = d()->getCurrentCutTime(), played = d()->getPlayTime();
  app.advance(5);
  EXPECT_EQ(d()->getCurrentCutTime(), left);
  EXPECT_EQ(d()->getPlayTime(), played);
  d()->resureGame();
  EXPECT_EQ(d()->getGameState(), ROUND_PLAYING);
  app.advance(1);
  EXPECT_NEAR(d()->getCurrentCutTime(), left - 1000, 100);

  // Going to the background pauses the round; back in front it stays paused and still.
  app.enterBackground();
  EXPECT_EQ(d()->getGameState(), ROUND_PAUSED);
  app.enterForeground();
  const int away = d()->getCurrentCutTime();
  app.advance(5);
  EXPECT_EQ(d()->getGameState(), ROUND_PAUSED);
  EXPECT_EQ(d()->getCurrentCutTime(), away);

  // Paused during the count-down, it comes back to the count-down.
  startRound();
  ASSERT_TRUE(until(ROUND_READY, 0.3));
  app.advance(0.5);
  d()->pauseGame();
  app.advance(3);
  d()->resureGame();
  EXPECT_EQ(d()->getGameState(), ROUND_READY);
}

TEST_F(Round, EndsWithLastChanceThenSendsTheSignedResultAndSettles) {
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  // What the cubes and a monster kill would have scored.
  d()->addScore(12000, SCORE_CUBE);
  d()->addScore(2200, SCORE_MONSTERKILL);
  d()->addBoHeCubeNum(2);
  d()->guankaUpgrad();
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getCurrentCutTime() == -1000; }, 62));
  app.frame();
  EXPECT_NE(GameUI::sharedManager()->getChildByTag(GameUI::kTagTimeUp), nullptr);
  // The last chance opens 3 s after time ran out and lasts 10 s.
  ASSERT_TRUE(until(ROUND_LASTCHANCE, 2.1));
  EXPECT_EQ(d()->getCurrentCutTime(), -3000);
  EXPECT_TRUE(endGameUrls().empty());
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getGameState() != ROUND_LASTCHANCE; }, 10.2));
  EXPECT_EQ(d()->getDelayTime(), 10000);
  // Nothing special on the board: the next play tick sends the result.
  ASSERT_TRUE(waitFor(
      app, [&] { return !endGameUrls().empty(); }, 5));
  EXPECT_EQ(d()->getCurrentCutTime(), -3100);

  const std::string url = endGameUrls().front();
  const int score = 14200;  // level 1: a bonus of 1 %
  const int final = score + static_cast<int>(0.01f * score);
  EXPECT_EQ(d()->getTotalScore(), score);
  EXPECT_EQ(d()->getAllScore(), final);
  EXPECT_EQ(d()->getHuodeJingYan(), final / 1000);
  EXPECT_TRUE(d()->getIsBestLevel());
  auto check = scoresign::checkValues(serverScoreKey(), 7, 3, final);
  EXPECT_EQ(queryValue(url, "uid"), "7");
  EXPECT_EQ(queryValue(url, "scoreInfo"), std::to_string(final) + "/" + std::to_string(check[0]) + "/" +
                                              std::to_string(check[1]) + "/" + std::to_string(check[2]) + "/" +
                                              std::to_string(check[3]));
  EXPECT_EQ(queryValue(url, "gameMessage"), "2/2/0/0/1");
  EXPECT_EQ(queryValue(url, "taskMessage"), std::to_string(final / 1000) + "/0/0/0");
  RoundCounters counters = gdm()->getRoundCounters();
  EXPECT_EQ(counters.allScore, final);

  // The reply restarts the tick: over, then settled after 3 s + 200 ms per stage.
  ASSERT_TRUE(waitFor(
      app, [&] { return d()->getGameState() == ROUND_GAMEOVER; }, 5));
  ASSERT_TRUE(until(ROUND_SETTLED, 4));
  EXPECT_EQ(d()->getOverTime(), 3000 + 200 * 2 + 100);
  EXPECT_EQ(endGameUrls().size(), 1u);
}

TEST_F(Round, TamperedScoreIsRefusedAndNothingIsSent) {
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  d()->addScore(123457, SCORE_CUBE);
  // What a memory editor does: find the score and write a bigger one over every copy it finds.
  auto* bytes = reinterpret_cast<unsigned char*>(d());
  int found = 0;
  for (size_t at = 0; at + sizeof(int) <= sizeof(GameDirector); at += alignof(int)) {
    int v;
    std::memcpy(&v, bytes + at, sizeof v);
    if (v == 123457) {
      v = 999999;
      std::memcpy(bytes + at, &v, sizeof v);
      ++found;
    }
  }
  ASSERT_GT(found, 0);
  EXPECT_EQ(d()->getTotalScore(), 999999);
  d()->commitSeverData();
  app.frame();
  auto* frame = dynamic_cast<Frame*>(app.find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_SERVERMSG);
  app.advance(1);
  EXPECT_TRUE(endGameUrls().empty());
}

TEST_F(Round, ClearedCubesBringMintEveryHundredAndAPetCubeEveryThreeHundred) {
  PetManager::shareManager()->freshPetData("1%3$1$1$500$1$2$0$0$0$pet$10$0%1%%50$100$200$300", 1);
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  ASSERT_EQ(d()->getPetVec().size(), 1u);
  auto mintCubes = [] {
    int n = 0;
    for (const auto& c : GameUI::sharedManager()->getCubeUI()->getCubeArray()) n += c->getHasBoHe();
    return n;
  };
  ASSERT_TRUE(app.advanceUntil([&] { return GameUI::sharedManager()->getCubeUI()->getCubeArray().size() >= 56; }, 2));
  for (int i = 0; i < 99; ++i) d()->addCubeClearNum(1);
  EXPECT_EQ(mintCubes(), 0);
  d()->addCubeClearNum(1);
  EXPECT_EQ(mintCubes(), 1);
  // The draw is seeded from the clock: a cube cleared frames later draws afresh.
  for (int i = 0; i < 199; ++i) {
    d()->addCubeClearNum(1);
    app.frame();
  }
  EXPECT_FALSE(d()->getIsCreateCubePet());
  d()->addCubeClearNum(1);
  EXPECT_TRUE(d()->getIsCreateCubePet());
  EXPECT_EQ(d()->getPetCubeProgress(), 300);
  EXPECT_EQ(mintCubes(), 3);
  // While the pet cube is on its way the monster area stops the count, and it starts again at 0.
  GameUI::sharedManager()->getMonsterUI()->setIsCouldCount(false);
  d()->addCubeClearNum(5);
  EXPECT_EQ(d()->getPetCubeProgress(), 0);
  EXPECT_EQ(d()->getCubeClearNum(), 305);
}

TEST_F(Round, BossPenaltiesStopAtZero) {
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  d()->addScore(5000, SCORE_CUBE);
  d()->addScore(-20000, SCORE_BOSSPENALTY);
  EXPECT_EQ(d()->getTotalScore(), 0);
  d()->addBoHeNum(4);
  d()->addBoHeNum(-10);
  EXPECT_EQ(d()->getCurrentBoHe(), 0);
  d()->addBoHeCubeNum(-1);
  EXPECT_EQ(d()->getBoHeCubeNum(), 0);
  d()->addCurrentCutTime(-100000);
  EXPECT_EQ(d()->getCurrentCutTime(), 0);
  // Clamped, the tallies still agree: the result can be sent.
  EXPECT_TRUE(d()->checkRoundData());
}

TEST_F(Round, ReplayFromThePauseStartsOverWhenTheServerSaysYes) {
  transport = installScript([](const std::string& url) {
    ScriptedTransport::Answer a;
    if (url.find("/logic/startGame.php") != std::string::npos) a.body = "head=15;?result=1?replayTime=300";
    return a;
  });
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  d()->addScore(3000, SCORE_CUBE);
  app.advance(2);
  d()->pauseGame();
  HttpManager::getInstance()->HttpSendData(HTTP_STARTGAME, "uid=7&prop=");
  ASSERT_TRUE(waitFor(
      app, [&] { return d()->getGameState() == ROUND_READY; }, 5));
  EXPECT_EQ(d()->getTotalScore(), 0);
  EXPECT_EQ(d()->getCurrentCutTime(), 60000);
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  app.advance(1);
  EXPECT_NEAR(d()->getCurrentCutTime(), 59000, 100);
}

TEST_F(Round, BackToTheMainMenuTakesTheRoundDown) {
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  EXPECT_EQ(SceneManager::sharedManager()->getRoundLink(), d());
  d()->pauseGame();
  d()->backToMainMenuScene();
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  EXPECT_EQ(SceneManager::sharedManager()->getRoundLink(), nullptr);
  EXPECT_EQ(d()->getParent(), nullptr);
  EXPECT_EQ(GameUI::sharedManager()->getParent(), nullptr);
  EXPECT_EQ(GameUI::sharedManager()->getChildrenCount(), 0u);
  // A later start on the main menu is a new round, not a replay of the paused one.
  app.advance(1);
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  app.advance(1);
  EXPECT_NEAR(d()->getCurrentCutTime(), 59000, 100);
}

TEST_F(Round, ResultCorrectedByTheServerLeadsFromTheRoundBackToTheMainMenu) {
  // The server took the result but corrected the player's data: its frame's OK is the way out.
  transport = installScript([](const std::string& url) {
    ScriptedTransport::Answer a;
    if (url.find("/logic/endGame.php") != std::string::npos) a.body = "head=14;?result=2?trunType=0%0%0";
    return a;
  });
  startRound();
  ASSERT_TRUE(until(ROUND_PLAYING, 3));
  ASSERT_TRUE(waitFor(
      app,
      [&] {
        app.advance(0.1);
        return app.find({TAG_FRAME}) != nullptr;
      },
      20));
  EXPECT_TRUE(d()->getIsCommitData());
  ASSERT_TRUE(app.tap(app.find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  EXPECT_EQ(SceneManager::sharedManager()->getRoundLink(), nullptr);
  EXPECT_EQ(d()->getParent(), nullptr);
}
