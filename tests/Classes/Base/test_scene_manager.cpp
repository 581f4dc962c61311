// The scene manager as the player meets it: overlays opened by their calls land on the running
// scene under their tags and z-orders, shield what they cover, and at most one shop is open.
#include <gtest/gtest.h>

#include <functional>

#include "Base/GameScene.h"
#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "FrameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/UserDefault.h"
#include "ui/Frame.h"
#include "ui/WaitingProgress.h"

namespace {

SceneManager* sm() { return SceneManager::sharedManager(); }

// One row of the table test: a probe is registered for the screen, the overlay is opened through
// the manager, and the layer that appears is compared with the remaining fields.
struct OverlayCase {
  const char* name;
  // Must be the screen that the call in open creates. Otherwise the probe is never used and the
  // lookup gives null.
  SCREENID screen;
  std::function<void()> open;
  int tag;  // eng::kInvalidTag: found as the last child added
  int zOrder;
  bool shields;
  bool slides;  // placed at (0, -1000) and prepared (told to slide in)
};

// Finds overlays that have no tag of their own. Ask right after opening, before anything else is
// added to the scene. Gives null for a scene without children.
eng::Node* lastChild(eng::Scene* scene) {
  eng::Node* last = nullptr;
  for (auto& c : scene->getChildren()) last = c.get();
  return last;
}

}  // namespace

TEST(Overlays, EachOpensUnderItsTagAndZOrderAndShieldsFirst) {
  const OverlayCase cases[] = {
      {"diamond shop", SCREEN_CRYTALSHOP, [] { sm()->showCrytalShop(); }, 10, 10, true, false},
      {"heart shop", SCREEN_LOVEHEARTSHOP, [] { sm()->showLoveHeartShop(); }, 11, 10, true, false},
      {"mint shop", SCREEN_MINTSHOP, [] { sm()->showMintNumsShop(); }, 12, 10, true, false},
      {"options", SCREEN_OPTION, [] { sm()->showOption(); }, 13, 4, true, false},
      {"mailbox", SCREEN_EMAILBOX, [] { sm()->showEmailBox(); }, 14, 4, true, true},
      {"nickname editor", SCREEN_MODIFYNAME, [] { sm()->showModifyName(); }, 17, 4, true, false},
      {"tutorial", SCREEN_FRESHMANGUIDE, [] { sm()->showFreshmanGuide(); }, 18, 5, false, false},
      {"help", SCREEN_QDA, [] { sm()->showQDA(); }, 23, 10, false, false},
      {"pet shop", SCREEN_PETSHOP, [] { sm()->showPetBox(); }, 26, 4, true, true},
      {"prop push offer", SCREEN_TOOLTUISONG, [] { sm()->showToolTuiSong(); }, eng::kInvalidTag, 4, true, true},
      {"monster map", SCREEN_MONSTERMAP, [] { sm()->showMap(); }, eng::kInvalidTag, 906, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from its own main menu, so no overlay of an earlier row is left on the
    // scene.
    AppHarness app;
    gotoMainMenu(app);
    // A new player, whom the tutorial is for.
    UserManager::shareManager()->setIsFreshMan(true);
    registerProbe(c.screen);
    // The probe's counter is compared by difference, so posts made before the overlay opens do not
    // matter.
    int shieldsBefore = ProbeLayer::shieldPostsSoFar();
    c.open();
    ProbeLayer* layer =
        c.tag == eng::kInvalidTag ? dynamic_cast<ProbeLayer*>(lastChild(app.scene())) : probeAt(app, {c.tag});
    // Also fails when the last child is some other node, since the cast above then gives null.
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), app.scene());
    EXPECT_EQ(layer->getZOrder(), c.zOrder);
    // The shielding post comes before the layer is on the scene, and only for shielding layers.
    EXPECT_EQ(layer->entered - shieldsBefore, c.shields ? 1 : 0);
    // The probe notes the number of posts at the moment it enters. With none before, a shop must
    // note 1; had it been added first, it would note 0. This second count, taken afterwards,
    // catches a further post made once the layer was in place.
    EXPECT_EQ(ProbeLayer::shieldPostsSoFar() - shieldsBefore, c.shields ? 1 : 0);
    // Expected of every row, so the slides flag only adds the check of the starting position.
    EXPECT_EQ(layer->prepared, 1);
    if (c.slides) {
      EXPECT_EQ(layer->getPosition(), eng::Vec2(0, -1000));
    }
  }
}

