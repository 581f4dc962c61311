// Sound by number and the background track by scene, hour and round state, through both switches.
#include <gtest/gtest.h>

#include "Base/MusicManager.h"
#include "FrameTestSupport.h"
#include "data/UserManager.h"
#include "headless/HeadlessBackend.h"

namespace {

MusicManager* music() { return MusicManager::sharedManager(); }
eng::AudioEngine* audio() { return eng::AudioEngine::getInstance(); }

// The virtual wall clock at that UTC hour of the harness's day (the tests run with TZ=UTC).
void setHour(AppHarness& app, int hour) {
  // The 120 added below puts the clock two minutes past the hour, away from its edge: hour 18
  // becomes 18:02.
  const int64_t day = 1798761600;  // 2027-01-01 00:00 UTC
  app.backend().virtualClock().setEpochMicros((day + hour * 3600 + 120) * 1000000);
}

}  // namespace

TEST(Audio, EffectsPlayByNumberOnlyWhileSwitchedOn) {
  AppHarness app;
  // 32 and 48 have files; 54 and -1 stand for numbers past the end and below the start, which must
  // play nothing rather than fail.
  music()->playOneEffect(32);
  music()->playOneEffect(48);
  music()->playOneEffect(54);  // no such sound
  music()->playOneEffect(-1);
  EXPECT_EQ(app.audio("playEffect"), (std::vector<std::string>{"Music/OGG/button.ogg", "Music/OGG/closebutton.ogg"}));

  UserManager::shareManager()->setEffectMusic();  // off
  // Drops the calls recorded above, so that only what happens with the switch off is counted.
  audio()->clearCalls();
  for (int n : {0, 13, 22, 32, 53}) music()->playOneEffect(n);
  EXPECT_TRUE(app.audio("playEffect").empty());
  // With effects off, stopping everything must not reach the engine's effects either.
  music()->stopAllMusic();
  EXPECT_TRUE(app.audio("stopAllEffects").empty());
}

TEST(Audio, ThirteenIsOneOfTheThreeLasers) {
  AppHarness app;
  // Each play may pick any of the three files, so the test takes all of them as right and does not
  // ask that each one turns up.
  for (int i = 0; i < 20; ++i) {
    music()->playOneEffect(13);
    app.frame();
  }
  auto played = app.audio("playEffect");
  ASSERT_EQ(played.size(), 20u);
  for (auto& f : played)
    EXPECT_TRUE(f == "Music/OGG/jiguang1.ogg" || f == "Music/OGG/jiguang2.ogg" || f == "Music/OGG/jiguang3.ogg") << f;
}

TEST(Audio, TheRollingNumbersCanBeStopped) {
  AppHarness app;
  music()->playOneEffect(22);
  // A second effect after the rolling one: stopEffect() must stop the handle of number 22, not
  // simply the latest.
  music()->playOneEffect(32);
  unsigned rolling = 0;
  for (auto& c : app.audioCalls())
    if (c.op == "playEffect" && c.name == "Music/OGG/shuzigundong.ogg") rolling = c.handle;
  music()->stopEffect();
  unsigned stopped = 0;
  for (auto& c : app.audioCalls())
    if (c.op == "stopEffect") stopped = c.handle;
  EXPECT_EQ(stopped, rolling);
}

// Day runs from hour 6 through 17. Frenzy comes before the time left, so 8000 with frenzy still
// gives the frenzy track. Without frenzy the hurried track covers the last 10000: 10000 itself is
// in, 10001 is not, and 0 is back to the plain track.
TEST(Audio, RoundTrackByHourAndState) {
  struct Case {
    int hour;
    bool frenzy;
    int left;
    const char* track;
  } cases[] = {
      {6, false, 60000, "Music/zembaday.ogg"},   {17, false, 60000, "Music/zembaday.ogg"},
      {5, false, 60000, "Music/zembanight.ogg"}, {18, false, 60000, "Music/zembanight.ogg"},
      {10, true, 60000, "Music/dayjiasu2.ogg"},  {22, true, 60000, "Music/nightjiasu2.ogg"},
      {10, false, 8000, "Music/dayjiasu1.ogg"},  {22, false, 8000, "Music/nightjiasu1.ogg"},
      {10, false, 10000, "Music/dayjiasu1.ogg"}, {10, false, 10001, "Music/zembaday.ogg"},
      {10, false, 0, "Music/zembaday.ogg"},      {10, true, 8000, "Music/dayjiasu2.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << "h frenzy " << c.frenzy << " left " << c.left);
    FakeRound round;
    round.frenzy = c.frenzy;
    round.cutTime = c.left;
    EXPECT_EQ(MusicManager::roundTrack(c.hour, &round), c.track);
  }
  // With no round to ask, the hour alone decides.
  EXPECT_EQ(MusicManager::roundTrack(12, nullptr), "Music/zembaday.ogg");
}

TEST(Audio, ARoundAtSixInTheEveningPlaysTheNightTracks) {
  AppHarness app;
  app.advance(4.5);
  FakeRound round;
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
  app.frame();
  // In place of the round director, which attached itself when the game scene came up.
  SceneManager::sharedManager()->setRoundLink(&round);
  setHour(app, 18);
  audio()->clearCalls();
  music()->setBgMusic();
  // Inside the last 10000, so the hurried night track takes over from the plain one.
  round.cutTime = 8000;
  music()->setBgMusic();
  // cutTime is still 8000 here, so this also shows frenzy winning over the time left.
  round.frenzy = true;
  music()->setBgMusic();
  EXPECT_EQ(app.audio("playMusic"),
            (std::vector<std::string>{"Music/zembanight.ogg", "Music/nightjiasu1.ogg", "Music/nightjiasu2.ogg"}));
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  // The round is a local that is destroyed before app, so the link must go first or the scene
  // manager would keep a pointer to a dead object.
  SceneManager::sharedManager()->setRoundLink(nullptr);
}

TEST(Audio, SwitchingMusicOffAndOnInTheMainMenuRestartsItsTrack) {
  AppHarness app;
  gotoMainMenu(app);
  auto* user = UserManager::shareManager();
  audio()->clearCalls();
  // The call takes no value and flips the switch, so the same call below turns music on again.
  // setBgMusic() is what then brings the engine in line with it.
  user->setBackgroundMusic();  // off
  music()->setBgMusic();
  EXPECT_EQ(app.audio("stopMusic").size(), 1u);
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  user->setBackgroundMusic();  // on
  music()->setBgMusic();
  EXPECT_EQ(app.audio("playMusic"), std::vector<std::string>{"Music/zembamainmenu.ogg"});
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST(Audio, MusicOffLeavesTheTrackAloneOnTheWayOutAndBack) {
  AppHarness app;
  gotoMainMenu(app);
  UserManager::shareManager()->setBackgroundMusic();  // off
  audio()->clearCalls();
  // Only the music switch is off: the track is neither paused nor resumed, while the effects,
  // still on, are stopped once.
  music()->stopAllMusic();
  music()->resumeAllMusic();
  EXPECT_TRUE(app.audio("pauseMusic").empty());
  EXPECT_TRUE(app.audio("resumeMusic").empty());
  EXPECT_EQ(app.audio("stopAllEffects").size(), 1u);
}
