// The round's boxes on the real game booted headless, driven by taps: the pause box (continue,
// the way back), the last-hit offer with its countdown, its price and its shortage frame, the
// lucky wheel's two spins and what each reports, the director's way from the wheel over the stage
// map to the settlement, and which layer of the round takes touches while a box is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Base/NotificationNames.h"
#include "BoardTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/ProgressTimer.h"
#include "lobby/AccountUI.h"
#include "lobby/GoodsMenu.h"
#include "lobby/ReadyBoard.h"
#include "pets_shops/BaseShop.h"
#include "round/LuckyWheel.h"
#include "round/MonsterHomeUI.h"
#include "round/MonsterMap.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "round/StataBox.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

GameUI* ui() { return GameUI::sharedManager(); }

// The diamond price list: entry 3 the last hit, entry 4 the wheel's second spin.
constexpr int kLastHitPrice = 12;
// This and the last-hit price above have to match the list that SetUp() loads; the tests reckon
// balances and labels such as "x20" from them.
constexpr int kSecondSpinPrice = 20;

// Common ground for the box tests: a known price list, an exact diamond balance, a quick way to
// the last-hit offer, and lookups for buttons, cube letters and sent requests. GoogleTest builds a
// new fixture per test, so members start fresh, but cases looped inside one test share them.
class Boxes : public BoardRound {
 protected:
  void SetUp() override {
    BoardRound::SetUp();
    // Seven entries follow the leading 7. Counted from 0 after it, entry 3 is 12 and entry 4 is
    // 20, the two constants above.
    gdm()->setFrameZuanShiInfo("7%1%2%3%12%20%50%10");
  }

  // Leaves the account with exactly n diamonds, whatever it held before.
  static void setDiamonds(int n) {
    UserManager* u = UserManager::shareManager();
    // The setter is given the difference, not the total: with 5 held and n = 12 it gets 7.
    u->setCrytalNums(n - u->getTotalCrytal());
  }

  // Runs the round's time out; `beforeBox` lays the board out while the time-up banner shows.
  void toLastChance(const std::vector<std::string>& layout = {}) {
    // Cancels whatever time is left, so the clock stands at 0 and then runs on below it. An ASSERT
    // that fails in this helper ends the helper alone; the calling test carries on.
    d()->addCurrentCutTime(-d()->getCurrentCutTime());
    // The layout goes down at -2.5 s, shortly before the box opens, so that the box already finds
    // the wanted cubes on the board.
    ASSERT_TRUE(app.advanceUntil([] { return d()->getCurrentCutTime() <= -2500; }, 4));
    if (!layout.empty()) layOut(layout);
    ASSERT_TRUE(app.advanceUntil([] { return ui()->getPopBox() != nullptr; }, 1));
    ASSERT_EQ(d()->getGameState(), ROUND_LASTCHANCE);
  }

  // Needs an open last-hit box, as after toLastChance(); getPopBox() is dereferenced unchecked.
  eng::Node* popButton(int tag) const { return ui()->getPopBox()->getMenu()->getChildByTag(tag); }
  eng::Node* frameButton(int tag) const { return app.find({TAG_FRAME, Frame::kMenuTag, tag}); }
  // Goes by the letters of grid(), in which a cube on its way out already shows as '.', so a
  // cleared cube drops out of the count at once.
  int countOf(char letter) const {
    int n = 0;
    for (const std::string& row : grid())
      for (char c : row) n += c == letter;
    return n;
  }
  // Returns matching requests in the order they were sent, so index 0 is the first spin's report
  // and index 1 the second's. The list also holds requests from earlier in the same test.
  std::vector<std::string> urlsWith(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& u : transport->urls())
      if (u.find(part) != std::string::npos) out.push_back(u);
    return out;
  }
};

// A board where red is the rarest colour above two cubes (three reds, no special cubes).
const std::vector<std::string> kThreeReds = {"BGPYBGP", "GPYBGPY", "YBGPYBG", "PYBGPYB",
                                             "BGPYBGP", "GPYBGPY", "YBRPYBG", "PRBGRYB"};

}  // namespace

// --- pause box ------------------------------------------------------------------------------

