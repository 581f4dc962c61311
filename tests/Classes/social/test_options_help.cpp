// The options window and help: the switches the device remembers, the best score with its commas,
// each button's effect, the tutorial's notifications, logging in again from the menu and from a
// round; help's ten entries, its hold on every touch and the tutorial's signal when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoadingTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "eng/UserDefault.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "net/JavaBridge.h"
#include "round/GameDirector.h"
#include "social/OptionMenu.h"
#include "social/QandA.h"
#include "social/QandATableView.h"
#include "ui/STBButton.h"

namespace {

// Gives the picture file name of a button's normal image, or an empty string when the button is
// null or its image is not a sprite, so a missing button shows up as a failed comparison instead
// of a crash.
std::string pictureOf(STBButton* b) {
  auto* s = b ? dynamic_cast<eng::Sprite*>(b->getNormalImage()) : nullptr;
  return s ? s->getPictureName() : "";
}

// A prop list in which prop 21 has been used `used` times.
std::string propsUsed(int used) { return "21*1*" + std::to_string(used) + "$22*1*0"; }

// Shared ground for the window's cases: each starts on the main menu with a recording Java host.
// The window and help are looked up in the scene again on each call, so a null result is how a
// case proves that one has closed.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    // The pending flag is cleared before time runs on, because the 1.2 seconds that follow are
    // long enough for the weekly box to open over the menu.
    gotoMainMenu(*app);
    // The weekly login box that opens by itself is not what these cases are about.
    UserManager::shareManager()->setSignInPending(false);
    app->advance(1.2);
  }
  // Replaces the user data with player 7, with the best score in field 14 and the prop list in
  // field 23. It must run before the window opens for the new score to be drawn.
  void player(int bestScore, int propsUsedCount = 0) {
    UserManager::shareManager()->freshUserData(userInfo(
        {{0, "7"}, {1, U8(u8"小橘")}, {2, "3"}, {14, std::to_string(bestScore)}, {23, propsUsed(propsUsedCount)}}));
  }
  // Half a second lets the slide-in finish, so buttons are at their final place when tapped.
  // Returns null if no options window is in the scene.
  OptionMenu* open() {
    SceneManager::sharedManager()->showOption();
    app->advance(0.5);
    return options();
  }
  OptionMenu* options() const { return dynamic_cast<OptionMenu*>(app->find({TAG_OPTION})); }
  QandA* help() const { return dynamic_cast<QandA*>(app->find({TAG_QDA})); }
  // Counts the posts with this name in the log, which reaches back to the last clearPostLog; cases
  // that need an exact count clear it just before the step they measure.
  size_t posts(const std::string& name) const {
    size_t n = 0;
    for (auto& p : app->posts()) n += p.name == name;
    return n;
  }
  size_t plays(int effect) const {
    const auto names = app->audio("playEffect");
    return static_cast<size_t>(std::count(names.begin(), names.end(), MusicManager::effectFile(effect)));
  }

  // Declared before the app, so it is destroyed after it: members go in reverse order, and the
  // Java host stays in place while the app shuts down.
  JavaHostScope java;
  std::unique_ptr<AppHarness> app;
};

}  // namespace

// The cases sit on both sides of the comma rule: 999 gets none, 1000 gets one, 1234567 gets two,
// and 0 still shows a digit.
TEST_F(Options, TheBestScoreShowsWithThousandsCommas) {
  struct Case {
    int score;
    const char* shown;
  } cases[] = {{1234567, "1,234,567"}, {1000, "1,000"}, {999, "999"}, {0, "0"}};
  for (const Case& c : cases) {
    player(c.score);
    OptionMenu* o = open();
    ASSERT_NE(o, nullptr);
    auto* best = o->getFrame()->getChildByTag<eng::LabelAtlas>(OptionMenu::kTagBestScore);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getString(), c.shown);
    auto* name = o->getFrame()->getChildByTag<eng::Label>(OptionMenu::kTagNickname);
    EXPECT_EQ(name->getString(), U8(u8"小橘"));
    // Closing ends the pass, so the next score is read by a newly opened window.
    ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagClose)));
  }
}

