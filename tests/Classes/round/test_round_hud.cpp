// The round screen as the player meets it: the game scene built through the scene manager, the
// round's clock advanced frame by frame, and what the screen shows and plays read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/Blockable.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"
#include "round/AnimotePack.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"
#include "round/StataBox.h"

namespace {

// Drives a booted game with a simulated clock and reads the round screen back through its node
// tree, the director's figures and the log of played sounds. The fixture boots the app, switches
// to the game scene and lets a first tick build the screen; tests then wait for a round state,
// trigger an effect and advance time to just before and just after a deadline. Screen and director
// are shared instances, so they are reached through these short accessors and make sense only once
// a harness has built the scene. Raw node pointers stay usable only while the effect lasts, so
// removal is checked by searching again.
GameUI* ui() { return GameUI::sharedManager(); }
GameDirector* gd() { return GameDirector::sharedManager(); }

// 2027-01-01 at the given UTC time (the tests run with TZ=UTC).
AppHarness::Options startAt(int hour, int minute, int second) {
  AppHarness::Options o;
  // The constant is midnight UTC of that day. For 17:59:00 the sum adds 17 * 3600 + 59 * 60 =
  // 64740 seconds.
  o.startEpochSeconds = 1798761600LL + hour * 3600 + minute * 60 + second;
  return o;
}

int countPlayed(AppHarness& app, const std::string& file) {
  // The log grows from the start of the app or from the last clearAudio(), so a test that needs a
  // fresh count must clear it first.
  auto played = app.audio("playEffect");
  return static_cast<int>(std::count(played.begin(), played.end(), file));
}

int countPictures(const eng::Node* parent, const std::string& name) {
  int n = 0;
  // Looks at direct children only. A picture nested deeper is not counted, so callers pass the
  // very node that holds it, such as the overlay or the combo number.
  for (const auto& c : parent->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->getPictureName() == name) ++n;
  return n;
}

// The game booted, past the logo and the loading scene, then switched to a round.
class RoundScreen : public ::testing::Test {
 protected:
  // The test framework creates a new fixture object for each test, so each one boots its own
  // harness and starts from a fresh log.
  explicit RoundScreen(AppHarness::Options o = AppHarness::Options()) : app_(o) {}
  void SetUp() override {
    // The time must cover the logo and the loading scene, because the scene switch below names
    // SCENE_LOADING as the scene being left.
    app_.advance(4.5);
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
    // The round screen is built on the director's first tick.
    app_.advance(0.15);
  }
  bool until(int state, double maxSeconds) {
    // Gives a bool rather than failing by itself. Callers wrap it in ASSERT_TRUE so that a state
    // not reached within maxSeconds ends the test instead of letting later checks run in the wrong
    // state.
    return app_.advanceUntil([state] { return gd()->getGameState() == state; }, maxSeconds);
  }
  void clearAudio() { eng::AudioEngine::getInstance()->clearCalls(); }
  AppHarness app_;
};

}  // namespace

// ---- building ------------------------------------------------------------------------------