TEST(Overlays, ATaggedOverlayOpenedTwiceIsThereOnce) {
  AppHarness app;
  gotoMainMenu(app);
  registerProbe(SCREEN_OPTION);
  sm()->showOption();
  sm()->showOption();
  size_t options = 0;
  // Counted over all children, because a lookup by tag could not reveal a duplicate. The count
  // leaves open which of the two layers stayed.
  for (auto& c : app.scene()->getChildren()) options += c->getTag() == TAG_OPTION;
  EXPECT_EQ(options, 1u);
  // Both calls post the shielding, although only one layer remains.
  EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), 2u);
}

TEST(Overlays, AtMostOneShopIsOpen) {
  AppHarness app;
  gotoMainMenu(app);
  for (SCREENID s : {SCREEN_CRYTALSHOP, SCREEN_LOVEHEARTSHOP, SCREEN_MINTSHOP}) registerProbe(s);
  // Despite its name, this answers whether a shop is on the scene: false before the first one,
  // true while one is there.
  EXPECT_FALSE(sm()->getIsExitShop());
  auto shopsOpen = [&] {
    int n = 0;
    // The tags of the diamond, heart and mint shops, in this order; each one found adds 1.
    for (int t : {10, 11, 12}) n += app.find({t}) != nullptr;
    return n;
  };
  sm()->showCrytalShop();
  EXPECT_TRUE(sm()->getIsExitShop());
  // The shops are opened as 10, 12, 11 and 10 again, so each kind has to displace another kind at
  // least once.
  sm()->showMintNumsShop();
  EXPECT_EQ(shopsOpen(), 1);
  EXPECT_NE(app.find({12}), nullptr);
  sm()->showLoveHeartShop();
  EXPECT_EQ(shopsOpen(), 1);
  EXPECT_NE(app.find({11}), nullptr);
  sm()->showCrytalShop();
  EXPECT_EQ(shopsOpen(), 1);
  EXPECT_NE(app.find({10}), nullptr);
  // Taken off the scene directly, without telling the manager. Its answer must therefore follow
  // the scene's children and not a remembered flag.
  app.scene()->removeChildByTag(10);
  EXPECT_FALSE(sm()->getIsExitShop());
}

TEST(Overlays, EveryPropPushOfferIsANewOne) {
  AppHarness app;
  gotoMainMenu(app);
  registerProbe(SCREEN_TOOLTUISONG);
  // These offers carry no tag to look up, so the test goes by the number of children.
  size_t before = app.scene()->getChildrenCount();
  sm()->showToolTuiSong();
  sm()->showToolTuiSong();
  EXPECT_EQ(app.scene()->getChildrenCount(), before + 2);
  EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), 2u);
}

TEST(Overlays, AScreenWhoseClassIsNotInTheGameOpensNothingAndShieldsNothing) {
  AppHarness app;
  gotoMainMenu(app);
  size_t before = app.scene()->getChildrenCount();
  size_t shields = countPosts(app, "mainLayerShielded", 0);
  // Whichever screens the game has today: these two are taken out for the test.
  sm()->setScreenFactory(SCREEN_EMAILBOX, {});
  sm()->setScreenFactory(SCREEN_OPTION, {});
  sm()->showEmailBox();
  sm()->showOption();
  EXPECT_EQ(app.scene()->getChildrenCount(), before);
  // A shielding post without a layer would switch the boards off with no overlay there to close.
  EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), shields);
}

TEST(Overlays, TheTutorialGoesWithAllItsChildren) {
  AppHarness app;
  gotoMainMenu(app);
  // The tutorial is only meant for a new player, so this has to be set before it is asked for.
  UserManager::shareManager()->setIsFreshMan(true);
  registerProbe(SCREEN_FRESHMANGUIDE);
  sm()->showFreshmanGuide();
  auto* guide = probeAt(app, {TAG_FRESHMANGUIDE});
  ASSERT_NE(guide, nullptr);
  auto hint = eng::Node::create();
  // Watches the hint without keeping it alive.
  std::weak_ptr<eng::Node> hintAlive = hint;
  guide->addChild(hint);
  // Drops the test's own reference. While it was held, the node could not expire, whatever
  // happened to the guide.
  hint.reset();
  sm()->removeFreshManGuide();
  EXPECT_EQ(app.find({TAG_FRESHMANGUIDE}), nullptr);
  // The tag is free at once, but the release of the nodes is only checked after a frame has run.
  app.frame();
  EXPECT_TRUE(hintAlive.expired());
}

