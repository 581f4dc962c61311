// The tutorial as a new player meets it: who sees it and from where, the chain of steps played by
// taps over the real main board, ready board, options and help, the touches it keeps away, the
// back key and a lost connection on the way, and the whole walk against the reference server
// ending in the first round.
#include <gtest/gtest.h>

#include <thread>

#include "Base/GameUtils.h"
#include "Base/VisibleRect.h"
#include "ReadyBoardTestSupport.h"
#include "RequestTestSupport.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/freshmanGuide.h"
#include "social/DailyNodeTK.h"
#include "social/OptionMenu.h"
#include "social/QandA.h"

using namespace readytest;

namespace {

freshmanGuide* guideIn(AppHarness& app) { return dynamic_cast<freshmanGuide*>(app.find({TAG_FRESHMANGUIDE})); }

eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }

// A profile whose props 21 .. 28 were used `used` times in all; three free of each of the first
// three props, so the tutorial's choices cost nothing.
void newcomer(int used = 0) {
  std::string props;
  for (int type = 21; type <= 28; ++type) {
    if (type > 21) props += '$';
    props += std::to_string(type) + "*" + (type <= 23 ? "3" : "0") + "*" + (type == 21 ? std::to_string(used) : "0");
  }
  user()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {7, "2000"}, {9, "5"}, {14, "1234"}, {23, props}}));
}

// Taps what the current step offers: the picture, the button, or the cell the finger is on.
void tapStep(AppHarness& app) {
  freshmanGuide* g = guideIn(app);
  ASSERT_NE(g, nullptr);
  const int step = g->getCurrentFram();
  if (step == 1 || step == 2) {
    ASSERT_TRUE(app.tap(g->getChildByTag(freshmanGuide::kTagPicture))) << "step " << step;
  } else if (step >= 5 && step <= 7) {
    app.tapPoint(centre(freshmanGuide::cellRect(step - 5)));
  } else {
    ASSERT_NE(g->getButton(), nullptr) << "step " << step << " row " << g->getRow();
    ASSERT_TRUE(app.tap(g->getButton())) << "step " << step << " row " << g->getRow();
  }
  app.advance(0.6);
}

void closeHelp(AppHarness& app) {
  auto* help = dynamic_cast<QandA*>(app.find({TAG_QDA}));
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(app.tap(help->getChildByTag(QandA::kTagMenu)->getChildByTag(QandA::kTagClose)));
  app.frame();
}

// Where the tutorial stands: the step, the button row, and whether it waits for help.
struct Stop {
  int step, row;
  bool waiting;
};
Stop stopOf(AppHarness& app) {
  freshmanGuide* g = guideIn(app);
  return g ? Stop{g->getCurrentFram(), g->getRow(), g->isWaitingForHelp()} : Stop{-1, -1, false};
}

// Plays the chain until it stands at `step`/`row` (row -1: any), closing help when it is waited for.
void playUntil(AppHarness& app, int step, int row = -1) {
  for (int guard = 0; guard < 20; ++guard) {
    const Stop s = stopOf(app);
    ASSERT_NE(s.step, -1) << "the tutorial went away";
    if (Frame* f = frameIn(app)) {
      // What a step's press opened (the upgrade's answer) is read and closed first.
      ASSERT_TRUE(app.tap(f->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kOkTag)));
      app.frame();
      continue;
    }
    if (s.step == step && (row == -1 || s.row == row) && !s.waiting) return;
    if (s.waiting) {
      ASSERT_NO_FATAL_FAILURE(closeHelp(app));
    } else {
      ASSERT_NO_FATAL_FAILURE(tapStep(app));
    }
  }
  FAIL() << "never reached step " << step;
}