TEST(RoundScreenBuild, TheBackgroundFollowsTheLocalHourAndTheLayersStandInTheirPlaces) {
  struct Case {
    int hour, minute;
    const char* background;
    const char* overlay;
  };
  // The pairs sit on both sides of the two switches: 17:59 is still day and 18:00 is night, 5:59
  // is still night and 6:00 is day.
  for (const Case& c : {Case{17, 59, "Background/x_GameDayBackground.png", "z_zhezhaoday.png"},
                        Case{18, 0, "Background/x_GameNightBackground.png", "z_zhezhao.png"},
                        Case{5, 59, "Background/x_GameNightBackground.png", "z_zhezhao.png"},
                        Case{6, 0, "Background/x_GameDayBackground.png", "z_zhezhaoday.png"}}) {
    SCOPED_TRACE(c.background);
    // The game scene comes 4.5 s after the start; start early enough to stay in the same minute.
    AppHarness app(startAt(c.hour, c.minute, 0));
    app.advance(4.5);
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
    app.advance(0.2);
    ASSERT_FALSE(app.scene()->getChildren().empty());
    // Compares pointers, so the screen checked below is the one attached to the running scene and
    // not merely an instance that exists.
    ASSERT_EQ(app.scene()->getChildren().front()->getChildByTag(2), ui());
    auto* bg = dynamic_cast<eng::Sprite*>(ui()->getChildByTag(GameUI::kTagBackground));
    auto* overlay = dynamic_cast<eng::Sprite*>(ui()->getChildByTag(GameUI::kTagOverlay));
    ASSERT_TRUE(bg && overlay);
    EXPECT_EQ(bg->getPictureName(), c.background);
    EXPECT_EQ(overlay->getPictureName(), c.overlay);
    EXPECT_EQ(bg->getZOrder(), 0);
    EXPECT_EQ(overlay->getZOrder(), 1);
    // The overlay hangs from the top edge.
    EXPECT_NEAR(overlay->worldBoundingBox().maxY(), 1280, 0.5);
    ASSERT_TRUE(ui()->getCubeUI() && ui()->getMonsterUI() && ui()->getStateBox());
    // The board shares order 0 with the background and so stays under the overlay at 1, while the
    // monster and the strip at 2 go above it.
    EXPECT_EQ(ui()->getCubeUI()->getZOrder(), 0);
    EXPECT_EQ(ui()->getMonsterUI()->getZOrder(), 2);
    EXPECT_EQ(ui()->getStateBox()->getZOrder(), 2);
    // The time bar sits in the overlay, full, with the round's seconds on it.
    auto* bar = dynamic_cast<eng::ProgressTimer*>(overlay->getChildByTag(StataBox::kTagTimeBar));
    // The bar found by tag under the overlay must be the same node the box hands out, although it
    // is not a child of the box itself.
    ASSERT_EQ(bar, ui()->getStateBox()->getTimeBar());
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    EXPECT_EQ(ui()->getStateBox()->getTimeLabel()->getString(), "60");
    // The next pass reads ui() again and must find a screen built for its own hour, so the shared
    // one is given up while this pass's harness still exists.
    GameUI::destroy();
  }
}

TEST_F(RoundScreen, TheStripStandsBelowTheTopAndItsCountersDoNotOverlap) {
  StataBox* box = ui()->getStateBox();
  eng::Rect strip = box->getStrip()->worldBoundingBox();
  EXPECT_NEAR(strip.midX(), 360, 0.5);
  // The centre lies 0.52 of the height below the top, which leaves a gap of 0.02 of the height. A
  // strip 100 high would be centred at 1228 and reach up to 1278.
  EXPECT_NEAR(strip.midY(), 1280 - 0.52f * strip.size.height, 0.5);
  // Wide figures are used on purpose: a seven-digit score with its separators is what could run
  // into the mint counter on its right.
  gd()->addScore(1234567, SCORE_CUBE);
  gd()->addBoHeNum(2500);
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  // The labels are read after one further frame, so that the strip has had an update in the
  // playing state.
  app_.frame();
  EXPECT_EQ(box->getScoreLabel()->getString(), "1,234,567");
  EXPECT_EQ(box->getBoHeLabel()->getString(), "2,500");
  eng::Rect score = box->getScoreLabel()->worldBoundingBox();
  eng::Rect mint = box->getBoHeLabel()->worldBoundingBox();
  EXPECT_LT(score.maxX(), mint.minX());
  EXPECT_TRUE(strip.containsPoint({score.minX(), score.midY()}));
  // The board stays below the strip.
  eng::Rect frame = ui()->getCubeUI()->getChildByTag(CubeMatrixUI::kTagFrame)->worldBoundingBox();
  EXPECT_LT(frame.maxY(), strip.minY());
}

// ---- banners and the clock -----------------------------------------------------------------