TEST(Overlays, TheMapAndTheNicknameEditorArePlacedByTheTable) {
  AppHarness app;
  gotoMainMenu(app);
  registerProbe(SCREEN_MONSTERMAP);
  registerProbe(SCREEN_MODIFYNAME);
  sm()->showModifyName();
  auto* editor = probeAt(app, {TAG_MODIFYNAME});
  ASSERT_NE(editor, nullptr);
  eng::Size vis = app.director().getVisibleSize();
  eng::Vec2 o = app.director().getVisibleOrigin();
  // The middle of the visible area: an origin of (0, 0) and a size of 720 by 1280 give (360, 640).
  EXPECT_EQ(editor->getPosition(), eng::Vec2(o.x + vis.width / 2, o.y + vis.height / 2));
  sm()->showMap();
  auto* map = dynamic_cast<ProbeLayer*>(lastChild(app.scene()));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getZOrder(), 906);
  EXPECT_EQ(map->getPosition(), eng::Vec2(0, 0));
}

TEST(WaitingIndicators, OneEachUnderTheirTags) {
  AppHarness app;
  gotoMainMenu(app);
  sm()->addWaitingProgress(120, eng::Vec2(360, 640), "");
  // Opacity, position and text all differ from the first call, so the checks below can tell which
  // indicator is on the scene.
  sm()->addWaitingProgress(200, eng::Vec2(0, 0), "x");
  size_t waiting = 0;
  for (auto& c : app.scene()->getChildren()) waiting += c->getTag() == TAG_WAITING;
  EXPECT_EQ(waiting, 1u);
  auto* w = dynamic_cast<WaitingProgress*>(app.find({TAG_WAITING}));
  ASSERT_NE(w, nullptr);
  // This 200 is the indicator's z-order, not the opacity passed by the second call. The opacity is
  // checked on the cover below and must still be the first call's 120.
  EXPECT_EQ(w->getZOrder(), 200);
  EXPECT_EQ(w->getPosition(), eng::Vec2(360, 640));
  EXPECT_TRUE(w->getText().empty());  // the first one stays: picture mode
  EXPECT_EQ(app.find({TAG_WAITING, WaitingProgress::kCoverTag})->getOpacity(), 120);

  // The ranking indicator has its own tag, so it can stand beside the other one and each is
  // removed without touching its neighbour.
  sm()->addRankProgress(0, eng::Vec2(100, 100), "Loading");
  auto* r = dynamic_cast<WaitingProgress*>(app.find({TAG_RANKWAITING}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getZOrder(), 8);
  EXPECT_EQ(r->getText(), "Loading");

  sm()->removeWaitingProgress();
  EXPECT_EQ(app.find({TAG_WAITING}), nullptr);
  EXPECT_NE(app.find({TAG_RANKWAITING}), nullptr);
  sm()->removeRankProgress();
  EXPECT_EQ(app.find({TAG_RANKWAITING}), nullptr);
}

TEST(MessageFrame, ShowTkOpensOneFrameAndKindTwelveOnlyCloses) {
  AppHarness app;
  gotoMainMenu(app);
  sm()->showTk(FRAME_TIPS, REWARD_TASK);
  auto* frame = dynamic_cast<Frame*>(app.find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getZOrder(), 101);
  EXPECT_EQ(frame->getFrameType(), FRAME_TIPS);
  EXPECT_NE(app.find({TAG_FRAME, Frame::kContentTag}), nullptr);

  // Unlike the waiting indicator, a second message frame replaces the first: one frame is left,
  // and it has the new type and server code.
  sm()->showTk(FRAME_SERVERMSG, REWARD_TASK, 0, 0, "", false, "hello", 2);
  size_t frames = 0;
  for (auto& c : app.scene()->getChildren()) frames += c->getTag() == TAG_FRAME;
  EXPECT_EQ(frames, 1u);
  auto* second = dynamic_cast<Frame*>(app.find({TAG_FRAME}));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(second->getServerCode(), 2);

  // The open frame is included here. FRAME_NONE removes it and puts nothing in its place, hence
  // one child fewer.
  size_t before = app.scene()->getChildrenCount();
  sm()->showTk(FRAME_NONE, REWARD_TASK);
  EXPECT_EQ(app.find({TAG_FRAME}), nullptr);
  EXPECT_EQ(app.scene()->getChildrenCount(), before - 1);
}

TEST(MessageFrame, APendingRewardListIsShownInsteadOfTheTexts) {
  AppHarness app;
  gotoMainMenu(app);
  // One kind without an amount is not a list.
  sm()->setGetReward({0}, {});
  sm()->showTk(FRAME_LOGINMAIL, REWARD_LOGIN, 5);
  // The content node and the reward list exclude each other: a frame has the texts or the list, as
  // both halves of this test show.
  EXPECT_NE(app.find({TAG_FRAME, Frame::kContentTag}), nullptr);
  EXPECT_EQ(app.find({TAG_FRAME, Frame::kRewardListTag}), nullptr);

  // Kinds and amounts are two lists of the same length: here kind 0 with an amount of 100.
  sm()->setGetReward({0}, {100});
  EXPECT_EQ(sm()->getRewardType(), std::vector<int>{0});
  EXPECT_EQ(sm()->getRewardNum(), std::vector<int>{100});
  sm()->showTk(FRAME_LOGINMAIL, REWARD_LOGIN);
  EXPECT_NE(app.find({TAG_FRAME, Frame::kRewardListTag}), nullptr);
  EXPECT_EQ(app.find({TAG_FRAME, Frame::kContentTag}), nullptr);

  sm()->clearGetReward();
  EXPECT_TRUE(sm()->getRewardType().empty());
  EXPECT_TRUE(sm()->getRewardNum().empty());
}

TEST(SceneSwitch, MainMenuFadesInWithItsMusicAndTheGameSceneReplacesAtOnce) {
  AppHarness app;
  // Lets the loading scene finish its own fade, which is still running at 4.1 seconds, so the
  // transition seen below belongs to the main menu.
  app.advance(4.5);
  eng::AudioEngine::getInstance()->clearCalls();
  sm()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  // The id changes with the call, not when the fade is over.
  EXPECT_EQ(sm()->getCurrentScene(), SCENE_MAINMENU);
  EXPECT_TRUE(app.director().isInTransition());
  EXPECT_EQ(app.audio("playMusic"), std::vector<std::string>{"Music/zembamainmenu.ogg"});
  app.advance(0.5);
  EXPECT_FALSE(app.director().isInTransition());
  auto* menu = dynamic_cast<MainMenuScene*>(app.find({1}));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getZOrder(), 0);
  EXPECT_TRUE(menu->isKeypadEnabled());

  eng::AudioEngine::getInstance()->clearCalls();
  sm()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  EXPECT_EQ(sm()->getCurrentScene(), SCENE_GAME);
  EXPECT_FALSE(app.director().isInTransition());
  // There is no fade, but the new scene still needs a frame before its children can be inspected.
  app.frame();
  ASSERT_FALSE(app.scene()->getChildren().empty());
  EXPECT_NE(dynamic_cast<GameScene*>(app.scene()->getChildren().front().get()), nullptr);
  // Changing to the game scene neither starts nor stops any music by itself.
  EXPECT_TRUE(app.audio("playMusic").empty());
  EXPECT_TRUE(app.audio("stopMusic").empty());
}