// Each switch is tried from both stored states. With false stored, the off picture shows, one
// press brings the on picture, and the store then holds true.
TEST_F(Options, SwitchesShowTheStoredStateAndOnePressFlipsStoresAndApplies) {
  struct Case {
    int tag;
    const char* key;
    bool stored;
    const char *shown, *afterPress;
  } cases[] = {
      {OptionMenu::kTagMusic, "backgroundMusci", false, "w_yyoff.png", "w_yyon.png"},
      {OptionMenu::kTagMusic, "backgroundMusci", true, "w_yyon.png", "w_yyoff.png"},
      {OptionMenu::kTagEffects, "effectMusci", false, "w_yxoff.png", "w_yxOn.png"},
      {OptionMenu::kTagEffects, "effectMusci", true, "w_yxOn.png", "w_yxoff.png"},
  };
  player(0);
  auto* store = eng::UserDefault::getInstance();
  for (const Case& c : cases) {
    store->setBoolForKey(c.key, c.stored);
    store->flush();
    OptionMenu* o = open();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(pictureOf(o->getButton(c.tag)), c.shown) << c.key << c.stored;
    // Counted after the window is open and before the press, so only music calls caused by the
    // press can raise the numbers.
    const size_t playsBefore = app->audio("playMusic").size(), stopsBefore = app->audio("stopMusic").size();
    ASSERT_TRUE(app->tap(o->getButton(c.tag)));
    EXPECT_EQ(pictureOf(o->getButton(c.tag)), c.afterPress) << c.key << c.stored;
    EXPECT_EQ(store->getBoolForKey(c.key), !c.stored) << c.key;
    if (c.tag == OptionMenu::kTagMusic) {
      // The music follows at once.
      if (c.stored)
        EXPECT_GT(app->audio("stopMusic").size(), stopsBefore);
      else
        EXPECT_GT(app->audio("playMusic").size(), playsBefore);
    }
    ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagClose)));
  }
}

TEST_F(Options, ButtonsOpenHelpSendFeedbackAndClose) {
  player(0);
  OptionMenu* o = open();
  ASSERT_NE(o, nullptr);
  // Slid in from below to its place, a little above the middle.
  EXPECT_EQ(o->getFrame()->getPosition(), eng::Vec2(360, 704));
  ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagFeedback)));
  EXPECT_EQ(java.host->calls, std::vector<std::string>{"feedBack 1"});
  ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagHelp)));
  app->advance(0.3);
  ASSERT_NE(help(), nullptr);
  // One click for feedback and one for help.
  EXPECT_EQ(plays(32), 2u);
  ASSERT_TRUE(app->tap(app->find({TAG_QDA, QandA::kTagMenu, QandA::kTagClose})));
  EXPECT_EQ(help(), nullptr);
  ASSERT_NE(options(), nullptr);
  // Drops the posts made so far, so the count below covers this closing alone.
  eng::NotificationCenter::getInstance()->clearPostLog();
  ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagClose)));
  EXPECT_EQ(options(), nullptr);
  // The sound log is not cleared, so this is the total over both closings, help's and the
  // window's.
  EXPECT_EQ(plays(48), 1u);
  EXPECT_EQ(countPosts(*app, Notify::kMainLayerShielded, 1), 1u);
  // The board under it has its touch back.
  EXPECT_TRUE(
      app->tap(app->find({1, MainMenuScene::kTagMainBoard, MainBeginBoard::kTagSideMenu, MainBeginBoard::kTagOption})));
  // The tap's own result is not enough, since it is also true for a button that is covered; the
  // window coming back is the proof.
  EXPECT_NE(options(), nullptr);
}

TEST_F(Options, TheTutorialOpensHelpAndClosesTheWindowByNotification) {
  player(0);
  ASSERT_NE(open(), nullptr);
  auto* nc = eng::NotificationCenter::getInstance();
  nc->postNotification(Notify::kGuidGotoQDA);
  app->advance(0.3);
  ASSERT_NE(help(), nullptr);
  // Help has to be gone here, or the last check could not tell an old help from one opened by the
  // second post.
  help()->removeFromParent();
  nc->postNotification(Notify::kGuidBackMainScene);
  EXPECT_EQ(options(), nullptr);
  // Gone, it hears nothing more.
  nc->postNotification(Notify::kGuidGotoQDA);
  EXPECT_EQ(help(), nullptr);
}

