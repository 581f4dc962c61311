// Launch and the logo sequence, timed frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppHarness.h"
#include "Base/LoadingGame.h"
#include "Base/LogoScene.h"
#include "Base/MusicManager.h"
#include "Base/SceneManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/UserDefault.h"
#include "headless/HeadlessBackend.h"

namespace {

// The layer between scene and sprite is looked up by eng::kInvalidTag, the sprite below it by tag
// 1. A missing node or one of another type gives null.
eng::Sprite* logoSprite(AppHarness& app) { return dynamic_cast<eng::Sprite*>(app.find({eng::kInvalidTag, 1})); }

size_t count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

}  // namespace

// The constructor has already run the launch handler, but no frame has passed, so these are the
// values set by the launch itself.
TEST(Launch, DesignResolutionAndFrameRate) {
  AppHarness app;
  auto& d = app.director();
  EXPECT_EQ(d.getDesignResolutionSize(), eng::Size(720, 1280));
  EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
  EXPECT_FALSE(d.isDisplayStats());
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOGO);
  ASSERT_NE(logoSprite(app), nullptr);
}

// One sprite plays the whole sequence: it fades in for a second, holds for a second, fades out for
// a second, then goes on with another picture until the fourth second ends. The pointer taken at
// the start therefore stays in use throughout.
TEST(Launch, LogoSequenceTimings) {
  AppHarness app;
  eng::Sprite* logo = logoSprite(app);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->getPictureName(), "logorun.png");
  EXPECT_EQ(logo->getOpacity(), 0);
  eng::Size vis = app.director().getVisibleSize();
  EXPECT_EQ(logo->getPosition(), eng::Vec2(vis.width / 2, vis.height / 2));

  app.advance(0.5);
  // Half of 255 is 127.5, and the tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(logo->getOpacity(), 127, 2);  // halfway through the first fade
  app.advance(0.5);
  EXPECT_EQ(logo->getOpacity(), 255);
  app.advance(1.0);
  EXPECT_EQ(logo->getOpacity(), 255);  // the one-second hold
  app.advance(1.0);
  EXPECT_EQ(logo->getOpacity(), 0);
  // The first picture is gone at three seconds, and the same sprite already holds the next one,
  // still invisible.
  EXPECT_EQ(logo->getTextureRect(), eng::Rect(0, 0, 720, 1280));
  EXPECT_NE(logo->getTexture(), nullptr);
  EXPECT_NE(logo->getTexture()->getPath().find("logo.png"), std::string::npos);

  // Nothing is loaded before the last fade ends, at four seconds.
  app.advance(1.0 - 1.0 / 60);
  // By now 239 frames have run. The single frame below is the 240th, which ends the fourth second
  // and switches the scene.
  EXPECT_TRUE(app.audio("preloadEffect").empty());
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOGO);
  app.frame();
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);
}

TEST(Launch, PreloadsEverySoundAndSheetThenFadesToTheLoadingScene) {
  AppHarness app;
  app.advance(4.0);
  auto tracks = app.audio("preloadMusic");
  EXPECT_EQ(tracks, MusicManager::preloadedTracks());
  auto effects = app.audio("preloadEffect");
  // The two extra sounds are the pet ones, which come after the whole list and in the order
  // checked below.
  ASSERT_EQ(effects.size(), MusicManager::preloadedEffects().size() + 2);
  for (size_t i = 0; i < MusicManager::preloadedEffects().size(); ++i)
    EXPECT_EQ(effects[i], MusicManager::effectFile(MusicManager::preloadedEffects()[i]));
  EXPECT_EQ(effects[effects.size() - 2], "Music/MP3/pet_diaoluo.ogg");
  EXPECT_EQ(effects.back(), "Music/MP3/pet_shengji.ogg");
  // The log keeps every call, so a sound loaded twice would show up here as 2.
  EXPECT_EQ(count(effects, "Music/OGG/xiaochu8.ogg"), 1u);

  // The switch purges the caches after loading the sheets, so the frames come back from files.
  EXPECT_TRUE(app.director().isInTransition());
  // Half a second is enough for the fade to end; only then is the loading scene looked into.
  app.advance(0.5);
  EXPECT_FALSE(app.director().isInTransition());
  auto* layer = app.scene()->getChildren().front().get();
  EXPECT_NE(dynamic_cast<LoadingGame*>(layer), nullptr);
  auto* bg = dynamic_cast<eng::Sprite*>(layer->getChildByTag(1));
  ASSERT_NE(bg, nullptr);
  EXPECT_FLOAT_EQ(bg->getScale(), 1.25f);
}

// Nothing is stored before the start, so the music heard here comes from the defaults the game
// writes itself.
TEST(Launch, AFreshDeviceStartsWithMusicOn) {
  AppHarness app;
  app.advance(4.0);
  EXPECT_EQ(app.audio("playMusic"), std::vector<std::string>{"Music/zembamainmenu.ogg"});
}

TEST(Launch, LoadingSceneMusicFollowsTheSwitch) {
  // Each pass makes its own harness and so an empty data folder; the first setting cannot reach
  // the second pass.
  for (bool on : {true, false}) {
    AppHarness app;
    // The profile writes the device's defaults on first use; the player's switch comes after.
    UserManager::shareManager();
    eng::UserDefault::getInstance()->setBoolForKey("backgroundMusci", on);
    app.advance(4.0);
    auto played = app.audio("playMusic");
    if (on)
      EXPECT_EQ(played, std::vector<std::string>{"Music/zembamainmenu.ogg"});
    else
      EXPECT_TRUE(played.empty());
  }
}

TEST(Lifecycle, BackgroundStopsTheLoopAndForegroundResumesTheMusic) {
  AppHarness app;
  eng::UserDefault::getInstance()->setBoolForKey("backgroundMusci", true);
  eng::UserDefault::getInstance()->setBoolForKey("effectMusci", true);
  // Half a second past the four of the logo, so the fade is over and the music is playing.
  app.advance(4.5);
  app.enterBackground();
  EXPECT_FALSE(app.director().isAnimating());
  EXPECT_TRUE(app.director().isPaused());
  EXPECT_EQ(app.audio("pauseMusic").size(), 1u);
  EXPECT_EQ(app.audio("stopAllEffects").size(), 1u);
  unsigned long frames = app.director().getTotalFrames();
  app.advance(1.0);
  // The 60 frames asked for are not counted while the loop is stopped. The engine must still take
  // in events then, as the return to the foreground arrives the same way.
  EXPECT_EQ(app.director().getTotalFrames(), frames);
  app.enterForeground();
  EXPECT_TRUE(app.director().isAnimating());
  EXPECT_FALSE(app.director().isPaused());
  EXPECT_EQ(app.audio("resumeMusic").size(), 1u);
}

// The manager notes the requested id before it knows whether a scene belongs to it. After such a
// call getCurrentScene() gives 7, while the running scene is still the old one, so the id alone
// does not prove a switch.
TEST(SceneSwitch, UnknownIdIsStoredAndChangesNothing) {
  AppHarness app;
  app.advance(4.5);
  eng::Scene* before = app.scene();
  SceneManager::sharedManager()->replaceWithScene(7, SCENE_LOADING);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), 7);
  app.frame();
  EXPECT_EQ(app.scene(), before);
}