TEST(SceneSwitch, TheNewIdIsSeenWhileTheSceneIsBuilt) {
  AppHarness app;
  app.advance(4.5);
  // Starts at a value that is no scene's id here, so a factory that never ran cannot pass the
  // test.
  int seen = -1;
  // Used as a probe in time: the main board is created in the middle of building the menu scene,
  // and the factory notes the id the manager reports at that moment.
  sm()->setScreenFactory(SCREEN_MAINBOARD, {[&seen] {
                                              seen = sm()->getCurrentScene();
                                              return std::static_pointer_cast<eng::Node>(ProbeLayer::create());
                                            },
                                            nullptr});
  sm()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  EXPECT_EQ(seen, SCENE_MAINMENU);
}

TEST(SceneSwitch, ASecondSwitchDuringTheFadeEndsOnTheNewestScene) {
  AppHarness app;
  rankingsAlreadySeen();
  app.advance(4.1);  // the loading scene is still fading in
  ASSERT_TRUE(app.director().isInTransition());
  sm()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  // Only 0.1 seconds into the fade, so the next switch arrives while the previous one is still
  // running.
  app.advance(0.1);
  sm()->replaceWithScene(SCENE_MAINMENU, SCENE_MAINMENU);
  // Longer than the half second a fade takes, counted from the second switch.
  app.advance(0.6);
  EXPECT_FALSE(app.director().isInTransition());
  EXPECT_NE(dynamic_cast<MainMenuScene*>(app.find({1})), nullptr);
  // One child means that nothing of the interrupted menu was left on the scene.
  EXPECT_EQ(app.scene()->getChildrenCount(), 1u);
}

