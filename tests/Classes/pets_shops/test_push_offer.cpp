// The boost offered between the heart's flight and the start request, through the ready board:
// when it comes, its slide, buying with too few and with enough diamonds, and declining.
#include <gtest/gtest.h>

#include "RequestTestSupport.h"
#include "lobby/ReadyBoardTestSupport.h"

using namespace readytest;

namespace {

class PushOffer : public ::testing::Test {
 protected:
  void SetUp() override {
    gotoMainMenu(app);
    // The weekly login box that opens by itself is not what these cases are about.
    user()->setSignInPending(false);
    script = installScript([](const std::string&) { return ScriptedTransport::Answer{false, 0, {}}; });
    catalogue();
    gdm()->setFrameZuanShiInfo("3%60%70%5");  // double cubes 60, high-energy bullets 70
  }
  // Start on a board with these props chosen, up to where the offer would open.
  ReadyBoard* start(int rounds, int crystals, const std::vector<int>& cells = {}) {
    player({.mints = 5000, .crystals = crystals, .rounds = rounds});
    ReadyBoard* board = openBoard(app);
    EXPECT_NE(board, nullptr);
    if (!board) return nullptr;
    for (int i : cells) tapCell(app, board, i);
    tapButton(app, board, ReadyBoard::kTagStart);
    app.advance(1.4);
    return board;
  }
  std::vector<std::string> starts() const {
    std::vector<std::string> out;
    for (auto& u : script->urls())
      if (u.find("/logic/startGame.php") != std::string::npos) out.push_back(u);
    return out;
  }
  void tapOffer(int tag) {
    ToolTuiSong* offer = offerIn(app);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(app.tap(offer->getChildByTag(ToolTuiSong::kTagMenu)->getChildByTag(tag)));
  }

  AppHarness app;
  ScriptedTransport* script = nullptr;
};

}  // namespace

TEST_F(PushOffer, ComesOnAPositiveMultipleOfFourRoundsPlayed) {
  struct Case {
    int rounds;
    bool offered;
  } cases[] = {{0, false}, {3, false}, {4, true}, {8, true}};
  for (const Case& c : cases) {
    const size_t before = starts().size();
    ReadyBoard* board = start(c.rounds, 100);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(offerIn(app) != nullptr, c.offered) << c.rounds;
    app.advance(0.2);
    // Without an offer the request went at once; with one it waits for the player.
    EXPECT_EQ(starts().size() - before, c.offered ? 0u : 1u) << c.rounds;
    // The request's failure comes back before the next case begins.
    if (!c.offered) {
      EXPECT_TRUE(waitFor(
          app, [&] { return frameIn(app) != nullptr; }, 5));
    }
    if (ToolTuiSong* offer = offerIn(app)) offer->removeFromParent();
    app.scene()->removeChildByTag(TAG_FRAME);
    board->removeFromParent();
    eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
    app.frame();
  }
}

TEST_F(PushOffer, SlidesUpAt4500UnitsPerSecondOverADimmedScene) {
  ASSERT_NE(start(4, 100), nullptr);
  ToolTuiSong* offer = offerIn(app);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getZOrder(), 4);
  EXPECT_GE(countPosts(app, Notify::kMainLayerShielded, 0), 2u);  // Start, then the offer
  app.advance(0.25);                                              // 1050 units at 4500 per second
  EXPECT_FLOAT_EQ(offer->getPositionY(), ToolTuiSong::kShownY);
  EXPECT_EQ(offer->getPrice(), offer->getOfferKind() == ToolTuiSong::OFFER_DOUBLE ? 60 : 70);
}

TEST_F(PushOffer, TooFewDiamondsOpenTheDiamondFrameAndDecliningSendsTheRoundWithoutABoost) {
  ReadyBoard* board = start(4, 50);
  ASSERT_NE(board, nullptr);
  app.advance(0.3);
  tapOffer(ToolTuiSong::kTagBuy);
  ASSERT_NE(frameIn(app), nullptr);
  EXPECT_EQ(frameIn(app)->getFrameType(), FRAME_NOCRYTAL);
  EXPECT_NE(offerIn(app), nullptr);
  EXPECT_TRUE(starts().empty());

  // The frame's Cancel, then the offer's close button.
  ASSERT_TRUE(app.tap(frameIn(app)->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kCancelTag)));
  app.advance(0.1);
  director()->setTuiSongZiDan(true);  // left over from an earlier round
  tapOffer(ToolTuiSong::kTagDecline);
  EXPECT_EQ(offerIn(app), nullptr);
  EXPECT_FALSE(director()->getIsTuiSongZiDan());
  EXPECT_FALSE(director()->getIsTuiSongTeShuCube());
  app.advance(0.2);
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_EQ(queryValue(starts()[0], "prop"), "");
}

TEST_F(PushOffer, BuyingAddsTheBoostAfterTheChosenProps) {
  ReadyBoard* board = start(8, 100, {0, 4});
  ASSERT_NE(board, nullptr);
  ToolTuiSong* offer = offerIn(app);
  ASSERT_NE(offer, nullptr);
  const int kind = offer->getOfferKind();
  app.advance(0.3);
  tapOffer(ToolTuiSong::kTagBuy);
  EXPECT_EQ(offerIn(app), nullptr);
  EXPECT_EQ(director()->getIsTuiSongZiDan(), kind == ToolTuiSong::OFFER_ZIDAN);
  EXPECT_EQ(director()->getIsTuiSongTeShuCube(), kind == ToolTuiSong::OFFER_DOUBLE);
  app.advance(0.2);
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_EQ(queryValue(starts()[0], "prop"), kind == ToolTuiSong::OFFER_ZIDAN ? "21/25/111" : "21/25/112");
  EXPECT_EQ(countPosts(app, Notify::kSendSpendForGame, 0), 1u);
}

TEST_F(PushOffer, TheBoardTakesNoTouchWhileTheRequestAfterTheOfferIsOut) {
  ReadyBoard* board = start(4, 100);
  ASSERT_NE(board, nullptr);
  ToolTuiSong* offer = offerIn(app);
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(board->isBlocked());
  offer->clickToolTuiSong();
  // The offer gave the layer back and the request went: Back must not leave a paid round behind.
  EXPECT_EQ(board->getStartState(), ReadyBoard::START_SENT);
  EXPECT_TRUE(board->isBlocked());
  // Its failure (this transport has no server) gives the heart and the touch back.
  ASSERT_TRUE(waitFor(
      app, [&] { return frameIn(app) != nullptr; }, 5));
  EXPECT_FALSE(board->isBlocked());
  EXPECT_EQ(board->getStartState(), ReadyBoard::START_IDLE);
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 5);
}

TEST_F(PushOffer, TheHighEnergyBulletsAloneAreTheCode111) {
  player({.crystals = 100, .rounds = 4});
  auto offer = ToolTuiSong::createWithKind(ToolTuiSong::OFFER_ZIDAN);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getPrice(), 70);
  app.scene()->addChild(offer, 4);
  offer->clickToolTuiSong();
  EXPECT_TRUE(director()->getIsTuiSongZiDan());
  EXPECT_EQ(ReadyBoard::splistPro({}), "111");
  EXPECT_EQ(offer->getParent(), nullptr);
  EXPECT_EQ(countPosts(app, Notify::kSendSpendForGame, 0), 1u);
  EXPECT_EQ(countPosts(app, Notify::kMainLayerShielded, 1), 1u);
}