TEST_F(Options, LoggingInAgainResetsTheLoginAndGoesToTheLoadingScene) {
  player(500);
  gdm()->setAnnouncementPic("0");  // the announcements of this login have been read
  ASSERT_FALSE(gdm()->getAnnouncementFlag());
  // The flag and the announcements are set to the opposite of what a new login needs, so the
  // checks after the press can only pass through the reset.
  UserManager::shareManager()->setTaday_login(false);
  OptionMenu* o = open();
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagRelogin)));
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);
  EXPECT_EQ(java.host->calls, std::vector<std::string>{"Login 2"});
  EXPECT_EQ(UserManager::shareManager()->getUid(), -1);
  EXPECT_TRUE(UserManager::shareManager()->getTaday_login());
  EXPECT_TRUE(gdm()->getAnnouncementFlag());
  app->advance(1);
  EXPECT_EQ(app->find({TAG_OPTION}), nullptr);
}

TEST_F(Options, LoggingInAgainFromARoundEndsTheRoundFirst) {
  player(0);
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  GameDirector* round = GameDirector::sharedManager();
  ASSERT_TRUE(app->advanceUntil([&] { return round->getGameState() == ROUND_PLAYING; }, 5));
  // The director hangs in the scene while the round runs, so losing its parent is the sign that
  // the round has ended.
  ASSERT_NE(round->getParent(), nullptr);
  OptionMenu* o = open();
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagRelogin)));
  EXPECT_EQ(round->getParent(), nullptr);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);
  EXPECT_EQ(java.host->calls, std::vector<std::string>{"Login 2"});
  // Runs well into the loading scene, to show that the round does not come back.
  app->advance(2);
  EXPECT_EQ(round->getParent(), nullptr);
}

class Help : public Options {
 protected:
  QandA* openHelp() {
    SceneManager::sharedManager()->showQDA();
    app->advance(0.3);
    return help();
  }
};

TEST_F(Help, TenEntriesWithTheFirstQuestionAtTheTop) {
  player(0, 1);
  QandA* h = openHelp();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getPosition().y, 0);
  eng::TableView* table = h->getList()->getTable();
  ASSERT_EQ(table->numberOfCells(), 10);
  // Reads the question of one cell, or "-" when the table holds no such cell at the moment or it
  // has no question label.
  auto question = [&](int cell) {
    eng::TableViewCell* c = table->cellAtIndex(cell);
    auto* q = c ? c->getChildByTag<eng::Label>(QandATableView::kTagQuestion) : nullptr;
    return q ? q->getString() : "-";
  };
  // Opened on the top: question 1 in the top row of the view.
  const eng::Rect view(table->convertToWorldSpace({0, 0}), table->getViewSize());
  // Cells count from the bottom, so question n is in cell 10 - n: question 1 in cell 9, question
  // 10 in cell 0.
  eng::TableViewCell* top = table->cellAtIndex(9);
  ASSERT_NE(top, nullptr);
  // The cell's origin is its lower edge; adding its height of 320 must reach the top edge of the
  // view, within one unit.
  EXPECT_NEAR(top->convertToWorldSpace({0, 0}).y + 320, view.maxY(), 1);
  EXPECT_EQ(question(9), U8(u8" 1.怎样得高分呢？"));
  // Offset zero brings the bottom of the list into view, and the frame after it lets the table
  // bring in cell 0.
  table->setContentOffset({0, 0});
  app->frame();
  EXPECT_EQ(question(0), U8(u8"10.喵宠有什么用呢？"));
  struct Height {
    int cell;
    float height;
  } heights[] = {{9, 320}, {8, 240}, {7, 160}, {2, 160}, {0, 320}};
  for (const Height& c : heights) EXPECT_EQ(table->cellRect(c.cell).size.height, c.height) << c.cell;
}