// ---- life cycle ----------------------------------------------------------------------------

TEST(Lifecycle, BackgroundOnTheMainMenuStopsTheMusicAndReturningResumesItOnlyWhenOn) {
  for (bool musicOn : {true, false}) {
    SCOPED_TRACE(musicOn ? "music on" : "music off");
    // Declared before the harness, so it is there when the app starts and is destroyed after it.
    JavaHostScope java;
    AppHarness app;
    gotoMainMenu(app);
    // Takes no argument and flips the setting. A fresh app has the music on, so one call turns it
    // off.
    if (!musicOn) UserManager::shareManager()->setBackgroundMusic();
    // Cleared after the setting is changed, so only the calls made by going to the background and
    // back are counted.
    eng::AudioEngine::getInstance()->clearCalls();
    app.enterBackground();
    EXPECT_EQ(java.host->calls, std::vector<std::string>{"LoginUid -1"});
    EXPECT_NE(eng::UserDefault::getInstance()->getIntegerForKey("wss_lastlovetime"), 0);
    // With the music off there is nothing to pause, and so nothing to resume later. The effects
    // are stopped in both cases.
    EXPECT_EQ(app.audio("pauseMusic").size(), musicOn ? 1u : 0u);
    EXPECT_EQ(app.audio("stopAllEffects").size(), 1u);
    app.enterForeground();
    EXPECT_EQ(app.audio("resumeMusic").size(), musicOn ? 1u : 0u);
  }
}

TEST(Lifecycle, ARunningRoundIsPausedAndStaysPausedAndSilent) {
  struct Case {
    int state;
    // Whether the round is expected to be paused in this state; it also decides who is in charge
    // of the music.
    bool paused;
  };
  for (Case c : {Case{ROUND_READY, true}, Case{ROUND_PLAYING, true}, Case{ROUND_BONUSRUSH, true},
                 Case{ROUND_LASTCHANCE, false}, Case{ROUND_GAMEOVER, false}}) {
    SCOPED_TRACE(c.state);
    AppHarness app;
    app.advance(4.5);
    // Declared after the app, so it is destroyed first. The manager only holds a pointer to it,
    // which is why the link is cleared at the end of each pass.
    FakeRound round;
    round.state = c.state;
    sm()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    // The real round director attaches itself during this frame. Setting the fake link any earlier
    // would let it be overwritten.
    app.frame();
    // In place of the round director, which attached itself when the game scene came up.
    sm()->setRoundLink(&round);
    eng::AudioEngine::getInstance()->clearCalls();
    app.enterBackground();
    EXPECT_EQ(round.pauses, c.paused ? 1 : 0);
    // The round's pause box stops its own sounds; otherwise the frame does.
    EXPECT_EQ(app.audio("pauseMusic").size(), c.paused ? 0u : 1u);
    app.enterForeground();
    // The frame resumes only what it paused itself, so a round that was paused stays silent on
    // return.
    EXPECT_EQ(app.audio("resumeMusic").size(), c.paused ? 0u : 1u);
    sm()->setRoundLink(nullptr);
  }
}

TEST(Lifecycle, TheBackKeyAsksTheJavaPartToExitOnTheMainMenuAndInARound) {
  JavaHostScope java;
  AppHarness app;
  gotoMainMenu(app);
  app.backKey();
  EXPECT_EQ(java.host->calls, std::vector<std::string>{"exit 1"});
  sm()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  app.frame();
  app.backKey();
  // The list was not cleared in between, so two entries mean one request for each key press.
  EXPECT_EQ(java.host->calls, (std::vector<std::string>{"exit 1", "exit 1"}));
}

TEST(Lifecycle, WithoutAJavaSideTheBackKeyAndBackgroundGoOn) {
  AppHarness app;
  gotoMainMenu(app);
  app.backKey();
  app.enterBackground();
  app.enterForeground();
  EXPECT_EQ(sm()->getCurrentScene(), SCENE_MAINMENU);
  // Shows that the app is running its frames again after the background, with no Java host to
  // answer it.
  EXPECT_TRUE(app.director().isAnimating());
}

// ---- the main menu's first second: announcement or sign-in --------------------------------