TEST_F(RoundScreen, ReadyThenGoBannersComeWithTheirSoundsAndLeave) {
  ASSERT_TRUE(app_.advanceUntil([] { return ui()->getChildByTag(GameUI::kTagReady) != nullptr; }, 1.5));
  EXPECT_EQ(gd()->getReadyTime(), 1000);
  EXPECT_EQ(countPlayed(app_, "Music/OGG/ready.ogg"), 1);
  auto* ready = ui()->getChildByTag(GameUI::kTagReady);
  // Only a few frames can have passed since the banner appeared, so its opacity out of 255 must
  // still be near zero.
  EXPECT_LT(ready->getOpacity(), 30);  // fading in from transparent
  EXPECT_EQ(ready->getZOrder(), 3);
  app_.advance(0.4);
  EXPECT_GT(ready->getOpacity(), 0);
  EXPECT_GT(ready->getScale(), 1.1f);
  // Brings the total to 0.85 s, by which time the banner has removed itself. The ready pointer
  // must not be used from here on, hence the search by tag.
  app_.advance(0.45);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagReady), nullptr);
  ASSERT_TRUE(app_.advanceUntil([] { return ui()->getChildByTag(GameUI::kTagGo) != nullptr; }, 0.5));
  EXPECT_EQ(countPlayed(app_, "Music/OGG/go.ogg"), 1);
  app_.advance(0.35);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagGo), nullptr);
}

TEST_F(RoundScreen, TheLastTenSecondsWarnOnceAndCountDownEverySecond) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  StataBox* box = ui()->getStateBox();
  // The comparison is exact, so the clock has to land on 30000 itself and not step over it. The
  // clock counts milliseconds: 30000 of the 60000 at the start gives a bar of 50 and the text 30.
  ASSERT_TRUE(app_.advanceUntil([] { return gd()->getCurrentCutTime() == 30000; }, 40));
  EXPECT_NEAR(box->getTimeBar()->getPercentage(), 50, 0.01);
  EXPECT_EQ(box->getTimeLabel()->getString(), "30");
  // Drops the ready and go sounds and whatever else played so far, so the countdown is counted
  // from zero.
  clearAudio();
  ASSERT_TRUE(app_.advanceUntil([] { return gd()->getCurrentCutTime() == 10000; }, 25));
  app_.frame();
  // The warning is made of two pictures of each kind on the screen, plus one in the overlay, which
  // is why two parents are searched.
  EXPECT_EQ(countPictures(ui(), "GameFont/z_shijianbuzuheng1.png"), 2);
  EXPECT_EQ(countPictures(ui(), "GameFont/z_shijianbuzuShu1.png"), 2);
  EXPECT_EQ(countPictures(ui()->getTopOverlay(), "GameFont/z_xuetiao1.png"), 1);
  EXPECT_EQ(countPlayed(app_, "Music/OGG/daojishi.ogg"), 1);
  ASSERT_TRUE(app_.advanceUntil([] { return gd()->getCurrentCutTime() <= 0; }, 11));
  // One sound at 10 seconds and ten in total at zero fit one for each second from 10 down to 1,
  // with none added at zero.
  EXPECT_EQ(countPlayed(app_, "Music/OGG/daojishi.ogg"), 10);
  // The warning started once and is still blinking.
  EXPECT_EQ(countPictures(ui(), "GameFont/z_shijianbuzuheng1.png"), 2);
  // The wait above also accepts a clock below zero, and the label must then still read 0 and not a
  // negative number.
  EXPECT_EQ(box->getTimeLabel()->getString(), "0");
  EXPECT_FLOAT_EQ(box->getTimeBar()->getPercentage(), 0);
  // Past zero the bar and the seconds stand still; the time-up banner comes a second later.
  ASSERT_TRUE(app_.advanceUntil([] { return ui()->getChildByTag(GameUI::kTagTimeUp) != nullptr; }, 1.2));
  EXPECT_EQ(countPlayed(app_, "Music/OGG/shijiandao.ogg"), 1);
  EXPECT_EQ(box->getTimeLabel()->getString(), "0");
}

