// The settlement after a round, driven as a player meets it: the round's result goes to a server,
// the settlement opens on the reply, rolls the score up frame by frame, stamps a new best, and the
// player taps its buttons and the message frames it opens. A scripted server says what a case
// needs (level-up, first kills, balances); the score raise and the share reward go to the
// reference server on a loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "FrameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "SettleTestSupport.h"
#include "eng/HttpClient.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "net/JavaBridge.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"
#include "social/AchieveShareBox.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

std::string shown(AccountUI* s, int tag) {
  auto* label = dynamic_cast<eng::LabelAtlas*>(s->getChildByTag(AccountUI::kTagPanel)->getChildByTag(tag));
  return label ? label->getString() : "<none>";
}

eng::Node* button(AccountUI* s, int tag) {
  eng::Node* menu = s->getChildByTag(AccountUI::kTagButtonMenu);
  return menu ? menu->getChildByTag(tag) : nullptr;
}

eng::Node* raiseButton(AccountUI* s) {
  eng::Node* offer = s->getChildByTag(AccountUI::kTagPanel)->getChildByTag(AccountUI::kTagOfferMenu);
  eng::Node* menu = offer ? offer->getChildByTag(AccountUI::kTagRaise) : nullptr;
  return menu ? menu->getChildByTag(AccountUI::kTagRaise) : nullptr;
}

Frame* frame(AppHarness& app) { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }

size_t plays(AppHarness& app, int effect) {
  const auto names = app.audio("playEffect");
  return static_cast<size_t>(std::count(names.begin(), names.end(), MusicManager::effectFile(effect)));
}

size_t requestsTo(ScriptedTransport* t, const std::string& path) {
  size_t n = 0;
  for (const auto& u : t->urls()) n += u.find(path) != std::string::npos;
  return n;
}

class Settlement : public ::testing::Test {
 protected:
  void boot(const ScriptedAccount& account) {
    app = std::make_unique<AppHarness>();
    net = installScript(scriptFor(account));
    ASSERT_TRUE(loginAndEnterRound(*app, false));
  }
  AccountUI* end(int finalScore) {
    AccountUI* s = endRoundWith(*app, finalScore);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // Frames until the roll-up has finished; the rolling label's value at every frame on the way.
  std::vector<std::string> rollToTheEnd(AccountUI* s) {
    std::vector<std::string> seen;
    for (int i = 0; i < 2000 && !s->getIsFinished(); ++i) {
      app->frame();
      seen.push_back(shown(s, AccountUI::kTagRollingScore));
    }
    return seen;
  }

  std::unique_ptr<AppHarness> app;
  ScriptedTransport* net = nullptr;
};

TEST_F(Settlement, TheRollUpClimbsByItsStepsAndFinishesOnTheExactScore) {
  struct Case {
    int finalScore;
    size_t steps;
    int step;
    std::string last;
  };
  for (const Case& c : {Case{0, 1, 0, "0"}, Case{1500, 150, 10, "1,500"}, Case{123456, 101, 1234, "123,456"}}) {
    SCOPED_TRACE(c.finalScore);
    ScriptedAccount account;
    account.bestScore = 200000;  // no new best: the best-score label keeps its value
    boot(account);
    AccountUI* s = end(c.finalScore);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAllScore(), c.finalScore);
    EXPECT_EQ(shown(s, AccountUI::kTagRollingScore), "0");
    EXPECT_EQ(shown(s, AccountUI::kTagBestScore), "200,000");
    EXPECT_TRUE(s->getIsRolling());
    EXPECT_EQ(plays(*app, 49), 1u);
    // The stage strip stands in the middle of the panel.
    eng::Node* strip = s->getChildByTag(AccountUI::kTagPanel)->getChildByTag(AccountUI::kTagStageStrip);
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->getPositionX(), 0.5f * 667);
    EXPECT_FLOAT_EQ(strip->getPositionY(), 0.495f * 975);