TEST_F(Boxes, PauseHoldsTheClocksAndContinueReturnsToTheStateItCameFrom) {
  // The scene is entered by hand here because the first case has to catch the round while it is
  // still in its ready phase, half a second in.
  d()->setToolVec({});
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  app.frame();
  ASSERT_TRUE(app.advanceUntil([] { return d()->getGameState() == ROUND_READY && d()->getReadyTime() >= 500; }, 3));

  struct Case {
    const char* when;
    int state;
  };
  bool first = true;
  // Both cases run in one round: continuing from the first pause lets the ready phase run out into
  // play, where the second case pauses again. Their order therefore matters.
  for (const Case& c : {Case{"ready", ROUND_READY}, Case{"playing", ROUND_PLAYING}}) {
    SCOPED_TRACE(c.when);
    if (!first) {
      // Well into play: a pause at the very switch (play clock still 0) comes back to Ready.
      ASSERT_TRUE(app.advanceUntil([] { return d()->getPlayTime() >= 500; }, 3));
    }
    first = false;
    ASSERT_EQ(d()->getGameState(), c.state);
    ASSERT_TRUE(app.tap(ui()->getStateBox()->getButtonMenu()->getChildren().front().get()));
    ASSERT_EQ(d()->getGameState(), ROUND_PAUSED);
    PauseBox* box = ui()->getPauseBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ui()->getChildByTag(GameUI::kTagBlackBoard), nullptr);
    EXPECT_NE(ui()->getChildByTag(GameUI::kTagDarkLayer), nullptr);
    // While the box is open the touches change hands: its own menu is on and the button that
    // opened it is off. Continue has to swap them back.
    EXPECT_TRUE(box->getMenu()->isEnabled());
    EXPECT_FALSE(ui()->getStateBox()->getButtonMenu()->isEnabled());

    // All three clocks are noted, since which of them would move depends on the phase; three
    // virtual seconds must leave them as they were.
    const int ready = d()->getReadyTime(), play = d()->getPlayTime(), left = d()->getCurrentCutTime();
    app.advance(3);
    EXPECT_EQ(d()->getReadyTime(), ready);
    EXPECT_EQ(d()->getPlayTime(), play);
    EXPECT_EQ(d()->getCurrentCutTime(), left);

    ASSERT_TRUE(app.tap(box->getMenu()->getChildByTag(PauseBox::kTagContinue)));
    EXPECT_EQ(d()->getGameState(), c.state);
    EXPECT_EQ(ui()->getPauseBox(), nullptr);
    EXPECT_EQ(ui()->getChildByTag(GameUI::kTagBlackBoard), nullptr);
    EXPECT_TRUE(ui()->getStateBox()->getButtonMenu()->isEnabled());
    EXPECT_EQ(app.audio("playEffect").back(), "Music/OGG/button.ogg");
    app.advance(0.5);
    // The sum is compared because either clock may be the one that moves: in the ready case the
    // phase can end within this half second and hand over to the play clock.
    EXPECT_GT(d()->getReadyTime() + d()->getPlayTime(), ready + play);
  }
}

TEST_F(Boxes, TheWayBackFromThePauseBoxLeadsToTheMainMenu) {
  startRound();
  // Pauses through the director rather than the button; the tap on the button is covered by the
  // test above.
  d()->pauseGame();
  ASSERT_NE(ui()->getPauseBox(), nullptr);
  ASSERT_TRUE(app.tap(ui()->getPauseBox()->getMenu()->getChildByTag(PauseBox::kTagMainMenu)));
  app.advance(1);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  // The manager outlives the scene, so it can still be asked: it hangs under no parent any more
  // and has let go of its box.
  EXPECT_EQ(ui()->getParent(), nullptr);
  EXPECT_EQ(ui()->getPauseBox(), nullptr);
}

// --- last-hit box ---------------------------------------------------------------------------

TEST_F(Boxes, BuyingTheLastHitWithExactlyThePriceTurnsTheRarestColourAndLeadsToTheRush) {
  startRound();
  // The boundary of the price check: 12 diamonds held for a price of 12 must be enough and leave
  // 0.
  setDiamonds(kLastHitPrice);
  toLastChance(kThreeReds);
  // Guards the setup: if the board had changed since it was laid out, the counts after the
  // purchase would prove nothing.
  ASSERT_EQ(countOf('R'), 3);
  // The box shows the colour that would turn.
  auto* colour = dynamic_cast<eng::Sprite*>(
      ui()->getPopBox()->getChildByTag(PopBox::kTagPanel)->getChildByTag(PopBox::kTagColour));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->getPictureName(), "z_red.png");

  ASSERT_TRUE(app.tap(popButton(PopBox::kTagBuy)));
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), 0);
  EXPECT_TRUE(d()->getIsUseLast());
  // The three reds become special cubes in place: R goes from 3 to 0 and S from 0 to 3. Those
  // special cubes are what the rush then has to use.
  EXPECT_EQ(countOf('R'), 0);
  EXPECT_EQ(countOf('S'), 3);
  EXPECT_EQ(ui()->getPopBox(), nullptr);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagPopBox), nullptr);
  EXPECT_TRUE(app.advanceUntil([] { return d()->getGameState() == ROUND_BONUSRUSH; }, 0.5));
}