TEST_F(RoundScreen, ThePauseButtonPausesOnlyARunningRound) {
  StataBox* box = ui()->getStateBox();
  auto* pause = box->getButtonMenu()->getChildByTag(StataBox::kTagPauseItem);
  ASSERT_NE(pause, nullptr);
  // Ready: the button pauses.
  ASSERT_TRUE(until(ROUND_READY, 0.5));
  clearAudio();
  // This goes through a real tap on the menu item, so it covers the touch path as well as the
  // handler.
  ASSERT_TRUE(app_.tap(pause));
  EXPECT_EQ(gd()->getGameState(), ROUND_PAUSED);
  EXPECT_EQ(countPlayed(app_, "Music/OGG/button.ogg"), 1);
  // Other states: the click sounds, nothing else.
  for (int state : {ROUND_START, ROUND_LASTCHANCE, ROUND_GAMEOVER, ROUND_WHEEL}) {
    // The state is forced and no frame runs before the check, so the director cannot move on by
    // itself and blur what the button did.
    gd()->setGameState(state);
    clearAudio();
    // Calls the handler directly, which tests its own choice by state without depending on whether
    // a touch would reach the button in that state.
    box->buttonOver();
    EXPECT_EQ(gd()->getGameState(), state);
    EXPECT_EQ(countPlayed(app_, "Music/OGG/button.ogg"), 1);
  }
}

// ---- feedback ------------------------------------------------------------------------------

TEST_F(RoundScreen, ComboNumbersShowInTheOverlayAndEveryTenthComboFlashes) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  clearAudio();
  for (int i = 0; i < 9; ++i) gd()->addComoNum();
  eng::Node* overlay = ui()->getTopOverlay();
  // Finds the number by its digit font. The remaining-time label uses the same font in the same
  // overlay, so it has to be excluded by pointer; the result is null once the number has gone.
  auto combo = [overlay]() -> eng::LabelAtlas* {
    for (const auto& c : overlay->getChildren())
      if (auto* l = dynamic_cast<eng::LabelAtlas*>(c.get());
          l && l->getCharMapFile() == "GameFont/sz4.png" && c.get() != ui()->getStateBox()->getTimeLabel())
        return l;
    return nullptr;
  };
  ASSERT_NE(combo(), nullptr);
  EXPECT_EQ(combo()->getString(), "9");
  EXPECT_NEAR(combo()->getPosition().x, 0.15f * overlay->getContentSize().width, 0.5);
  EXPECT_EQ(countPictures(combo(), "red_comobo.png"), 1);
  EXPECT_EQ(countPlayed(app_, "Music/OGG/ComboUp1.ogg"), 0);
  // Nine combos gave a number but no sound. The tenth changes the text to 10 and sets off both the
  // sound and the flash, without a frame in between.
  gd()->addComoNum();
  EXPECT_EQ(combo()->getString(), "10");
  EXPECT_EQ(countPlayed(app_, "Music/OGG/ComboUp1.ogg"), 1);
  EXPECT_EQ(countPictures(ui(), "n_comboup1.png"), 1);
  app_.advance(1.05);
  EXPECT_EQ(combo(), nullptr);
}

TEST_F(RoundScreen, AMintLeafFliesToTheStripAndPaysOnArrival) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  int before = gd()->getCurrentBoHe();
  ui()->displayBoHeAction({360, 400}, 0);
  ASSERT_NE(ui()->getChildByTag(GameUI::kTagLeaf), nullptr);
  // The leaf is still flying at 1.4 s and has landed by 1.55 s. The unchanged balance here proves
  // that the 10 are paid on landing, not when the leaf is created.
  app_.advance(1.4);
  EXPECT_EQ(gd()->getCurrentBoHe(), before);
  app_.advance(0.15);
  EXPECT_EQ(gd()->getCurrentBoHe(), before + 10);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagLeaf), nullptr);
  // Kinds 1-3 pay a pet skill's value: nothing without pets, after one second.
  ui()->displayBoHeAction({360, 400}, 2);
  app_.advance(1.05);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagLeaf), nullptr);
  EXPECT_EQ(gd()->getCurrentBoHe(), before + 10);
}