// The count is the third number of prop 21's entry: "21*1*0" gives one signal, "21*1*1" none. The
// 12 covers a count of two digits.
TEST_F(Help, ClosingSignalsTheTutorialOnlyWhileNoPropWasEverUsed) {
  struct Case {
    int used;
    size_t signals;
  } cases[] = {{0, 1}, {1, 0}, {12, 0}};
  for (const Case& c : cases) {
    player(0, c.used);
    ASSERT_NE(openHelp(), nullptr);
    eng::NotificationCenter::getInstance()->clearPostLog();
    ASSERT_TRUE(app->tap(app->find({TAG_QDA, QandA::kTagMenu, QandA::kTagClose})));
    EXPECT_EQ(help(), nullptr);
    EXPECT_EQ(posts(Notify::kGuidBackOption), c.signals) << c.used;
  }
}

TEST_F(Help, NothingUnderHelpTakesATouch) {
  player(0, 1);
  ASSERT_NE(openHelp(), nullptr);
  eng::NotificationCenter::getInstance()->clearPostLog();
  // The main board's map and options buttons lie under it, clear of its own button.
  for (int tag : {MainBeginBoard::kTagMap, MainBeginBoard::kTagOption})
    ASSERT_TRUE(app->tap(app->find({1, MainMenuScene::kTagMainBoard, MainBeginBoard::kTagSideMenu, tag})));
  // Both taps reach the screen, yet neither button may act: no post that shields the main layer,
  // no options window, and help still open.
  EXPECT_EQ(countPosts(*app, Notify::kMainLayerShielded, 0), 0u);
  EXPECT_EQ(options(), nullptr);
  ASSERT_NE(help(), nullptr);
}

// The same player logged in on the reference server, logging in again from the options.
class OptionsLoopback : public readytest::Loopback {
 protected:
  void SetUp() override {
    host = std::make_shared<ScriptedJavaHost>();
    host->answerLogin = true;
    // The scripted host gives this answer when the game asks for a login; the uid check at the end
    // holds only if the server takes it for the player who was already logged in.
    host->loginAnswer = "ch-1$116.40$39.90$x$ready-player$1$3";
    JavaBridge::setHost(host);
    ASSERT_NO_FATAL_FAILURE(start());
  }
  void TearDown() override {
    // The base class shuts down first, while the host is still installed; only then is it taken
    // away.
    readytest::Loopback::TearDown();
    JavaBridge::setHost(nullptr);
  }
  std::shared_ptr<ScriptedJavaHost> host;
};

TEST_F(OptionsLoopback, LoggingInAgainBringsTheSamePlayerBackToTheMainMenu) {
  const int uid = readytest::user()->getUid();
  // A real uid is needed first, because -1 is the value that marks a player as logged out further
  // down.
  ASSERT_GT(uid, 0);
  // A player with a name goes straight from the login to the main menu.
  HttpManager::getInstance()->HttpSendData(HTTP_EDITNAME,
                                           HttpManager::formatQuery("uid=%d&uname=%s&img=%d", {uid, "Mika", 3}));
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::user()->getUserInfo().nickName == "Mika"; }, 10));
  // Named outside the loading scene, whose step that is: its waiting indicator is left here.
  SceneManager::sharedManager()->removeWaitingProgress();
  SceneManager::sharedManager()->showOption();
  app->advance(0.5);
  auto* o = dynamic_cast<OptionMenu*>(app->find({TAG_OPTION}));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(app->tap(o->getButton(OptionMenu::kTagRelogin)));
  EXPECT_EQ(readytest::user()->getUid(), -1);
  ASSERT_TRUE(waitFor(
      *app,
      [&] {
        // Both conditions are needed: the uid alone could return while the loading scene is still
        // up.
        return SceneManager::sharedManager()->getCurrentScene() == SCENE_MAINMENU && readytest::user()->getUid() != -1;
      },
      15));
  EXPECT_EQ(readytest::user()->getUid(), uid);
  EXPECT_EQ(readytest::user()->getUserInfo().nickName, "Mika");
  EXPECT_EQ(host->count("Login"), 1u);
  // One request from the first login and one from logging in again, while the Java host was asked
  // only once.
  EXPECT_EQ(transport->urlsTo("/logic/login.php").size(), 2u);
}