TEST_F(Boxes, WithEveryColourAtTwoOrFewerTheLastHitStillCostsAndIsReported) {
  startRound();
  setDiamonds(kLastHitPrice + 5);
  toLastChance({"BBGGPPRRYY"});
  // Laid out anew once the offer is up. Two rows hold two cubes of each of the five colours, so no
  // colour is above two and none qualifies for turning.
  layOut({"BBGGPPR", "RYY...."});
  EXPECT_EQ(ui()->getCubeUI()->getChangeColor(), 0);
  ASSERT_TRUE(app.tap(popButton(PopBox::kTagBuy)));
  // 17 diamonds less the price of 12 leave 5, although no cube turns into a special one.
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), 5);
  EXPECT_TRUE(d()->getIsUseLast());
  EXPECT_EQ(countOf('S'), 0);
  // The result carries the last hit.
  ASSERT_TRUE(app.advanceUntil([&] { return !urlsWith("/logic/endGame.php").empty(); }, 3));
  EXPECT_NE(urlsWith("/logic/endGame.php").front().find("gameMessage=0/1/0/1/1"), std::string::npos)
      << urlsWith("/logic/endGame.php").front();
}

TEST_F(Boxes, NotEnoughDiamondsFreezesTheCountdownUntilTheFrameIsClosed) {
  // Cancel, or OK and then the close of the diamond shop it opens.
  for (int button : {Frame::kCancelTag, Frame::kOkTag}) {
    SCOPED_TRACE(button);
    startRound();
    // One diamond short: 11 held for a price of 12.
    setDiamonds(kLastHitPrice - 1);
    toLastChance();
    // Lets the countdown get about 2 s in, so that a frozen clock can be told from one that was
    // reset to 0.
    app.advance(2);
    ASSERT_TRUE(app.tap(popButton(PopBox::kTagBuy)));
    auto* frame = dynamic_cast<Frame*>(app.find({TAG_FRAME}));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameType(), FRAME_NOCRYTAL);
    const int clock = d()->getDelayTime();
    const float bar = ui()->getPopBox()->getProgress()->getPercentage();
    // The bar shows the share of the ten seconds that is left: at a clock of 2000 it stands at
    // (10000 - 2000) / 100 = 80 percent.
    EXPECT_NEAR(bar, (10000 - clock) / 100.0f, 0.01f);
    // Twelve seconds are more than the whole countdown, so a clock that still ran would have
    // closed the box and left the last-chance state.
    app.advance(12);
    EXPECT_EQ(d()->getDelayTime(), clock);
    EXPECT_EQ(d()->getGameState(), ROUND_LASTCHANCE);
    EXPECT_FLOAT_EQ(ui()->getPopBox()->getProgress()->getPercentage(), bar);
    EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), kLastHitPrice - 1);
    EXPECT_FALSE(d()->getIsUseLast());

    ASSERT_TRUE(app.tap(frameButton(button)));
    EXPECT_EQ(app.find({TAG_FRAME}), nullptr);
    // On the OK way the shop takes the frame's place and the countdown must stay frozen; closing
    // the shop is what sets it going.
    if (button == Frame::kOkTag) {
      app.advance(2);
      EXPECT_EQ(d()->getDelayTime(), clock);
      ASSERT_TRUE(app.tap(app.find({TAG_CRYTALSHOP, BaseShop::kTag, BaseShop::kTagCloseMenu, BaseShop::kTagClose})));
      EXPECT_EQ(app.find({TAG_CRYTALSHOP}), nullptr);
    }
    app.advance(1);
    // One second of running should add 1000 ms; the 100 either way allow for the frames around the
    // tap.
    EXPECT_GE(d()->getDelayTime(), clock + 900);
    EXPECT_LE(d()->getDelayTime(), clock + 1100);
    EXPECT_LT(ui()->getPopBox()->getProgress()->getPercentage(), bar);
    // The rest of the ten seconds, then the box goes by itself.
    ASSERT_TRUE(app.advanceUntil([] { return ui()->getPopBox() == nullptr; }, (10000 - clock) / 1000.0));
    EXPECT_GE(d()->getDelayTime(), 10000);
    EXPECT_NE(d()->getGameState(), ROUND_LASTCHANCE);
    // Leaves the round, so that the next pass starts a new one instead of entering the scene on
    // top of this one.
    d()->backToMainMenuScene();
    app.advance(1);
  }
}