TEST_F(RoundScreen, BossPenaltiesTakeAtOnceAndStopAtZero) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  gd()->addScore(15000, SCORE_CUBE);
  // 15000 - 20000 would be -5000, so the total stops at 0, while the text still shows the full
  // penalty of 20000.
  ui()->displayDecreseScore();
  EXPECT_EQ(gd()->getTotalScore(), 0);
  eng::Label* text = nullptr;
  for (const auto& c : ui()->getChildren())
    if (auto* l = dynamic_cast<eng::Label*>(c.get())) text = l;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), "-20000");
  EXPECT_EQ(text->getColor(), (eng::Color3B{255, 0, 0}));
  // The text moves downwards: half a second later it must be more than 10 units lower.
  float y = text->getPositionY();
  app_.advance(0.5);
  EXPECT_LT(text->getPositionY(), y - 10);

  gd()->addBoHeNum(25);
  gd()->addBoHeCubeNum(1);
  // Takes 10 mint and one mint cube at once. The balance goes 25, 15, 5 and then 0, because the
  // third call finds only 5 left to take.
  ui()->displayDecreseBoHe();
  EXPECT_EQ(gd()->getCurrentBoHe(), 15);
  EXPECT_EQ(gd()->getBoHeCubeNum(), 0);
  ui()->displayDecreseBoHe();
  ui()->displayDecreseBoHe();
  EXPECT_EQ(gd()->getCurrentBoHe(), 0);

  // Read right before the call with no frame between, so the difference is exactly the penalty of
  // 2 seconds and no ordinary running of the clock.
  int left = gd()->getCurrentCutTime();
  ui()->displayDecreseTime();
  EXPECT_EQ(gd()->getCurrentCutTime(), left - 2000);
  app_.advance(1.1);
  for (const auto& c : ui()->getChildren()) EXPECT_EQ(dynamic_cast<eng::Label*>(c.get()), nullptr);
}

TEST(ShotGeometry, TheBeamTurnsTowardsItsTarget) {
  struct Case {
    eng::Vec2 source, target;
    float expected;
  };
  // About 36.87 degrees. The four slanted cases then expect 53.13, -53.13, 126.87 and -126.87, one
  // for each quadrant; a source and target that share an x or a y give 0.
  const float t = std::atan(3.0f / 4.0f) * 180.0f / 3.14159265f;  // dy 300, dx 400
  for (const Case& c : {Case{{500, 900}, {100, 600}, 90 - t}, Case{{100, 900}, {500, 600}, t - 90},
                        Case{{500, 600}, {100, 900}, t + 90}, Case{{100, 600}, {500, 900}, -t - 90},
                        Case{{100, 600}, {100, 900}, 0}, Case{{100, 600}, {500, 600}, 0}}) {
    EXPECT_NEAR(GameUI::calculateTwoPointRotate(c.source, c.target), c.expected, 1e-3);
  }
  // Angles are in degrees: the first result fits 10 * cos 60 and the second 10 * sin 30, both 5.
  EXPECT_NEAR(GameUI::calculateLongBian(10, 60), 5, 1e-4);
  EXPECT_NEAR(GameUI::claculateSmallBian(10, 30), 5, 1e-4);
}

TEST_F(RoundScreen, TheMonstersShotFliesFromItsTipToTheCubeAndGoes) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  clearAudio();
  eng::Vec2 monster = MonsterHomeUI::getTheMonsterPosition();
  eng::Vec2 cube{200, 400};
  ui()->monsterShootAction(monster, cube);
  eng::Sprite* beam = nullptr;
  for (const auto& c : ui()->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->getPictureName() == "n_light1.png") beam = s;
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->getZOrder(), 6);
  // The middle of the picture's top edge, taken through the node's own transform so that the
  // beam's rotation and scale are included.
  auto tip = [beam] {
    return beam->convertToWorldSpace({beam->getContentSize().width / 2, beam->getContentSize().height});
  };
  EXPECT_NEAR(tip().x, monster.x, 0.5);
  EXPECT_NEAR(tip().y, monster.y, 0.5);
  eng::Vec2 start = beam->getPosition();
  app_.frame();
  // The shot plays one of four sounds, so the test adds up their counts and asks for exactly one,
  // whichever was chosen.
  EXPECT_EQ(countPlayed(app_, "Music/OGG/jiguang1.ogg") + countPlayed(app_, "Music/OGG/jiguang2.ogg") +
                countPlayed(app_, "Music/OGG/jiguang3.ogg") + countPlayed(app_, MusicManager::effectFile(46)),
            1);
  // It slides by the whole way from the monster to the cube, then shrinks where it stands.
  app_.advance(0.33);
  // The tip began on the monster, so shifting the beam by cube minus monster carries the tip onto
  // the cube.
  EXPECT_NEAR(beam->getPositionX(), start.x + cube.x - monster.x, 0.5);
  EXPECT_NEAR(beam->getPositionY(), start.y + cube.y - monster.y, 0.5);
  EXPECT_LT(beam->getScaleY(), 1);
  app_.advance(0.3);
  EXPECT_EQ(countPictures(ui(), "n_light1.png"), 0);
}

