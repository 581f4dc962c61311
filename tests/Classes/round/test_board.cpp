// The board and its cubes in a real round booted headless: a laid-out colour grid, taps on cube
// nodes, frames of the virtual clock, and what the board, the director and the sounds show.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "data/GameDataManager.h"
#include "round/BulletBase.h"

namespace {

// No two touching cubes share a colour; column 3 holds only its bottom cube.
const std::vector<std::string> kPoorWithGap = {
    "PBR.RBP", "BGY.YGB", "PBR.RBP", "BGY.YGB", "PBR.RBP", "BGY.YGB", "PBR.RBP", "BGPBPGB",
};

// Groups, bottom rows only: B(0,0) B(0,1) B(1,1); G(1,0) G(2,0) G(2,1); P alone; four Y; three R.
const std::vector<std::string> kTwoRows = {"BBGRRRY", "BGGPYYY"};

int bulletsOnScreen() {
  int n = 0;
  for (const auto& child : GameUI::sharedManager()->getChildren())
    if (dynamic_cast<BulletBase*>(child.get())) ++n;
  return n;
}

}  // namespace

TEST_F(BoardRound, GroupsPartitionThePlainCubesInListOrder) {
  startRound();
  struct Case {
    std::vector<std::string> layout;
    std::vector<size_t> sizes;  // in group order
    int clearCubes, clearGroups;
  };
  const Case cases[] = {
      {kTwoRows, {3, 3, 1, 4, 3}, 13, 4},
      // Special, tool and pet cubes split groups and belong to none.
      {{"BBSBBcB", "GGpGGbG"}, {2, 2, 1, 2, 2, 1}, 0, 0},
      {{"BGBGBGB", "GBGBGBG"}, std::vector<size_t>(14, 1), 0, 0},
      // The bottom left red reaches the whole red row above it.
      {{"RRRRRRR", "RYYYYYY"}, {8, 6}, 14, 2},
  };
  for (const Case& c : cases) {
    layOut(c.layout);
    CubeGroups groups = board()->separateCubeArray();
    std::vector<size_t> sizes;
    for (const auto& g : groups) sizes.push_back(g.size());
    ArrOfArrayCount count = CubeMatrixUI::getArrOfArrayCount(groups);
    EXPECT_EQ(sizes, c.sizes) << c.layout[0];
    EXPECT_EQ(count.clearCubes, c.clearCubes) << c.layout[0];
    EXPECT_EQ(count.clearGroups, c.clearGroups) << c.layout[0];
    for (const auto& g : groups)
      for (const CubeBase* cube : g) {
        EXPECT_EQ(cube->getCubeColor(), g.front()->getCubeColor());
        EXPECT_FALSE(cube->getIsInGroup());
      }
  }
  // The first group starts at the first plain cube of the list, the bottom left one.
  layOut(kTwoRows);
  CubeGroups groups = board()->separateCubeArray();
  EXPECT_EQ(groups[0][0], board()->getCubeBaseByLocate(0, 0));
  EXPECT_EQ(groups[4][0], board()->getCubeBaseByLocate(3, 1));
}

TEST_F(BoardRound, AGroupOfThreeClearsScoresCombosAndFires) {
  startRound();
  layOut(kTwoRows);
  int score = d()->getTotalScore();
  int bullets = bulletsOnScreen();
  ASSERT_TRUE(tapCell(1, 1));
  // Hidden at once, gone from the list once the clear animation had its 0.04 s.
  EXPECT_EQ(grid(1), (std::vector<std::string>{"..GRRRY", ".GGPYYY"}));
  EXPECT_EQ(d()->getTotalScore(), score + 3 * 120 + GameDataManager::addScoreByCommb(1));
  EXPECT_EQ(d()->getCurrentComoNum(), 1);
  EXPECT_EQ(d()->getCubeClearNum(), 3);
  EXPECT_EQ(played("Music/OGG/xiaochu1.ogg"), 1);
  EXPECT_EQ(bulletsOnScreen(), bullets + 3);
  app.advance(0.05);
  EXPECT_EQ(board()->getCubeBaseByLocate(0, 0), nullptr);
  EXPECT_EQ(board()->getCubeBaseByLocate(0, 1), nullptr);
}

TEST_F(BoardRound, AnInvalidTapFlashesGreyAndBlocksTheBoardForFourTenths) {
  startRound();
  layOut(kTwoRows);
  int score = d()->getTotalScore();
  CubeBase* single = board()->getCubeBaseByLocate(3, 0);
  ASSERT_TRUE(tapCell(3, 0));
  EXPECT_EQ(d()->getTotalScore(), score);
  EXPECT_EQ(d()->getCurrentComoNum(), 0);
  EXPECT_EQ(played("Music/OGG/bunengxiaochu.ogg"), 1);
  EXPECT_EQ(single->getPictureName(), "z_grey.png");
  EXPECT_TRUE(single->getIsAlive());
  app.advance(0.25);
  EXPECT_EQ(single->getPictureName(), "z_pink.png");
  // Still blocked: the yellow four are not taken.
  ASSERT_TRUE(tapCell(4, 0));
  EXPECT_EQ(d()->getTotalScore(), score);
  app.advance(0.15);
  ASSERT_TRUE(tapCell(4, 0));
  EXPECT_EQ(d()->getCubeClearNum(), 4);
}