class Tutorial : public ::testing::Test {
 protected:
  void SetUp() override {
    gotoMainMenu(app);
    user()->setSignInPending(false);
    script = installScript([](const std::string&) { return ScriptedTransport::Answer{false, 0, {}}; });
    catalogue();
    newcomer();
    user()->setIsFreshMan(true);
    // The weekly login reward is collected already: the main menu's own check, a second in,
    // finds a new player and opens the tutorial.
    gdm()->setTaskInfo("1%2$1$1");
    // At the top grade the upgrade answers with its frame at once, with no request.
    user()->freshBulletData("10$100$9000$10");
    app.advance(1.0);
  }
  freshmanGuide* open() {
    if (freshmanGuide* g = guideIn(app)) return g;
    SceneManager::sharedManager()->showEveryWeekRewardBox();
    app.frame();
    return guideIn(app);
  }

  AppHarness app;
  ScriptedTransport* script = nullptr;
};

}  // namespace

TEST_F(Tutorial, OnlyAPlayerWhoHasUsedNoPropAndNotEndedItSeesItFromEitherPlace) {
  // The main menu's own check a second in has found the new player.
  ASSERT_NE(guideIn(app), nullptr);
  struct Case {
    const char* name;
    int used;
    bool fresh;
    bool shown;
  };
  const Case cases[] = {
      {"new player", 0, true, true},
      {"has used a prop", 1, true, false},
      {"ended the tutorial before", 0, false, false},
  };
  for (const Case& c : cases) {
    for (bool fromFrame : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromFrame ? ", the login reward's OK" : ", the weekly check"));
      app.scene()->removeChildByTag(TAG_FRESHMANGUIDE);
      newcomer(c.used);
      user()->setIsFreshMan(c.fresh);
      if (fromFrame) {
        SceneManager::sharedManager()->showTk(FRAME_MINT, REWARD_LOGIN, 200);
        app.frame();
        ASSERT_NE(frameIn(app), nullptr);
        ASSERT_TRUE(app.tap(frameIn(app)->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kOkTag)));
        app.frame();
      } else {
        SceneManager::sharedManager()->showEveryWeekRewardBox();
        app.frame();
      }
      freshmanGuide* g = guideIn(app);
      ASSERT_EQ(g != nullptr, c.shown);
      if (!g) continue;
      EXPECT_EQ(g->getZOrder(), 5);
      EXPECT_EQ(g->getCurrentFram(), 1);
      ASSERT_NE(g->getChildByTag(freshmanGuide::kTagPicture), nullptr);
    }
  }
  // A second call replaces the tutorial shown: one of them, from its beginning.
  newcomer();
  user()->setIsFreshMan(true);
  freshmanGuide* first = open();
  ASSERT_NE(first, nullptr);
  ASSERT_NO_FATAL_FAILURE(tapStep(app));
  ASSERT_EQ(first->getCurrentFram(), 2);
  SceneManager::sharedManager()->showEveryWeekRewardBox();
  app.frame();
  freshmanGuide* second = guideIn(app);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getCurrentFram(), 1);
  size_t guides = 0;
  for (const auto& child : app.scene()->getChildren()) guides += child->getTag() == TAG_FRESHMANGUIDE;
  EXPECT_EQ(guides, 1u);
}