TEST_F(RoundScreen, ABossLaserGlowsFirstThenStrikesAndTakesItsPenalty) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  // Fourteen upgrades are needed to get from stage 1 to 15, hence the loop from 1 to below 15.
  for (int i = 1; i < 15; ++i) gd()->guankaUpgrad();  // stage 15
  gd()->addScore(50000, SCORE_CUBE);
  eng::Vec2 monster = MonsterHomeUI::getTheMonsterPosition();
  ui()->bossThreeSkill(monster);
  EXPECT_EQ(countPictures(ui(), "bossjuguang1.png"), 1);
  eng::Sprite* beam = nullptr;
  for (const auto& c : ui()->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->getPictureName() == "jiguang3.png") beam = s;
  ASSERT_NE(beam, nullptr);
  // The beam already exists during the glow but is hidden, so finding it in the tree does not mean
  // it has struck.
  EXPECT_FALSE(beam->isVisible());
  app_.advance(0.55);
  EXPECT_TRUE(beam->isVisible());
  // The strike is visible but the penalty is still to come. It is taken by 1.15 s, when 50000 -
  // 20000 leaves 30000 and the beam is gone.
  EXPECT_EQ(gd()->getTotalScore(), 50000);
  app_.advance(0.6);
  EXPECT_EQ(gd()->getTotalScore(), 30000);
  EXPECT_EQ(countPictures(ui(), "jiguang3.png"), 0);
}

// ---- effects -------------------------------------------------------------------------------

TEST(EffectCatalogue, NumbersGiveTheirFramesAndOthersNothing) {
  AppHarness app;
  app.advance(4.5);
  auto* pack = AnimotePack::getInstance();
  struct Case {
    int number;
    size_t frames;
    float delay;
  };
  // Each case gives the effect number, its frame count and the seconds per frame. The last two
  // numbers have no effect and must still return an object, with zero frames, because the result
  // is used without a null check.
  for (const Case& c : {Case{0, 5, 0.025f}, Case{2, 5, 0.15f}, Case{6, 4, 0.1f}, Case{9, 6, 0.1f}, Case{13, 7, 0.15f},
                        Case{14, 5, 0.1f}, Case{16, 6, 0.15f}, Case{17, 3, 0.1f}, Case{22, 0, 0}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.number);
    auto a = pack->getAnimate(c.number);
    EXPECT_EQ(a->getFrameCount(), c.frames);
    if (c.frames) {
      EXPECT_FLOAT_EQ(a->getDelayPerUnit(), c.delay);
      for (const auto& f : a->getFrames()) EXPECT_NE(f, nullptr);
    }
  }
  // The boss-coming edges come from loose files and stay on their last frame.
  EXPECT_FALSE(pack->getAnimate(18)->getRestoreOriginalFrame());
}