TEST_F(BoardRound, CubesFallToOneAboveTheNearestCubeBelowAfterTheirWait) {
  EXPECT_NEAR(CubeBase::fallDuration(8, false), std::sqrt(0.4 / 4.9) * 0.5, 1e-6);
  EXPECT_NEAR(CubeBase::fallDuration(8, true), std::sqrt(0.4 / 4.9) * 0.35, 1e-6);
  startRound();
  layOut({"R......", "G......", ".......", ".......", "B......"});
  CubeBase* bottom = board()->getCubeBaseByLocate(0, 0);
  CubeBase* green = board()->getCubeBaseByLocate(0, 3);
  CubeBase* red = board()->getCubeBaseByLocate(0, 4);
  app.frame();
  // The row changes when the fall starts; the red one counts the green one falling below it.
  EXPECT_EQ(green->getLocateY(), 1);
  EXPECT_TRUE(green->getIsMoving());
  EXPECT_EQ(red->getLocateY(), 2);
  EXPECT_EQ(red->getFallingBelow(), 1);
  EXPECT_FALSE(bottom->getIsMoving());
  app.advance(0.2);
  EXPECT_FALSE(green->getIsMoving());
  EXPECT_EQ(green->getPosition(), board()->getCubePositonByLocate(0, 1));
  EXPECT_EQ(red->getPosition(), board()->getCubePositonByLocate(0, 2));
  EXPECT_EQ(bottom->getPosition(), board()->getCubePositonByLocate(0, 0));
}

TEST_F(BoardRound, AFallingCubeAndAPetCubeAreNotTakenAndAPetCubeAttacksOnLanding) {
  startRound();
  layOut({"RRR....", ".......", ".......", ".......", ".......", ".......", "p......", "GGG...."});
  int score = d()->getTotalScore();
  CubeBase* red = board()->getCubeBaseByLocate(1, 7);
  app.frame();
  ASSERT_TRUE(red->getIsMoving());
  ASSERT_TRUE(app.tap(red));  // falling to row 1, beside the other two reds
  EXPECT_EQ(d()->getTotalScore(), score);
  EXPECT_TRUE(red->getIsAlive());
  // The pet cube stands on row 1 above green: nothing happens when it is tapped.
  CubeBase* pet = board()->getCubeBaseByLocate(0, 1);
  ASSERT_TRUE(pet && pet->getIsPetCube());
  ASSERT_TRUE(tapCell(0, 1));
  EXPECT_EQ(d()->getTotalScore(), score);
  EXPECT_EQ(d()->getPetAttackNum(), 0);
  // Clearing the greens drops it to row 0, where it attacks once and leaves.
  app.advance(0.5);
  ASSERT_TRUE(tapCell(1, 0));
  EXPECT_TRUE(app.advanceUntil([&] { return d()->getPetAttackNum() == 1; }, 1));
  app.advance(0.5);
  EXPECT_EQ(d()->getPetAttackNum(), 1);
  for (const CubePtr& c : board()->getCubeArray()) EXPECT_FALSE(c->getIsPetCube());
}

TEST_F(BoardRound, AfterTimeUpTapsAreNotTaken) {
  startRound();
  layOut(kTwoRows);
  d()->addCurrentCutTime(-d()->getCurrentCutTime());
  ASSERT_EQ(d()->getCurrentCutTime(), 0);
  ASSERT_TRUE(tapCell(4, 0));
  EXPECT_EQ(d()->getCubeClearNum(), 0);
  EXPECT_TRUE(board()->getCubeBaseByLocate(4, 0)->getIsAlive());
}

TEST_F(BoardRound, APoorBoardRefillsAColumnBottomUpWithTheFittingColour) {
  startRound();
  layOut(kPoorWithGap);
  std::vector<int> perFrame;
  for (int i = 0; i < 10; ++i) {
    app.frame();
    int n = 0;
    for (const CubePtr& c : board()->getCubeArray()) n += c->getLocateX() == 3;
    perFrame.push_back(n);
  }
  // One new cube a frame until the column reaches row 7, then nothing.
  EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 8, 8, 8}));
  app.advance(0.5);
  // While the board is poor (at most 14 clearable cubes in at most 4 groups) each new cube takes
  // the colour of its two neighbours.
  std::string column;
  for (int y = 1; y <= 5; ++y) column += letterOfCube(board()->getCubeBaseByLocate(3, y));
  EXPECT_EQ(column, "RYRYR");
  // A column whose top cell is taken gets nothing.
  size_t cubes = board()->getCubeArray().size();
  app.advance(0.2);
  EXPECT_EQ(board()->getCubeArray().size(), cubes);
}
