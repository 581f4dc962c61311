// The end of a round with special cubes left on a laid-out board: the last chance, then the
// bonus rush that uses them up one a second from its third second on, at double points, and the
// result after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardTestSupport.h"

namespace {

// No two touching cubes share a colour; two special cubes.
const std::vector<std::string> kTwoSpecials = {
    "PBRGRBP", "BGYPYGB", "PBRGRBP", "BGYPYGB", "PBRGRBP", "BGYPYGB", "PSRGRBP", "BGYPYSB",
};

int specialsOnBoard() {
  int n = 0;
  for (const auto& c : GameUI::sharedManager()->getCubeUI()->getCubeArray())
    n += c->getIsAlive() && c->getIsSpecialCube();
  return n;
}

class RushRound : public BoardRound {};

}  // namespace

TEST_F(RushRound, SpecialCubesLeftAtTheEndAreUsedUpAtDoublePointsBeforeTheResultGoesOut) {
  startRound();
  layOut(kTwoSpecials);
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getGameState() == ROUND_LASTCHANCE; }, 64));
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getGameState() == ROUND_BONUSRUSH; }, 10.3));
  EXPECT_EQ(d()->getCurrentCutTime(), -3100);
  const int scoreBefore = d()->getTotalScore();
  EXPECT_EQ(specialsOnBoard(), 2);

  ASSERT_TRUE(app.advanceUntil([&] { return d()->getRushTime() == 500; }, 1));
  app.frame();
  EXPECT_NE(GameUI::sharedManager()->getChildByTag(GameUI::kTagBanner), nullptr);
  // Nothing is used before the third second, then one cube a second.
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getRushTime() == 2900; }, 3));
  EXPECT_EQ(specialsOnBoard(), 2);
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getRushTime() == 3000; }, 0.2));
  EXPECT_EQ(specialsOnBoard(), 1);
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getRushTime() == 3900; }, 1));
  EXPECT_EQ(specialsOnBoard(), 1);
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getRushTime() == 4000; }, 0.2));
  EXPECT_EQ(specialsOnBoard(), 0);
  EXPECT_EQ(d()->getSpecialCubeNum(), 2);
  // Every point of the rush counted twice; a special cube alone is worth 500 in the rush.
  EXPECT_GE(d()->getRushScore(), 2 * 500);
  EXPECT_EQ(d()->getTotalScore() - scoreBefore, 2 * d()->getRushScore());

  // The rush lasts 5 s past one second per cube, then the result goes out with the time still.
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getGameState() != ROUND_BONUSRUSH; }, 4));
  EXPECT_EQ(d()->getRushTime(), 2 * 1000 + 5000);
  ASSERT_TRUE(waitFor(
      app, [&] { return d()->getIsCommitData(); }, 1));
  EXPECT_EQ(d()->getCurrentCutTime(), -3200);
  bool sent = false;
  for (const auto& u : transport->urls()) sent = sent || u.find("/logic/endGame.php") != std::string::npos;
  EXPECT_TRUE(sent);
}