TEST_F(RoundScreen, FrenzyFlamesLastTheFrenzyAndSkillTenLengthensThem) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  struct Case {
    float skill;
    double seconds;
  };
  // Without the skill the flames last 10 s; a skill value of 2 adds 2 s and gives 12.
  for (const Case& c : {Case{0, 10.0}, Case{2, 12.0}}) {
    SCOPED_TRACE(c.skill);
    std::vector<PETDATA> pets;
    if (c.skill > 0) {
      PETDATA p;
      p.petId = 10;
      p.skillType = PETSKILL_FRENZY_TIME;
      p.skillValue = c.skill;
      pets.push_back(p);
    }
    // Replaces the pets on each pass, so the first case runs with an empty list and the second
    // with the one pet. It has to come before the effect starts.
    gd()->setPetVec(pets);
    AnimotePack::getInstance()->playAnimation(ANIMOTE_FRENZY, {360, 640});
    auto* left = ui()->getChildByTag(AnimotePack::kTagFlameLeft);
    auto* right = ui()->getChildByTag(AnimotePack::kTagFlameRight);
    ASSERT_TRUE(left && right);
    // The flames stand 0.45 of the 720 width from the centre, at x = 36 and x = 684, with the
    // right one turned to face the other way.
    EXPECT_NEAR(left->getPositionX(), 360 - 0.45f * 720, 0.5);
    EXPECT_NEAR(right->getPositionX(), 360 + 0.45f * 720, 0.5);
    EXPECT_FLOAT_EQ(right->getRotation(), 180);
    app_.advance(c.seconds - 0.1);
    EXPECT_NE(ui()->getChildByTag(AnimotePack::kTagFlameLeft), nullptr);
    app_.advance(0.15);
    EXPECT_EQ(ui()->getChildByTag(AnimotePack::kTagFlameLeft), nullptr);
    EXPECT_EQ(ui()->getChildByTag(AnimotePack::kTagFlameRight), nullptr);
  }
}

TEST_F(RoundScreen, TheHintLastsThreeQuartersOfASecondAndTheEndOfPlayStopsDecorations) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  auto* pack = AnimotePack::getInstance();
  pack->playAnimation(ANIMOTE_HINT, {300, 300});
  ASSERT_NE(ui()->getChildByTag(AnimotePack::kTagHint), nullptr);
  // The hint is still there at 0.7 s and gone at 0.8 s, which brackets the 0.75 s it lasts.
  app_.advance(0.7);
  EXPECT_NE(ui()->getChildByTag(AnimotePack::kTagHint), nullptr);
  app_.advance(0.1);
  EXPECT_EQ(ui()->getChildByTag(AnimotePack::kTagHint), nullptr);

  pack->playAnimation(ANIMOTE_HINT, {300, 300});
  // Two hints now share one tag. A search by tag returns a single match, so if the stop removed
  // just one of them, the other would still be found below.
  pack->playAnimation(ANIMOTE_HINT, {390, 300});
  pack->playAnimation(ANIMOTE_FRENZY, {360, 640});
  ui()->stopGameAllAction();
  for (int tag : {AnimotePack::kTagFlameLeft, AnimotePack::kTagFlameRight, AnimotePack::kTagHint})
    EXPECT_EQ(ui()->getChildByTag(tag), nullptr);
}

TEST_F(RoundScreen, PausingTheScreenFreezesItsAnimationsUntilResumed) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  ui()->displayBunaRush();
  auto* banner = ui()->getChildByTag(GameUI::kTagBanner);
  ASSERT_NE(banner, nullptr);
  EXPECT_FLOAT_EQ(banner->getScale(), 0.5f);
  ui()->pauseGameUIAllAction();
  // Longer than the banner's whole run of 3.1 s, so a banner that was not frozen would have
  // finished and gone instead of keeping its scale of 0.5.
  app_.advance(4);
  EXPECT_FLOAT_EQ(banner->getScale(), 0.5f);
  ui()->resumeGameUIAllAction();
  // 0.5 + 0.4 + 0.2 s of scaling, 1 s held, 1 s fading.
  app_.advance(2.0);
  EXPECT_NE(ui()->getChildByTag(GameUI::kTagBanner), nullptr);
  app_.advance(1.2);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagBanner), nullptr);
}

// ---- shielding -----------------------------------------------------------------------------

namespace {
// Stands in for a settlement box and remembers the last value given to setBlock. It starts as
// false, so a true value shows that the screen really called it.
class ProbeBox : public eng::Layer, public Blockable {
 public:
  bool init() override { return eng::Layer::init(); }
  void setBlock(bool enable) override { enabled = enable; }
  bool enabled = false;
};
}  // namespace