TEST_F(Boxes, ClosingTheOfferLeadsToTheRushOrToTheResults) {
  struct Case {
    const char* name;
    std::vector<std::string> layout;
    bool rush;
  };
  // "Nothing left" means no special or tool cube; plain cubes remain. The rush case runs first,
  // while no result has been sent, so its check for an empty request list cannot meet the other
  // case's request.
  for (const Case& c : {Case{"special cube left", {"BGPYBGP", "GPYBGPY", "YBGPSBG"}, true},
                        Case{"nothing left", {"BGPYBGP", "GPYBGPY", "YBGPYBG"}, false}}) {
    SCOPED_TRACE(c.name);
    startRound();
    toLastChance(c.layout);
    ASSERT_TRUE(app.tap(popButton(PopBox::kTagClose)));
    EXPECT_EQ(app.audio("playEffect").back(), "Music/OGG/closebutton.ogg");
    EXPECT_EQ(ui()->getPopBox(), nullptr);
    EXPECT_FALSE(d()->getIsUseLast());
    if (c.rush) {
      // With a special cube on the board the rush comes before the result is sent, so no result
      // request may exist yet. Without one the request itself is the sign to wait for.
      EXPECT_TRUE(app.advanceUntil([] { return d()->getGameState() == ROUND_BONUSRUSH; }, 0.5));
      EXPECT_TRUE(urlsWith("/logic/endGame.php").empty());
    } else {
      EXPECT_TRUE(app.advanceUntil([&] { return !urlsWith("/logic/endGame.php").empty(); }, 0.5));
    }
    d()->backToMainMenuScene();
    app.advance(1);
  }
}

// --- lucky wheel ----------------------------------------------------------------------------

namespace {

// Adds a scripted server and a way to open the wheel with chosen prizes, without playing a round
// through.
class Wheel : public Boxes {
 protected:
  void SetUp() override {
    Boxes::SetUp();
    // The server credits a spin in its reply: the account comes back with `diamondsAfter`.
    transport = installScript([this](const std::string& url) {
      // Answers for other addresses keep their default value; a spin report alone gets an account
      // and the same price list as in SetUp(), so the second spin's price stays 20 after a reply.
      ScriptedTransport::Answer a;
      if (url.find("/logic/turnTable.php") != std::string::npos)
        a.body =
            "head=17?result=1?userInfo=" + userInfo({{0, "7"}, {1, "cat"}, {8, std::to_string(diamondsAfter.load())}}) +
            "&zuanshiData=7%1%2%3%12%20%50%10";
      return a;
    });
  }
  // Waits, in real time too, for the reply to the n-th spin report.
  bool replied(size_t n) {
    // Two things must hold: the n-th report has gone out, and the waiting layer is gone, which
    // shows its reply was handled. Before that the balance may still be the old one.
    return waitFor(
        app, [&] { return urlsWith("/logic/turnTable.php").size() >= n && !app.find({TAG_WAITING}); }, 5);
  }
  // Must be set before the reply it is meant for, as that reply replaces the account's balance. It
  // is atomic so that the script may read it on another thread while a test writes it.
  std::atomic<int> diamondsAfter{0};

  // A round ended with its results sent and a turn granted: the free spin lands on `freePrize`,
  // the paid one on `paidPrize`.
  void openWheel(int freePrize, int paidPrize) {
    // Between the second and third % stand the amounts in prize order: prize 2 pays 2 and prize 3
    // pays 30, as the spin test expects. The last part lists the props, 21 first.
    gdm()->setluckInf("0%1%150$2$30$1$250$3%21$25$28");
    startRound();
    // The free spin's prize comes second and the paid one's third: openWheel(2, 3) gives "1%2%3".
    gdm()->setTurnInfo("1%" + std::to_string(freePrize) + "%" + std::to_string(paidPrize));
    // Jumps straight to the wheel's state; the director's own tick then opens the wheel, hence the
    // short wait.
    d()->setGameState(ROUND_WHEEL);
    ASSERT_TRUE(app.advanceUntil([] { return ui()->getLuckyWheel() != nullptr; }, 0.5));
    wheel = ui()->getLuckyWheel();
  }
  // Both the top and the bottom menu hold a button tagged kTagClose, so the menu has to be named
  // too. The menu must exist; the wheel's child is not checked.
  eng::Node* button(int menuTag, int tag) const { return wheel->getChildByTag(menuTag)->getChildByTag(tag); }
  // Counts from the start of the sound log, so a single spin is measured as a difference between
  // two calls.
  int ticks() const { return played("Music/OGG/zhuanpandi.ogg"); }
  // Sectors include their start but not their end, and one may run past 360. A sector from 330 to
  // 390 would take 330 up to 360 by the first test and 0 up to 30 by the second.
  static bool inSector(float angle, LuckyWheel::Sector s) {
    float a = std::fmod(angle, 360.0f);
    return (a >= s.from && a < s.to) || (s.to > 360 && a < s.to - 360);
  }