TEST_F(Tutorial, EachStepShowsItsSentenceAndButtonOverTheRealOneAndMakesTheScreenAct) {
  ASSERT_NE(open(), nullptr);
  auto mainStart = +[](AppHarness& a) {
    auto* b = dynamic_cast<MainBeginBoard*>(a.find({1, MainMenuScene::kTagMainBoard}));
    return b ? b->getButton(MainBeginBoard::kTagStart) : nullptr;
  };
  auto readyButton = [](int tag) {
    return [tag](AppHarness& a) -> STBButton* {
      ReadyBoard* b = boardIn(a);
      return b ? b->getButton(tag) : nullptr;
    };
  };
  auto optionButton = [](int tag) {
    return [tag](AppHarness& a) -> STBButton* {
      eng::Node* o = a.find({TAG_OPTION, OptionMenu::kTagFrame, OptionMenu::kTagMenu});
      return o ? dynamic_cast<STBButton*>(o->getChildByTag(tag)) : nullptr;
    };
  };
  static std::function<STBButton*(AppHarness&)> reals[6];
  reals[0] = mainStart;
  reals[1] = readyButton(ReadyBoard::kTagOption);
  reals[2] = optionButton(OptionMenu::kTagHelp);
  reals[3] = optionButton(OptionMenu::kTagClose);
  reals[4] = readyButton(ReadyBoard::kTagUpBullet);
  reals[5] = readyButton(ReadyBoard::kTagStart);
  struct Expect {
    int step, row;
    const char* text;
    int button;
    const char* posted;
  };
  const Expect rows[] = {
      {4, 0, "先去选择道具再开始游戏吧", freshmanGuide::kTagGotoRead, Notify::kGuidGotoRead},
      {4, 1, "在开始游戏前先了解一下游戏吧", freshmanGuide::kTagGotoOption, Notify::kGuidGotoOption},
      {4, 2, "帮助信息里有很多小秘密哦", freshmanGuide::kTagGotoQDA, Notify::kGuidGotoQDA},
      {4, 3, "了解游戏后,去开始游戏", freshmanGuide::kTagBackMain, Notify::kGuidBackMainScene},
      {8, -1, "升级子弹能增加子弹伤害，才能打倒更多的怪物哦", freshmanGuide::kTagUpBullet, Notify::kGuidUpBullet},
      {9, -1, "开始游戏，试试道具威力吧", freshmanGuide::kTagStart, Notify::kGuidGameStart},
  };
  int i = 0;
  for (const Expect& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_NO_FATAL_FAILURE(playUntil(app, r.step, r.row));
    freshmanGuide* g = guideIn(app);
    EXPECT_EQ(g->getText(), a2u(r.text));
    STBButton* mine = g->getButton();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getTag(), r.button);
    ASSERT_NE(g->getChildByTag(freshmanGuide::kTagFinger), nullptr);
    // The screen under it has settled: the tutorial's button covers the real one.
    STBButton* real = reals[i++](app);
    ASSERT_NE(real, nullptr);
    const eng::Vec2 at = real->getParent()->convertToWorldSpace(real->getPosition());
    EXPECT_NEAR(mine->getPositionX(), at.x, 0.5f);
    EXPECT_NEAR(mine->getPositionY(), at.y, 0.5f);
    const size_t before = postCount(app, r.posted);
    ASSERT_NO_FATAL_FAILURE(tapStep(app));
    EXPECT_EQ(postCount(app, r.posted), before + 1);
    if (r.button == freshmanGuide::kTagGotoQDA) {
      // Help is open over it; the chain goes on when help closes.
      EXPECT_TRUE(guideIn(app)->isWaitingForHelp());
      EXPECT_EQ(guideIn(app)->getButton(), nullptr);
      EXPECT_NE(app.find({TAG_QDA}), nullptr);
    }
    if (r.button == freshmanGuide::kTagUpBullet) {
      // The board's own answer stands over the tutorial and takes the touches until it closes.
      ASSERT_NE(frameIn(app), nullptr);
      EXPECT_EQ(frameIn(app)->getFrameType(), FRAME_BULLETBEST);
      ASSERT_TRUE(app.tap(guideIn(app)->getButton()));
      EXPECT_EQ(stopOf(app).step, 9);
      EXPECT_EQ(postCount(app, Notify::kGuidGameStart), 0u);
    }
    if (r.button == freshmanGuide::kTagBackMain) {
      EXPECT_EQ(app.find({TAG_OPTION}), nullptr);
      EXPECT_EQ(guideIn(app)->getText(), a2u("先别急！选择三个道具吧"));
    }
  }
  // The last press ends it for good, before the round is asked for.
  EXPECT_EQ(guideIn(app), nullptr);
  EXPECT_FALSE(user()->getIsFreshMan());
  EXPECT_EQ(boardIn(app)->getStartState(), ReadyBoard::START_SPENDING);
}