TEST(MainMenuStart, TheAnnouncementOfItsKindOpensOneSecondIn) {
  struct Case {
    const char* text;
    SCREENID screen;
  };
  // The two texts differ only in the digit after the star: 0 stands for the text kind, 1 for the
  // picture kind.
  for (Case c : {Case{"1*0$1$t$c", SCREEN_ANNOUNCEMENT_TEXT}, Case{"1*1$1$t$c", SCREEN_ANNOUNCEMENT_PIC}}) {
    SCOPED_TRACE(c.text);
    AppHarness app;
    registerProbe(SCREEN_ANNOUNCEMENT_TEXT);
    registerProbe(SCREEN_ANNOUNCEMENT_PIC);
    registerProbe(SCREEN_DAILYSIGN);
    GameDataManager::sharedManager()->setAnnouncementPic(c.text);
    gotoMainMenu(app);
    // The menu has been up for half a second, so the announcement is not due yet.
    EXPECT_EQ(app.find({TAG_ANNOUNCEMENT}), nullptr);
    size_t shields = countPosts(app, "mainLayerShielded", 0);
    app.advance(0.5);
    auto* layer = probeAt(app, {TAG_ANNOUNCEMENT});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getZOrder(), 100);
    EXPECT_EQ(layer->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), shields + 1);
    // The sign-in box waits for the announcement to close.
    EXPECT_EQ(app.find({TAG_DAILYSIGN}), nullptr);
    // The flag must stay set, or the box could not open once the announcement is closed.
    EXPECT_TRUE(UserManager::shareManager()->getSignInPending());
  }
}

TEST(MainMenuStart, AnAnnouncementOfAnotherKindOpensNothing) {
  AppHarness app;
  registerProbe(SCREEN_ANNOUNCEMENT_TEXT);
  registerProbe(SCREEN_ANNOUNCEMENT_PIC);
  // The digit after the star is 7, which is neither of the two known kinds.
  GameDataManager::sharedManager()->setAnnouncementPic("1*7$1$t$c");
  gotoMainMenu(app);
  app.advance(0.5);
  EXPECT_EQ(app.find({TAG_ANNOUNCEMENT}), nullptr);
  EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), 0u);
}

TEST(MainMenuStart, AnAnnouncementWhoseScreenIsNotInTheGameGoesOnToTheSignInBox) {
  AppHarness app;
  // Both kinds are taken out, so the text below is valid but its screen cannot be created.
  for (SCREENID id : {SCREEN_ANNOUNCEMENT_TEXT, SCREEN_ANNOUNCEMENT_PIC}) sm()->setScreenFactory(id, {});
  registerProbe(SCREEN_DAILYSIGN);
  GameDataManager::sharedManager()->setAnnouncementPic("1*0$1$t$c");
  gotoMainMenu(app);
  app.advance(0.5);
  EXPECT_EQ(app.find({TAG_ANNOUNCEMENT}), nullptr);
  EXPECT_NE(probeAt(app, {TAG_DAILYSIGN}), nullptr);
  // The sign-in box is open by now, yet no shielding was posted for the announcement that failed
  // or for the box.
  EXPECT_EQ(countPosts(app, "mainLayerShielded", 0), 0u);
}

TEST(MainMenuStart, WithoutAnAnnouncementTheSignInBoxOpensOncePerLogin) {
  AppHarness app;
  registerProbe(SCREEN_DAILYSIGN);
  gotoMainMenu(app);
  // Put up only to show that the step at one second takes the waiting indicator away.
  sm()->addWaitingProgress(200, eng::Vec2(0, 0), "");
  app.advance(0.5);
  EXPECT_EQ(app.find({TAG_WAITING}), nullptr);
  EXPECT_EQ(countPosts(app, "mainLayerShielded", 1), 1u);
  auto* box = probeAt(app, {TAG_DAILYSIGN});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getZOrder(), 100);
  // Opening the box uses up the flag, which is what limits it to once per login.
  EXPECT_FALSE(UserManager::shareManager()->getSignInPending());
  // Asked again in the same login: the open box goes and no other comes.
  sm()->showEveryWeekRewardBox();
  EXPECT_EQ(app.find({TAG_DAILYSIGN}), nullptr);
  // A new login arms it again.
  UserManager::shareManager()->loadingAgin();
  sm()->showEveryWeekRewardBox();
  EXPECT_NE(app.find({TAG_DAILYSIGN}), nullptr);
}