  // Points at a wheel that the round's UI holds. It has to be fetched again after showLuckey(),
  // and must not be used once the wheel has been closed.
  LuckyWheel* wheel = nullptr;
};

}  // namespace

TEST_F(Wheel, ClosingBeforeSpinningSendsNothingAndGoesOnToTheMapAndTheSettlement) {
  openWheel(1, 3);
  app.advance(1);
  EXPECT_TRUE(wheel->getIsStopped());
  ASSERT_TRUE(app.tap(button(LuckyWheel::kTagTopMenu, LuckyWheel::kTagClose)));
  EXPECT_TRUE(urlsWith("/logic/turnTable.php").empty());
  EXPECT_EQ(ui()->getLuckyWheel(), nullptr);
  EXPECT_EQ(app.audio("playEffect").back(), "Music/OGG/closebutton.ogg");
  // The wheel has been shown: straight to the map, then the settlement.
  EXPECT_EQ(d()->getGameState(), ROUND_GAMEOVER);
  auto* map = dynamic_cast<MonsterMap*>(ui()->getChildByTag(GameUI::kTagMap));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(ui()->getMonsterMap(), map);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagGameBox), nullptr);
  // The map stays longer on later stages: on stage 1 this is (3000 + 200 - 100) / 1000 = 3.1 s.
  // The checks below look at 2.8 s, when no settlement may show, and then allow until 3.4 s.
  const double settleAfter = (3000 + 200 * d()->getCurrentGuanKa() - 100) / 1000.0;
  app.advance(settleAfter - 0.3);
  EXPECT_EQ(ui()->getChildByTag(GameUI::kTagGameBox), nullptr);
  ASSERT_TRUE(app.advanceUntil([] { return d()->getGameState() == ROUND_SETTLED; }, 0.6));
  eng::Node* box = ui()->getChildByTag(GameUI::kTagGameBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ui()->getGameBox(), box);
  EXPECT_NE(dynamic_cast<AccountUI*>(box->getChildByTag(GameUI::kTagAccount)), nullptr);
  EXPECT_NE(dynamic_cast<GoodsMenu*>(ui()->getChildByTag(GameUI::kTagGoodsMenu)), nullptr);
  // Settled: the tick has stopped.
  const int over = d()->getOverTime();
  app.advance(1);
  EXPECT_EQ(d()->getOverTime(), over);
  // The wheel is offered once.
  d()->setGameState(ROUND_WHEEL);
  // The settlement stopped the director's tick, so it is started again here; otherwise the wheel
  // would stay away merely because nothing runs.
  d()->resumeRuning();
  app.advance(0.5);
  EXPECT_EQ(ui()->getLuckyWheel(), nullptr);
}