TEST_F(Tutorial, TouchesOutOfTurnAndOnTheBoardUnderneathDoNothing) {
  ASSERT_NE(open(), nullptr);
  // Outside the help picture.
  const eng::Rect vis = VisibleRect::getVisibleRect();
  app.tapPoint({vis.origin.x + 5, vis.origin.y + 5});
  EXPECT_EQ(stopOf(app).step, 1);
  ASSERT_NO_FATAL_FAILURE(playUntil(app, 5));
  ReadyBoard* board = boardIn(app);
  ASSERT_NE(board, nullptr);
  struct Tap {
    const char* name;
    eng::Vec2 at;
  };
  const Tap wrong[] = {
      {"cell 1", centre(freshmanGuide::cellRect(1))},
      {"cell 2", centre(freshmanGuide::cellRect(2))},
      {"the board's Back", board->getButton(ReadyBoard::kTagBack)->getPosition()},
      {"the board's Start", board->getButton(ReadyBoard::kTagStart)->getPosition()},
      {"the board's upgrade", board->getButton(ReadyBoard::kTagUpBullet)->getPosition()},
  };
  for (const Tap& t : wrong) {
    SCOPED_TRACE(t.name);
    app.tapPoint(t.at);
    app.advance(0.3);
    EXPECT_EQ(stopOf(app).step, 5);
    EXPECT_EQ(postCount(app, Notify::kGuidSelectPro), 0u);
    EXPECT_EQ(boardIn(app), board);
    EXPECT_EQ(board->getStartState(), ReadyBoard::START_IDLE);
    EXPECT_EQ(frameIn(app), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(board->getPropList()->isSelected(i));
  }
  // In turn, each cell is touched on the board under its own rules: a free one of each is spent.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(stopOf(app).step, 5 + i);
    app.tapPoint(centre(freshmanGuide::cellRect(i)));
    app.frame();
    EXPECT_EQ(countPosts(app, Notify::kGuidSelectPro, i), 1u);
    EXPECT_TRUE(board->getPropList()->isSelected(i));
    EXPECT_EQ(board->getPropList()->getFreeCount(i), 2);
    // The copy over the board's cell is drawn chosen, with the count the board shows.
    eng::Node* copy = guideIn(app)->getCell(i);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(digitsOf(copy, DialogBase::kTagFreeCount), "2");
    eng::TableViewCell* real = board->getPropList()->getTable()->cellAtIndex(i);
    ASSERT_NE(real, nullptr);
    const eng::Rect box = real->worldBoundingBox();
    EXPECT_NEAR(box.origin.y, freshmanGuide::cellRect(i).origin.y, 0.5f);
    EXPECT_NEAR(box.origin.x, freshmanGuide::cellRect(i).origin.x, 0.5f);
  }
  EXPECT_EQ(stopOf(app).step, 8);
  EXPECT_EQ(user()->getTotalMints(), 2000);
}

TEST_F(Tutorial, TheBackKeyLeavesEveryStepWhereItCanGoOn) {
  struct Case {
    int step, row;
  };
  const Case cases[] = {{1, -1}, {2, -1}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, -1}, {7, -1}, {8, -1}, {9, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + " row " + std::to_string(c.row));
    app.scene()->removeChildByTag(TAG_FRESHMANGUIDE);
    ASSERT_NE(open(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playUntil(app, c.step, c.row));
    app.backKey();
    app.advance(0.3);
    const Stop s = stopOf(app);
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.row, c.row);
    // And the next press still leads on.
    ASSERT_NO_FATAL_FAILURE(tapStep(app));
    const Stop after = stopOf(app);
    EXPECT_TRUE(after.step != c.step || after.row != c.row || after.waiting || after.step == -1);
    // Back to the main menu for the next case.
    if (ReadyBoard* board = boardIn(app)) board->removeFromParent();
    app.scene()->removeChildByTag(TAG_OPTION);
    app.scene()->removeChildByTag(TAG_QDA);
    app.scene()->removeChildByTag(TAG_FRAME);
    user()->setIsFreshMan(true);
    newcomer();
    app.frame();
  }
}