    const std::vector<std::string> seen = rollToTheEnd(s);
    ASSERT_TRUE(s->getIsFinished());
    EXPECT_EQ(seen.size(), c.steps);
    EXPECT_EQ(seen.back(), c.last);
    // Every step before the last adds exactly the step.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
      std::string digits = seen[i];
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      EXPECT_EQ(std::stoi(digits), c.step * static_cast<int>(i + 1)) << seen[i];
    }
    // The rolling sound: at once, then once a second while the numbers turn.
    EXPECT_EQ(plays(*app, 22), 1 + (c.steps - 1) / 60);
    EXPECT_FALSE(s->isScheduled("shuzigundongMusic"));
    EXPECT_EQ(shown(s, AccountUI::kTagBestScore), "200,000");
    EXPECT_EQ(s->getChildByTag(AccountUI::kTagPanel)->getChildByTag(AccountUI::kTagBestStamp), nullptr);
    // Share and OK once it has finished; no first kills, so no frame.
    EXPECT_NE(button(s, AccountUI::kTagShare), nullptr);
    EXPECT_NE(button(s, AccountUI::kTagOk), nullptr);
    EXPECT_EQ(frame(*app), nullptr);
    app.reset();
  }
}

TEST_F(Settlement, TheBestScoreRisesWithTheRollUpAndANewBestIsStamped) {
  ScriptedAccount account;
  account.bestScore = 1000;
  boot(account);
  AccountUI* s = end(1500);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(shown(s, AccountUI::kTagBestScore), "1,000");
  std::vector<std::string> best;
  while (!s->getIsFinished()) {
    app->frame();
    best.push_back(shown(s, AccountUI::kTagBestScore));
    if (best.size() > 1000) break;
  }
  // Steps 1 to 100 stay below the best; from step 101 (1,010) the best follows the number.
  ASSERT_EQ(best.size(), 150u);
  EXPECT_EQ(best[99], "1,000");
  EXPECT_EQ(best[100], "1,010");
  EXPECT_EQ(best[120], "1,210");
  EXPECT_EQ(best.back(), "1,500");

  // The stamp lands big-to-small beside the score, then its sounds and shine follow.
  eng::Node* panel = s->getChildByTag(AccountUI::kTagPanel);
  eng::Node* stamp = panel->getChildByTag(AccountUI::kTagBestStamp);
  ASSERT_NE(stamp, nullptr);
  EXPECT_GT(stamp->getScale(), 3.0f);
  // The monster's arrival plays the same sound: count from here.
  const size_t stamped = plays(*app, 41);
  app->advance(0.32);
  EXPECT_FLOAT_EQ(stamp->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(stamp->getPositionX(), 590);
  EXPECT_FLOAT_EQ(stamp->getPositionY(), 576);
  EXPECT_EQ(plays(*app, 41), stamped + 1);
  EXPECT_EQ(plays(*app, 19), 0u);
  app->advance(0.1);
  EXPECT_NE(panel->getChildByTag(AccountUI::kTagStampEffect), nullptr);
  app->advance(0.1);
  EXPECT_EQ(plays(*app, 19), 1u);
}

TEST_F(Settlement, ALevelUpShowsItsFrameFirstAndItsOkBuildsTheContents) {
  ScriptedAccount account;
  account.levelUp = "1%3%2";
  boot(account);
  AccountUI* s = end(1500);
  ASSERT_NE(s, nullptr);
  Frame* f = frame(*app);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isLevelUpFrame());
  EXPECT_FALSE(s->getContentsShown());
  EXPECT_EQ(s->getChildByTag(AccountUI::kTagPanel)->getChildByTag(AccountUI::kTagRollingScore), nullptr);
  app->advance(1);
  EXPECT_EQ(plays(*app, 22), 0u);

  ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  EXPECT_EQ(frame(*app), nullptr);
  EXPECT_TRUE(s->getContentsShown());
  EXPECT_EQ(plays(*app, 49), 1u);
  EXPECT_TRUE(s->getIsRolling());
  rollToTheEnd(s);
  EXPECT_EQ(shown(s, AccountUI::kTagRollingScore), "1,500");
}