TEST_F(Wheel, TheFirstSpinIsFreeTheSecondCostsThePriceAndThereIsNoThird) {
  openWheel(2, 3);
  // The free spin must leave the balance alone. The scripted reply names the same 20, so that it
  // does not disturb the check either.
  setDiamonds(kSecondSpinPrice);
  diamondsAfter = kSecondSpinPrice;
  ASSERT_TRUE(app.tap(wheel->getStartButton()));
  EXPECT_FALSE(wheel->getIsStopped());
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), kSecondSpinPrice);
  EXPECT_EQ(wheel->getPrize(), 2);
  auto* price = dynamic_cast<eng::Label*>(wheel->getStartButton()->getChildByTag(LuckyWheel::kTagPriceLabel));
  ASSERT_NE(price, nullptr);
  // The price appears on the button as soon as the free spin starts, announcing what the next
  // press will cost.
  EXPECT_EQ(price->getString(), "x20");

  // Presses during the spin are ignored, the close buttons' too.
  app.advance(1);
  // The taps themselves succeed, since they reach a button; it is the wheel that must not act on
  // them while it turns.
  ASSERT_TRUE(app.tap(wheel->getStartButton()));
  ASSERT_TRUE(app.tap(button(LuckyWheel::kTagTopMenu, LuckyWheel::kTagClose)));
  EXPECT_EQ(wheel->getSpinsDone(), 1);
  EXPECT_EQ(ui()->getLuckyWheel(), wheel);

  ASSERT_TRUE(app.advanceUntil([&] { return wheel->getChildByTag(LuckyWheel::kTagPrizePicture) != nullptr; }, 8));
  ASSERT_EQ(urlsWith("/logic/turnTable.php").size(), 1u);
  // The report names the kind of spin and the prize: type 0 for the free one, type 1 for the paid
  // one further down.
  EXPECT_NE(urlsWith("/logic/turnTable.php")[0].find("uid=7&type=0&reward=2"), std::string::npos);
  auto* icon = dynamic_cast<eng::Sprite*>(wheel->getChildByTag(LuckyWheel::kTagPrizeIcon));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->getPictureName(), "x_props_1.png");  // the first wheel prop, 21
  EXPECT_EQ(dynamic_cast<eng::LabelAtlas*>(wheel->getChildByTag(LuckyWheel::kTagPrizeAmount))->getString(), "2");
  ASSERT_TRUE(replied(1));
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), kSecondSpinPrice);
  diamondsAfter = 30;  // prize 3 pays the wheel's third amount

  // Posts made earlier in the test are counted first, so that the paid press can be shown to add
  // exactly one.
  const size_t freshBefore = std::count_if(app.posts().begin(), app.posts().end(),
                                           [](const auto& p) { return p.name == Notify::kShopFreshdata; });
  ASSERT_TRUE(app.tap(wheel->getStartButton()));
  // The price is taken at the press, 20 - 20 = 0, before the server has answered. The reply then
  // sets the balance to 30.
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), 0);
  EXPECT_EQ(std::count_if(app.posts().begin(), app.posts().end(),
                          [](const auto& p) { return p.name == Notify::kShopFreshdata; }),
            static_cast<long>(freshBefore) + 1);
  EXPECT_EQ(wheel->getStartButton(), nullptr);
  EXPECT_EQ(wheel->getChildByTag(LuckyWheel::kTagStartMenu)->getChildByTag(LuckyWheel::kTagStart), nullptr);
  EXPECT_TRUE(button(LuckyWheel::kTagBottomMenu, LuckyWheel::kTagClose)->isVisible());
  EXPECT_EQ(wheel->getPrize(), 3);
  ASSERT_TRUE(app.advanceUntil([&] { return urlsWith("/logic/turnTable.php").size() == 2; }, 8));
  EXPECT_NE(urlsWith("/logic/turnTable.php")[1].find("uid=7&type=1&reward=3"), std::string::npos);
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), 30);
  EXPECT_EQ(dynamic_cast<eng::Sprite*>(wheel->getChildByTag(LuckyWheel::kTagPrizeIcon))->getPictureName(),
            "x_CrytalIcon.png");
  EXPECT_EQ(wheel->getSpinsDone(), 2);

  // Only the close buttons are left; the bottom one closes.
  ASSERT_TRUE(app.tap(button(LuckyWheel::kTagBottomMenu, LuckyWheel::kTagClose)));
  EXPECT_EQ(ui()->getLuckyWheel(), nullptr);
  EXPECT_EQ(urlsWith("/logic/turnTable.php").size(), 2u);
  EXPECT_EQ(d()->getGameState(), ROUND_GAMEOVER);
}

TEST_F(Wheel, ASecondSpinWithoutEnoughDiamondsOpensTheShortageFrameAndSpinsNothing) {
  openWheel(5, 6);
  setDiamonds(kSecondSpinPrice - 1);
  diamondsAfter = kSecondSpinPrice - 1;
  ASSERT_TRUE(app.tap(wheel->getStartButton()));
  ASSERT_TRUE(app.advanceUntil([&] { return urlsWith("/logic/turnTable.php").size() == 1; }, 8));
  // The reply must be in before the next press, because it sets the balance that the price check
  // reads: 19 against 20.
  ASSERT_TRUE(replied(1));
  ASSERT_TRUE(app.tap(wheel->getStartButton()));
  auto* frame = dynamic_cast<Frame*>(app.find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_NOCRYTAL);
  EXPECT_EQ(wheel->getSpinsDone(), 1);
  EXPECT_TRUE(wheel->getIsStopped());
  // The button stays, since no spin was used up: the second one can still be bought later.
  EXPECT_NE(wheel->getStartButton(), nullptr);
  EXPECT_EQ(UserManager::shareManager()->getTotalCrytal(), kSecondSpinPrice - 1);
}