// ---- against the reference server ----------------------------------------------------------------

namespace {

// The real transport, which can lose the connection and get it back.
class CuttableTransport : public eng::HttpTransport {
 public:
  ~CuttableTransport() override { shutdown(); }
  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      urls_.push_back(request.url);
      if (cut_) {
        workers_.emplace_back([done] {
          eng::HttpResponse r;
          r.error = "connection lost";
          done(std::move(r));
        });
        return;
      }
    }
    curl_.perform(request, std::move(done));
  }
  void shutdown() override {
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    curl_.shutdown();
  }
  double timeLimitSeconds() const override { return curl_.timeLimitSeconds(); }
  void setCut(bool cut) {
    std::lock_guard<std::mutex> lock(mutex_);
    cut_ = cut;
  }
  std::vector<std::string> urlsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto& u : urls_)
      if (u.find(path) != std::string::npos) out.push_back(u);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  bool cut_ = false;
  std::vector<std::string> urls_;
  std::vector<std::thread> workers_;
  eng::CurlHttpTransport curl_;
};

class TutorialLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server));
    app = std::make_unique<AppHarness>();
    transport = installTransport<CuttableTransport>();
    app->advance(4.5);
    HttpManager::getInstance()->HttpSendData(
        HTTP_LOGIN, HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                             {"ch-1", "116.40", "39.90", "x", "3", "1", "guide-player"}));
    ASSERT_TRUE(waitFor(
        *app, [] { return UserManager::shareManager()->getUid() != -1; }, 10));
    rankingsAlreadySeen();
    // The welcome announcements are not what these cases are about: the weekly box comes first.
    while (gdm()->IsHaveAnnouncement()) gdm()->removeAnnouncement();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(0.5);
  }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }
  bool replied() {
    return waitFor(
        *app, [&] { return !app->find({TAG_WAITING}) && frameIn(*app); }, 10);
  }
  void tapFrame(int tag) {
    ASSERT_NE(frameIn(*app), nullptr);
    ASSERT_TRUE(app->tap(frameIn(*app)->getChildByTag(Frame::kMenuTag)->getChildByTag(tag)));
    app->frame();
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  CuttableTransport* transport = nullptr;
};

}  // namespace