TEST_F(RoundScreen, ASettlementBoxTakesTheTouchesFromTheRoundAndLeavingItGivesThemBack) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  eng::Menu* menu = ui()->getStateBox()->getButtonMenu();
  auto box = eng::create<ProbeBox>();
  // The screen looks for a box under this tag when the notification arrives, so the box must be
  // added before the post.
  ui()->addChild(box, 6, GameUI::kTagGameBox);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  EXPECT_FALSE(menu->isEnabled());
  EXPECT_TRUE(box->enabled);
  // The local pointer keeps the box alive after it leaves the screen, so it can be added again
  // further down. The same post with the same value now has the opposite effect, because the box
  // is no longer there.
  ui()->removeChild(box.get());
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  EXPECT_TRUE(menu->isEnabled());
  // Once the screen stops observing, a post changes nothing.
  ui()->addChild(box, 6, GameUI::kTagGameBox);
  ui()->removeCenterFun();
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  EXPECT_TRUE(menu->isEnabled());
}

// ---- pet and boss skills on the screen -----------------------------------------------------

TEST_F(RoundScreen, ThePetScoreShareCountsOnWholeHundredsAndPaysWhenItReachesTheStrip) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  PETDATA pet;
  pet.petId = 3;
  pet.skillType = PETSKILL_SCORE_SHARE;
  pet.skillValue = 10.6f;  // counts as 10
  gd()->setPetVec({pet});
  // Whole hundreds of 12345 are 123, and 123 * 10 gives 1230. Without rounding down the score it
  // would be 1234, and with the unrounded 10.6 it would be 1303.
  gd()->addScore(12345, SCORE_CUBE);
  ui()->displayScoreAction({200, 400});
  eng::LabelAtlas* number = nullptr;
  for (const auto& c : ui()->getChildren())
    if (auto* l = dynamic_cast<eng::LabelAtlas*>(c.get()); l && l->getCharMapFile() == "GameFont/xx_sz_5.png")
      number = l;
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->getString(), "12,345");
  EXPECT_NEAR(number->getPositionX(), 270, 0.5);
  EXPECT_NEAR(number->getPositionY(), 470, 0.5);
  // A weak pointer does not keep the number alive, so its expiry at the end shows that the node
  // was released and not just taken off the screen.
  std::weak_ptr<eng::Node> shown = number->sharedFromThis();
  // Beside it "× 10 %", for half a second.
  auto signs = [] {
    for (const auto& c : ui()->getChildren())
      if (countPictures(c.get(), "GameFont/chengSign.png") && countPictures(c.get(), "GameFont/perSign.png")) {
        for (const auto& s : c->getChildren())
          if (auto* l = dynamic_cast<eng::LabelAtlas*>(s.get())) return l->getString();
      }
    return std::string();
  };
  EXPECT_EQ(signs(), "10");
  app_.advance(0.55);
  EXPECT_EQ(signs(), "");
  app_.advance(0.6);
  // The number now shows the share, but the total waits until it arrives: still 12345 after 2.55
  // s, and 13575 after 2.75 s.
  EXPECT_EQ(number->getString(), "1,230");
  EXPECT_EQ(gd()->getTotalScore(), 12345);
  app_.advance(1.4);
  EXPECT_EQ(gd()->getTotalScore(), 12345);
  app_.advance(0.2);
  EXPECT_EQ(gd()->getTotalScore(), 12345 + 1230);
  EXPECT_TRUE(shown.expired());
}

TEST_F(RoundScreen, TheLastBossHealsWhenItsAnimationEndsButNotPastItsMaximum) {
  ASSERT_TRUE(until(ROUND_PLAYING, 3.0));
  MonsterBase* monster = ui()->getMonsterUI()->getMonster();
  ASSERT_NE(monster, nullptr);
  int full = monster->getMonsterHP();
  // Leaves room for the heal to show, since a monster at full strength would look the same before
  // and after.
  monster->reduceHP(1000);
  ASSERT_EQ(monster->getMonsterCurrentHp(), full - 1000);
  ui()->bossSixSkill(MonsterHomeUI::getTheMonsterPosition());
  EXPECT_EQ(countPictures(ui(), "tigertexiao1.png"), 1);
  app_.advance(0.8);
  EXPECT_EQ(monster->getMonsterCurrentHp(), full - 1000);
  app_.advance(0.15);
  // Expects the exact maximum: the missing 1000 are back and nothing beyond them was added.
  EXPECT_EQ(monster->getMonsterCurrentHp(), full);
}