TEST_F(Wheel, ASpinRunsItsStepsAndTicksAndStopsOnThePrizesSector) {
  // Steps of 0.1 s until the disc reaches each target angle: 50 a step up to 0.6 of the target,
  // then each step 0.9 of the one before, never below 10.
  const std::map<int, int> stepsToTarget = {{1100, 34}, {1110, 35}, {1120, 36}, {1130, 37}, {1235, 43}, {1240, 44}};
  struct Case {
    int prize;
    int ticks;
  };
  // The tick sounds once in 12 frames, or 0.2 s: 17 ticks last 3.4 s and 22 ticks 4.4 s, whichever
  // of the prize's angles was drawn.
  for (const Case& c : {Case{1, 17}, Case{3, 22}}) {
    SCOPED_TRACE(c.prize);
    openWheel(c.prize, 1);
    // Fresh wheels, spun at other moments, until every target angle of the prize has come up.
    std::set<int> targets;
    // The angle is drawn by the wheel, so the spins repeat until the set holds all of them. A
    // repeated angle adds nothing, and 60 attempts bound the search.
    for (int attempt = 0; attempt < 60 && targets.size() < LuckyWheel::targetAngles(c.prize).size(); ++attempt) {
      if (attempt) {
        // Opened directly, a new wheel has its free spin again, so no diamonds are needed.
        ui()->showLuckey();
        wheel = ui()->getLuckyWheel();
        // Shifts the press by 0 to 0.3 s, so that the draw does not depend on the same moment
        // again and again.
        app.advance(0.05 * (attempt % 7));
      }
      const int ticksBefore = ticks();
      ASSERT_TRUE(app.tap(wheel->getStartButton()));
      // At 60 frames a second; -1 means that the event has not been seen yet.
      long frames = 0, stoppedAt = -1, lastTickAt = -1;
      int seen = ticksBefore;
      // The prize picture marks the end of the spin. The limit of ten virtual seconds keeps a
      // wheel that shows none from looping forever.
      while (!wheel->getChildByTag(LuckyWheel::kTagPrizePicture) && frames < 60 * 10) {
        app.frame();
        ++frames;
        if (stoppedAt < 0 && wheel->getIsStopped()) stoppedAt = frames;
        if (ticks() != seen) {
          seen = ticks();
          lastTickAt = frames;
        }
      }
      ASSERT_NE(wheel->getChildByTag(LuckyWheel::kTagPrizePicture), nullptr);
      EXPECT_EQ(ticks() - ticksBefore, c.ticks);
      const float target = wheel->getTargetAngle();
      // Checked before at() is called, which would throw for an angle missing from the table.
      ASSERT_EQ(stepsToTarget.count(static_cast<int>(target)), 1u) << target;
      targets.insert(static_cast<int>(target));
      // For 1100 the full steps end at 700, past 660, after 14 steps. Fifteen shrinking ones reach
      // about 1057.35, and five of 10 reach 1107.35: 34 steps in all. The disc is left showing
      // 1097.35.
      const int steps = stepsToTarget.at(static_cast<int>(target));
      // The first step runs at the press; the last one (steps - 1) x 0.1 s later.
      EXPECT_NEAR(stoppedAt, (steps - 1) * 6, 2) << target;
      EXPECT_NEAR(lastTickAt, c.ticks * 12, 2);
      // The picture follows half a second, 30 frames, after the last tick.
      EXPECT_NEAR(frames - lastTickAt, 30, 2);
      // The disc shows the angle before the final step: short of the target, on the prize's
      // sector.
      const float shown = wheel->getDisc()->getRotation();
      EXPECT_LT(shown, target);
      EXPECT_GE(shown, target - 50);
      EXPECT_TRUE(inSector(shown, LuckyWheel::sectorOf(c.prize))) << shown;
      ASSERT_TRUE(replied(static_cast<size_t>(attempt) + 1));
    }
    EXPECT_EQ(targets.size(), LuckyWheel::targetAngles(c.prize).size());
    d()->backToMainMenuScene();
    app.advance(1);
  }
}

// Needs no booted game, as it asks the wheel's static tables alone; so it can cover all six prizes
// at once.
TEST(WheelSectors, EveryTargetAngleOfAPrizeStopsInsideItsOwnSector) {
  // The disc stops one step short of the target; the last steps are 10 degrees.
  for (int prize = 1; prize <= 6; ++prize) {
    const LuckyWheel::Sector s = LuckyWheel::sectorOf(prize);
    for (const auto& t : LuckyWheel::targetAngles(prize))
      for (float shown : {t.angle - 10.0f, t.angle - 0.5f}) {
        // Tries both ends of where the disc can rest. For a target of 1100 these are 1090 and
        // 1099.5, which come to 10 and 19.5 degrees after three full turns.
        float a = std::fmod(shown, 360.0f);
        bool inside = (a >= s.from && a < s.to) || (s.to > 360 && a < s.to - 360);
        EXPECT_TRUE(inside) << "prize " << prize << " target " << t.angle;
      }
  }
}