TEST_F(Settlement, FirstKillFramesComeOneByOneAndTheTasksAreReportedAfterTheLast) {
  ScriptedAccount account;
  account.newLevel = "3%5*7*10%0";
  // A round-score task (type 10, 50000) finished by this round, waiting to be claimed.
  account.taskList = "1%31$10$0";
  boot(account);
  AccountUI* s = end(123456);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(frame(*app), nullptr);  // not before the roll-up has finished
  rollToTheEnd(s);
  const int boss = gdm()->getZuanShiByIndex(5), other = gdm()->getZuanShiByIndex(6);
  ASSERT_NE(boss, other);
  for (auto [stage, amount] : {std::pair{5, boss}, std::pair{7, other}, std::pair{10, boss}}) {
    SCOPED_TRACE(stage);
    Frame* f = frame(*app);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getFrameType(), FRAME_FIRSTKILL);
    EXPECT_EQ(f->getRewardType(), REWARD_MONSTER);
    // The frame shows the stage's monster and the diamonds it pays.
    std::string monster, paid;
    for (const auto& c : f->getChildByTag(Frame::kContentTag)->getChildren()) {
      if (auto* label = dynamic_cast<eng::Label*>(c.get())) paid = label->getString();
      if (auto* sprite = dynamic_cast<eng::Sprite*>(c.get()); sprite && monster.empty())
        monster = sprite->getPictureName();
    }
    EXPECT_EQ(monster, "z_monster" + std::to_string(stage) + ".png");
    EXPECT_EQ(paid, "+" + std::to_string(amount));
    EXPECT_EQ(requestsTo(net, "/logic/getReward.php"), 0u);
    ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  }
  EXPECT_EQ(s->getFirstKillShown(), 3);
  ASSERT_TRUE(waitFor(
      *app, [&] { return requestsTo(net, "/logic/getReward.php") == 1; }, 5));
  const std::string claim = net->urls().back();
  EXPECT_NE(claim.find("type=2&messageId=31"), std::string::npos) << claim;
}

TEST_F(Settlement, WithoutDiamondsForTheRaiseTheShortageFrameOpensAndNothingIsSent) {
  ScriptedAccount account;
  account.crystals = 0;
  boot(account);
  AccountUI* s = end(999);
  ASSERT_NE(s, nullptr);
  rollToTheEnd(s);
  const size_t before = net->urls().size();
  ASSERT_TRUE(app->tap(raiseButton(s)));
  Frame* f = frame(*app);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getFrameType(), FRAME_NOCRYTAL);
  app->advance(0.5);
  EXPECT_EQ(net->urls().size(), before);
  EXPECT_EQ(s->getAllScore(), 999);
  EXPECT_EQ(shown(s, AccountUI::kTagRollingScore), "999");
}

TEST_F(Settlement, TheButtonsWaitForTheRollUpAndOkLeadsBackToTheMainMenu) {
  boot(ScriptedAccount{});
  AccountUI* s = end(1500);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(button(s, AccountUI::kTagOk), nullptr);
  EXPECT_EQ(button(s, AccountUI::kTagShare), nullptr);
  // The round screen has given the box its touches, but nothing reacts while the numbers roll.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  ASSERT_TRUE(app->tap(raiseButton(s)));
  ASSERT_TRUE(app->tap(s->getChildByTag(AccountUI::kTagUpMenu)->getChildByTag(AccountUI::kTagOption)));
  EXPECT_EQ(frame(*app), nullptr);
  EXPECT_EQ(requestsTo(net, "/logic/scoreMultiplier.php"), 0u);
  EXPECT_EQ(plays(*app, 32), 0u);
  rollToTheEnd(s);
  // The mail badge follows the mail box.
  eng::Node* mail = s->getChildByTag(AccountUI::kTagUpMenu)->getChildByTag(AccountUI::kTagEmail);
  EXPECT_FALSE(mail->getChildByTag(AccountUI::kTagEmailBadge)->isVisible());
  profile()->setEmailNums("3");
  eng::NotificationCenter::getInstance()->postNotification(Notify::kEmailNewRead);
  EXPECT_TRUE(mail->getChildByTag(AccountUI::kTagEmailBadge)->isVisible());
  // Never shared: the Share button carries the reward badge.
  EXPECT_NE(button(s, AccountUI::kTagShare)->getChildByTag(AccountUI::kTagShareBadge), nullptr);
  ASSERT_TRUE(app->tap(button(s, AccountUI::kTagOk)));
  EXPECT_EQ(plays(*app, 32), 1u);
  ASSERT_TRUE(app->advanceUntil([] { return SceneManager::sharedManager()->getCurrentScene() == SCENE_MAINMENU; }, 2));
}

// --- against the reference server ------------------------------------------------------------

class SettlementLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server));
    app = std::make_unique<AppHarness>();
    transport = installTransport<RecordingTransport>();
    ASSERT_TRUE(loginAndEnterRound(*app, true));
  }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }
  void roll(AccountUI* s) {
    ASSERT_TRUE(app->advanceUntil([s] { return s->getIsFinished(); }, 10));
    // A first round reaches no new stage; a level-up would have shown its frame first.
    if (frame(*app)) {
      ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
    }
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  RecordingTransport* transport = nullptr;
  JavaHostScope java;
};