TEST_F(TutorialLoopback, ANewPlayerIsWalkedByTapsFromTheLoginRewardToTheFirstRound) {
  // The weekly login box comes first; its reward's OK opens the tutorial.
  ASSERT_TRUE(waitFor(
      *app, [&] { return app->find({TAG_DAILYSIGN}) != nullptr; }, 3));
  auto* box = dynamic_cast<DailyNodeTK*>(app->find({TAG_DAILYSIGN}));
  ASSERT_TRUE(app->tap(box->getChildByTag(DailyNodeTK::kTagFrame)
                           ->getChildByTag(DailyNodeTK::kTagMenu)
                           ->getChildByTag(DailyNodeTK::kTagConfirm)));
  ASSERT_TRUE(replied());
  EXPECT_EQ(guideIn(*app), nullptr);
  ASSERT_NO_FATAL_FAILURE(tapFrame(Frame::kOkTag));
  ASSERT_NE(guideIn(*app), nullptr);
  ASSERT_EQ(user()->getUserUsePropsTotal(), 0);

  ASSERT_NO_FATAL_FAILURE(playUntil(*app, 8));
  ASSERT_EQ(frameIn(*app), nullptr);
  ReadyBoard* board = boardIn(*app);
  ASSERT_NE(board, nullptr);
  // Each of the first three cells was touched once under the board's own rules: a prop still
  // locked for a new player stays unchosen.
  std::vector<int> chosen;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(countPosts(*app, Notify::kGuidSelectPro, i), 1u);
    if (gdm()->isUnLock(21 + i)) chosen.push_back(21 + i);
  }
  ASSERT_FALSE(chosen.empty());
  EXPECT_EQ(board->getPropList()->getSelectPropsVector(), chosen);
  const UserSelf before = user()->getUserInfo();

  // The connection is lost on the upgrade: the failure frame takes the touches, its retry goes
  // through once the connection is back, and the tutorial goes on.
  transport->setCut(true);
  ASSERT_NO_FATAL_FAILURE(tapStep(*app));
  ASSERT_TRUE(replied());
  EXPECT_EQ(stopOf(*app).step, 9);
  EXPECT_EQ(user()->getUserInfo().bulletGrade, before.bulletGrade);
  // The tutorial's start is out of reach while the frame is open.
  ASSERT_NE(guideIn(*app)->getButton(), nullptr);
  app->tap(guideIn(*app)->getButton());
  app->frame();
  EXPECT_NE(guideIn(*app), nullptr);
  EXPECT_EQ(board->getStartState(), ReadyBoard::START_IDLE);
  transport->setCut(false);
  ASSERT_NO_FATAL_FAILURE(tapFrame(Frame::kOkTag));
  ASSERT_TRUE(waitFor(
      *app, [&] { return user()->getUserInfo().bulletGrade == before.bulletGrade + 1; }, 10));
  ASSERT_TRUE(replied());
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_BULLETUP);
  ASSERT_NO_FATAL_FAILURE(tapFrame(Frame::kOkTag));
  EXPECT_EQ(transport->urlsTo("/logic/buyProp.php").size(), 2u);

  // The last press: the round starts with the three props the tutorial chose.
  ASSERT_NO_FATAL_FAILURE(tapStep(*app));
  EXPECT_EQ(guideIn(*app), nullptr);
  EXPECT_FALSE(user()->getIsFreshMan());
  ASSERT_TRUE(waitFor(
      *app, [&] { return SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME; }, 10));
  const auto starts = transport->urlsTo("/logic/startGame.php");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(queryValue(starts[0], "prop"), ReadyBoard::splistPro(chosen));
}

TEST_F(Tutorial, TheChainNeverWaitsForAHelpThatIsNotOnScreen) {
  struct Case {
    const char* name;
    bool optionsGone;  // nobody opens help
    bool helpDropped;  // help goes without saying so
  };
  const Case cases[] = {{"help never opened", true, false}, {"help went without a word", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.scene()->removeChildByTag(TAG_FRESHMANGUIDE);
    ASSERT_NE(open(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playUntil(app, 4, 2));
    if (c.optionsGone) app.scene()->removeChildByTag(TAG_OPTION);
    ASSERT_TRUE(app.tap(guideIn(app)->getButton()));
    app.frame();
    ASSERT_TRUE(guideIn(app)->isWaitingForHelp());
    if (c.helpDropped) {
      ASSERT_NE(app.find({TAG_QDA}), nullptr);
      // While help is up, the chain waits for it however long it takes.
      app.advance(3);
      EXPECT_TRUE(guideIn(app)->isWaitingForHelp());
      app.scene()->removeChildByTag(TAG_QDA);
    }
    app.advance(1.5);
    EXPECT_FALSE(guideIn(app)->isWaitingForHelp());
    EXPECT_EQ(stopOf(app).row, 3);
    ASSERT_NE(guideIn(app)->getButton(), nullptr);
    EXPECT_EQ(guideIn(app)->getButton()->getTag(), freshmanGuide::kTagBackMain);
    if (ReadyBoard* board = boardIn(app)) board->removeFromParent();
    app.scene()->removeChildByTag(TAG_OPTION);
    app.frame();
  }
}