// --- shielding ------------------------------------------------------------------------------

TEST_F(Boxes, TheShieldingRuleGivesTouchesToTheTopmostBox) {
  startRound();
  // True only if all the round's own layers take touches. A cube counts as shut off while
  // getIsDispearing() is set, so no clear may be running when this is asked.
  auto mainLayersOn = [] {
    bool cubes = true;
    for (const auto& c : ui()->getCubeUI()->getCubeArray()) cubes = cubes && !c->getIsDispearing();
    return cubes && ui()->getMonsterUI()->isTouchEnabled() && ui()->getStateBox()->getButtonMenu()->isEnabled();
  };
  auto post = [](int v) { eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, v); };
  // The node must be a menu; the cast's result is used unchecked.
  auto menuOn = [](eng::Node* n) { return dynamic_cast<eng::Menu*>(n)->isEnabled(); };
  // -1: the box is not open.
  auto pauseOn = [] { return ui()->getPauseBox() ? int(ui()->getPauseBox()->getMenu()->isEnabled()) : -1; };
  auto readyOn = [] {
    auto* b = dynamic_cast<ReadyBoard*>(ui()->getReadyBoard());
    return b ? int(!b->isBlocked()) : -1;
  };
  auto popOn = [] { return ui()->getPopBox() ? int(ui()->getPopBox()->getMenu()->isEnabled()) : -1; };
  auto wheelOn = [&] {
    LuckyWheel* w = ui()->getLuckyWheel();
    return w ? int(menuOn(w->getChildByTag(LuckyWheel::kTagTopMenu))) : -1;
  };
  // The four numbers are the expected answers of the lambdas above: -1 for a box that is not open,
  // 0 for one that is open but blocked, 1 for one that takes touches.
  struct Case {
    const char* name;
    std::function<void()> open, close;
    bool mainLayers;
    int pause, ready, pop, wheel;
  };
  const std::vector<Case> cases = {
      {"nothing open", [&] { post(1); }, [] {}, true, -1, -1, -1, -1},
      {"pause box", [] { ui()->showPauseBox(); }, [] { ui()->removePauseBox(); }, false, 1, -1, -1, -1},
      {"pause box and a replay's ready board",
       [] {
         ui()->showPauseBox();
         // Opened over the pause box, the ready board takes the touches, so the pause box goes
         // from 1 to 0 though it stays on screen.
         ui()->showReadyBoard();
       },
       [] {
         ui()->removeReadyBoard();
         ui()->removePauseBox();
       },
       false, 0, 1, -1, -1},
      {"last-hit box", [] { ui()->showPopBox(); },
       [&] {
         ui()->removePopBox();
         // Posting 1 after the removal has the rule worked out again for a round with no box open.
         post(1);
       },
       true, -1, -1, 1, -1},
      {"lucky wheel", [] { ui()->showLuckey(); },
       [&] {
         ui()->removeLuckey();
         post(1);
       },
       true, -1, -1, -1, 1},
      // The settlement stays for good, so it comes last.
      {"settlement", [] { ui()->showGameOverBox(); }, [] {}, false, -1, -1, -1, -1},
  };
  // The cases share one round, so each close has to leave nothing open, or the next row's -1
  // entries would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    EXPECT_EQ(mainLayersOn(), c.mainLayers);
    EXPECT_EQ(pauseOn(), c.pause);
    EXPECT_EQ(readyOn(), c.ready);
    EXPECT_EQ(popOn(), c.pop);
    EXPECT_EQ(wheelOn(), c.wheel);
    // A post with 0 turns everything of the round off, the next 1 brings the rule back.
    post(0);
    EXPECT_FALSE(mainLayersOn());
    // Compared with 1 rather than with 0, because a box that is not open answers -1 and must pass
    // as well.
    EXPECT_NE(pauseOn(), 1);
    EXPECT_NE(readyOn(), 1);
    EXPECT_NE(popOn(), 1);
    post(1);
    EXPECT_EQ(mainLayersOn(), c.mainLayers);
    EXPECT_EQ(pauseOn(), c.pause);
    EXPECT_EQ(readyOn(), c.ready);
    c.close();
    // The settlement has no close, so the main layers stay off after it.
    if (std::string(c.name) != "settlement") {
      EXPECT_TRUE(mainLayersOn());
    }
  }
}