TEST_F(SettlementLoopback, TheScoreRaiseSendsTheRaisedScoreAndRollsUpToIt) {
  AccountUI* s = endRoundWith(*app, 999);
  ASSERT_NE(s, nullptr);
  roll(s);
  eng::Node* offer = s->getChildByTag(AccountUI::kTagPanel)->getChildByTag(AccountUI::kTagOfferMenu);
  auto* offered = dynamic_cast<eng::Label*>(offer->getChildByTag(AccountUI::kTagOfferScore));
  ASSERT_NE(offered, nullptr);
  EXPECT_EQ(offered->getString(), "1,098");
  const int price = gdm()->getZuanShiByIndex(2);
  const int diamonds = profile()->getTotalCrytal();
  ASSERT_GE(diamonds, price);

  ASSERT_TRUE(app->tap(raiseButton(s)));
  EXPECT_EQ(s->getAllScore(), 1098);
  ASSERT_EQ(transport->urlsTo("/logic/scoreMultiplier.php").size(), 1u);
  EXPECT_NE(transport->urls().back().find("score=1098"), std::string::npos) << transport->urls().back();
  ASSERT_TRUE(waitFor(
      *app, [&] { return !raiseButton(s)->getParent()->isVisible(); }, 10));
  EXPECT_EQ(profile()->getTotalCrytal(), diamonds - price);
  EXPECT_TRUE(s->getIsRolling());
  ASSERT_TRUE(app->advanceUntil([s] { return s->getIsFinished(); }, 5));
  EXPECT_EQ(shown(s, AccountUI::kTagRollingScore), "1,098");
  EXPECT_NE(button(s, AccountUI::kTagOk), nullptr);
}

TEST_F(SettlementLoopback, AShareSucceedingTwiceClaimsTheRewardOnce) {
  AccountUI* s = endRoundWith(*app, 999);
  ASSERT_NE(s, nullptr);
  roll(s);
  ASSERT_FALSE(profile()->getIsShare());
  ASSERT_TRUE(app->tap(button(s, AccountUI::kTagShare)));
  EXPECT_EQ(gdm()->getLingQuFrameType(), FRAME_MINT);
  EXPECT_EQ(gdm()->getLingQuRewardType(), REWARD_SHAREGIFT);
  EXPECT_EQ(gdm()->getLingQuNum(), 500);
  AchieveShareBox* box = nullptr;
  for (const auto& c : app->scene()->getChildren())
    if (auto* b = dynamic_cast<AchieveShareBox*>(c.get())) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getZOrder(), AccountUI::kShareBoxZOrder);
  EXPECT_EQ(box->getChooseId(), 10);
  EXPECT_EQ(box->getChooseValue(), 999);
  app->advance(0.3);
  ASSERT_TRUE(app->tap(box->getChildByTag(AchieveShareBox::kTagBackground)
                           ->getChildByTag(AchieveShareBox::kTagMenu)
                           ->getChildByTag(AchieveShareBox::kTagWeixin)));
  ASSERT_EQ(java.host->calls.size(), 1u);
  EXPECT_EQ(java.host->calls[0], "finalAchieve 999,4,10");

  const int mint = profile()->getTotalMints();
  JavaBridge::shareSuccess1("");
  JavaBridge::shareSuccess1("");
  ASSERT_TRUE(waitFor(
      *app, [this] { return frame(*app) != nullptr; }, 10));
  app->advance(0.5);
  Frame* f = frame(*app);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getFrameType(), FRAME_MINT);
  EXPECT_EQ(f->getRewardType(), REWARD_SHAREGIFT);
  EXPECT_TRUE(profile()->getIsShare());
  EXPECT_EQ(profile()->getTotalMints(), mint + 500);
  ASSERT_EQ(transport->urlsTo("/logic/getReward.php").size(), 1u);
  EXPECT_NE(transport->urls().back().find("type=4"), std::string::npos);
  // The buttons were rebuilt: the badge is gone now that the server says the player has shared.
  EXPECT_EQ(button(s, AccountUI::kTagShare)->getChildByTag(AccountUI::kTagShareBadge), nullptr);
  // A later success (another share) earns nothing more.
  JavaBridge::shareSuccess1("");
  app->advance(0.5);
  EXPECT_EQ(profile()->getTotalMints(), mint + 500);
  EXPECT_EQ(transport->urlsTo("/logic/getReward.php").size(), 1u);
}

}  // namespace
