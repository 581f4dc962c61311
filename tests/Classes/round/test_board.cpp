// The board and its cubes in a real round booted headless: a laid-out colour grid, taps on cube
// nodes, frames of the virtual clock, and what the board, the director and the sounds show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "data/GameDataManager.h"
#include "round/BulletBase.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"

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

namespace {

// A full board on which no two touching cubes share a colour; the special cube stands at (4, 3).
const std::vector<std::string> kFullWithSpecial = {
    "PBRGRBP", "BGYBYGB", "PBRGRBP", "BGYBYGB", "PBRGSBP", "BGYBYGB", "PBRGRBP", "BGPBPGB",
};

}  // namespace

TEST_F(BoardRound, ASpecialCubeClearsEveryOtherColumnOrEveryOtherRow) {
  startRound();
  layOut(kFullWithSpecial);
  ASSERT_TRUE(tapCell(4, 3));
  EXPECT_EQ(d()->getSpecialCubeNum(), 1);
  EXPECT_EQ(d()->getCurrentComoNum(), 1);
  int lasers = played("Music/OGG/jiguang1.ogg") + played("Music/OGG/jiguang2.ogg") + played("Music/OGG/jiguang3.ogg");
  EXPECT_EQ(lasers, 1);
  // Columns 0, 2, 4, 6 (the special cube's parity) or rows 1, 3, 5, 7.
  std::vector<std::string> columns, rows;
  std::vector<std::string> now = grid();
  for (int y = 7; y >= 0; --y) {
    std::string c, r;
    for (int x = 0; x < 7; ++x) {
      char was = kFullWithSpecial[7 - y][x];
      c += x % 2 == 0 ? '.' : was;
      r += y % 2 == 1 ? '.' : was;
    }
    columns.push_back(c);
    rows.push_back(r);
  }
  EXPECT_TRUE(now == columns || now == rows) << now[0] << "/" << now[4];
  // Cubes on their way out are not taken again: (2, 1) is cleared either way.
  int cleared = d()->getCubeClearNum();
  app.tapPoint(board()->getCubePositonByLocate(2, 1));
  EXPECT_EQ(d()->getCubeClearNum(), cleared);
  // A beam clear leaves its cells taken for 0.25 s: nothing falls into them before.
  app.advance(0.13);  // 0.2 s since the tap
  EXPECT_EQ(board()->getCubeArray().size(), 56u);
  app.advance(0.1);
  EXPECT_LT(board()->getCubeArray().size(), 56u);
}

TEST_F(BoardRound, ToolCubes) {
  startRound();
  struct Case {
    std::vector<std::string> layout;
    std::vector<std::string> after;  // rows 1 and 0 right after the tap (row 2 fills from above)
    int topX;                        // a cube on row 2 beside the ball, and whether it stays
    bool topStays;
    const char* sound;
    int combo;
  };
  const Case cases[] = {
      // The colour ball takes the colour of the first group, blue, from the whole board.
      {{"c...B..", "BBGRRRY", "BGGPYYY"}, {"..GRRRY", ".GGPYYY"}, 4, false, "Music/OGG/caiseqiu.ogg", 1},
      {{"c..S...", "BBGRRRY", "BGGPYYY"}, {"..GRRRY", ".GGPYYY"}, 3, true, "Music/OGG/caiseqiu.ogg", 1},
      // The bomb clears every group of three or more; the single pink and the blue on top stay.
      {{"b...B..", "BBGRRRY", "BGGPYYY"}, {".......", "...P..."}, 4, true, "Music/OGG/zhadan.ogg", 1},
  };
  for (const Case& c : cases) {
    layOut(c.layout);
    int combo = d()->getCurrentComoNum();
    int sounds = played(c.sound);
    CubePtr top = std::static_pointer_cast<CubeBase>(board()->getCubeBaseByLocate(c.topX, 2)->sharedFromThis());
    ASSERT_TRUE(tapCell(0, 2));
    EXPECT_EQ(grid(1), c.after) << c.layout[0];
    EXPECT_EQ(top->getIsAlive(), c.topStays) << c.layout[0];
    EXPECT_EQ(played(c.sound), sounds + 1);
    EXPECT_EQ(d()->getCurrentComoNum(), combo + c.combo);
    app.advance(1.2);  // the combo closes
  }
  // The change ball takes every plain cube off at once and refills in stripes; the special cube
  // stays where it is.
  layOut({"x..S...", "BBGRRRY", "BGGPYYY"});
  int cleared = d()->getCubeClearNum();
  int combo = d()->getCurrentComoNum();
  ASSERT_TRUE(tapCell(0, 2));
  EXPECT_EQ(d()->getCubeClearNum(), cleared + 1);  // the ball itself
  EXPECT_EQ(d()->getCurrentComoNum(), combo);
  EXPECT_EQ(played("Music/OGG/gaibianqiu.ogg"), 1);
  const int stripe[7] = {CUBE_GREEN, CUBE_GREEN, CUBE_PINK, CUBE_PINK, CUBE_RED, CUBE_RED, CUBE_RED};
  int perColumn[7] = {};
  for (const CubePtr& cube : board()->getCubeArray()) {
    ++perColumn[cube->getLocateX()];
    if (cube->getIsSpecialCube()) {
      EXPECT_EQ(cube->getLocateX(), 3);
      continue;
    }
    EXPECT_EQ(cube->getCubeColor(), stripe[cube->getLocateX()]) << cube->getLocateX();
  }
  for (int n : perColumn) EXPECT_EQ(n, 8);
}

class FrenzyBoard : public BoardRound, public ::testing::WithParamInterface<bool> {};

// Eight quick clears start the frenzy; then a group of three in the corner takes one ring of
// neighbours of any colour with it, two with the super frenzy prop.
TEST_P(FrenzyBoard, ClearsWidenByOneRingAndBySuperFrenzyTwo) {
  bool super = GetParam();
  startRound(super ? std::vector<int>{28} : std::vector<int>{});
  for (int i = 0; i < 8; ++i) {
    layOut(kTwoRows);
    ASSERT_TRUE(tapCell(0, 0));
  }
  ASSERT_TRUE(d()->getIsCrazyIng());
  layOut({"YRBPYRB", "RBPYRBP", "GGGRBPY"});
  ASSERT_TRUE(tapCell(0, 0));
  if (super)
    EXPECT_EQ(grid(2), (std::vector<std::string>{"...PYRB", "....RBP", ".....PY"}));
  else
    EXPECT_EQ(grid(2), (std::vector<std::string>{"YRBPYRB", "...YRBP", "....BPY"}));
}
INSTANTIATE_TEST_SUITE_P(PlainAndSuper, FrenzyBoard, ::testing::Bool());

TEST_F(BoardRound, OnAPoorFullBoardTheMonsterGivesASingleThePairsColourThenWaitsFiveSeconds) {
  startRound();
  std::vector<std::string> layout = kFullWithSpecial;
  layout[4] = "PBRGRBP";
  layout[7] = "BGGBPGB";  // one green pair, (1,0) and (2,0), beside the single blue at (0,0)
  layOut(layout, true);
  CubeBase* single = board()->getCubeBaseByLocate(0, 0);
  app.frame();
  EXPECT_EQ(single->getCubeColor(), CUBE_GREEN);
  EXPECT_EQ(single->getPictureName(), "z_blue.png");
  EXPECT_FALSE(board()->getIsShoot());
  app.advance(0.6);
  EXPECT_EQ(single->getPictureName(), "z_green.png");
  app.advance(4.3);
  EXPECT_FALSE(board()->getIsShoot());
  app.advance(0.2);
  EXPECT_TRUE(board()->getIsShoot());
}

TEST_F(BoardRound, TheLastChanceTurnsTheRarestColourAboveTwoIntoSpecialCubes) {
  startRound();
  struct Case {
    std::vector<std::string> layout;
    int colour;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      // Blue, green and red have three each: the lowest code, blue, wins the tie.
      {kTwoRows, CUBE_BLUE, {"SSGRRRY", "SGGPYYY"}},
      {{"BBGGPPR", "YYRSccb"}, CUBE_NONE, {"BBGGPPR", "YYRSccb"}},
  };
  for (const Case& c : cases) {
    layOut(c.layout);
    EXPECT_EQ(board()->getChangeColor(), c.colour);
    board()->changeNormalToSpecialCube();
    EXPECT_EQ(grid(1), c.after);
  }
}

TEST_F(BoardRound, AMintCubeCountsAtOnceAndPaysTenWhenItsLeafArrives) {
  startRound();
  layOut(kTwoRows);
  board()->getCubeBaseByLocate(0, 0)->tianjiaBoHe();
  int mint = d()->getCurrentBoHe();
  ASSERT_TRUE(tapCell(0, 0));
  EXPECT_EQ(d()->getBoHeCubeNum(), 1);
  EXPECT_EQ(d()->getCurrentBoHe(), mint);
  app.advance(1.6);
  EXPECT_EQ(d()->getCurrentBoHe(), mint + 10);
}

TEST_F(BoardRound, AnInvalidTapOnStageFiveLetsTheBossRecolourACubeOfTheFirstGroup) {
  startRound();
  for (int i = 0; i < 4; ++i) d()->guankaUpgrad();
  ASSERT_EQ(d()->getCurrentGuanKa(), 5);
  layOut(kTwoRows, true);
  ASSERT_TRUE(tapCell(3, 0));
  std::vector<CubeBase*> blues = {board()->getCubeBaseByLocate(0, 0), board()->getCubeBaseByLocate(0, 1),
                                  board()->getCubeBaseByLocate(1, 1)};
  CubeBase* changed = nullptr;
  int stillBlue = 0;
  for (CubeBase* c : blues) {
    if (c->getCubeColor() == CUBE_BLUE)
      ++stillBlue;
    else
      changed = c;
  }
  EXPECT_EQ(stillBlue, 2);
  ASSERT_NE(changed, nullptr);
  app.advance(1.0);
  EXPECT_EQ(changed->getPictureName(), "z_blue.png");
  app.advance(0.2);
  EXPECT_EQ(changed->getPictureName(), CubeBase::colorPicture(changed->getCubeColor()));
}

TEST_F(BoardRound, ASpecialCubeTriggerMakesTwoWithThePushedDoubleOffer) {
  startRound();
  for (bool offer : {false, true}) {
    d()->setTuiSongDouble(offer);
    layOut({"BGBGBGB", "GBGBGBG"});  // every spawn cell free
    d()->setIsCreateSpecialCube(true);
    app.frame();
    int specials = 0;
    for (const CubePtr& c : board()->getCubeArray()) specials += c->getIsSpecialCube();
    EXPECT_EQ(specials, offer ? 2 : 1);
    EXPECT_FALSE(d()->getIsCreateSpecialCube());
  }
}

TEST_F(BoardRound, BroughtPropsTurnAPlainCubeIntoTheirToolCubeOnTime) {
  startRound({21});
  auto tools = [&](int type) {
    int n = 0;
    for (const CubePtr& c : board()->getCubeArray()) n += c->getIsToolCube() && c->getCubeToolType() == type;
    return n;
  };
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getMaxTime() - d()->getCurrentCutTime() >= 11900; }, 15));
  EXPECT_EQ(tools(21), 0);
  app.advance(0.2);
  EXPECT_EQ(tools(21), 1);
  // The bomb was not brought: nothing at 20 s.
  ASSERT_TRUE(app.advanceUntil([&] { return d()->getMaxTime() - d()->getCurrentCutTime() >= 20200; }, 10));
  EXPECT_EQ(tools(23), 0);
  EXPECT_EQ(tools(21), 1);
}

TEST_F(BoardRound, OnAnOverRichFullBoardTheMonsterSpoilsACubeOfTheFirstGroup) {
  startRound();
  // Sixteen groups of three, 48 clearable cubes.
  std::vector<std::string> layout;
  for (int y = 7; y >= 0; --y) layout.push_back(y % 2 ? "PPPYYYB" : "BBBGGGR");
  layOut(layout, true);
  app.frame();
  int spoilt = 0;
  for (int x = 0; x < 3; ++x) spoilt += board()->getCubeBaseByLocate(x, 0)->getCubeColor() != CUBE_BLUE;
  EXPECT_EQ(spoilt, 1);
  EXPECT_FALSE(board()->getIsShoot());
}

TEST_F(BoardRound, TheHintShowsOnTheFirstOfTheSmallestClearableGroups) {
  startRound();
  layOut(kTwoRows);
  auto hints = [] {
    std::vector<eng::Vec2> at;
    for (const auto& child : GameUI::sharedManager()->getChildren())
      if (child->getTag() == 42) at.push_back(child->getPosition());
    return at;
  };
  ASSERT_TRUE(hints().empty());
  board()->promoteClear();
  std::vector<eng::Vec2> expected = {board()->getCubeBaseByLocate(0, 0)->worldCentre(),
                                     board()->getCubeBaseByLocate(0, 1)->worldCentre(),
                                     board()->getCubeBaseByLocate(1, 1)->worldCentre()};
  EXPECT_EQ(hints(), expected);
  // Without a clearable group there is nothing to show.
  app.advance(1.0);
  layOut({"BGBGBGB", "GBGBGBG"});
  size_t before = hints().size();
  board()->promoteClear();
  EXPECT_EQ(hints().size(), before);
}

TEST_F(BoardRound, TheBonusRushUsesTheSpecialAndToolCubesInListOrder) {
  startRound();
  layOut({"S.c.p..", "BBGRRRY", "BGGPYYY"});
  EXPECT_TRUE(board()->isEnterBonuRushState());
  EXPECT_EQ(board()->getSpecialAndToolNum(), 2);  // the pet cube is neither
  board()->clearToolAndSpecial();
  EXPECT_EQ(d()->getSpecialCubeNum(), 1);
  EXPECT_EQ(board()->getSpecialAndToolNum(), 1);
  board()->clearToolAndSpecial();
  EXPECT_FALSE(board()->isEnterBonuRushState());
  EXPECT_EQ(played("Music/OGG/caiseqiu.ogg"), 1);
}

TEST_F(BoardRound, ABossSilencedByThePetUsesNoSkillForTwoSeconds) {
  startRound();
  PETDATA pet;
  pet.petId = 13;
  pet.skillType = PETSKILL_BOSS_BLOCK;
  pet.skillValue = 100;  // always
  d()->setPetVec({pet});
  for (int i = 0; i < 4; ++i) d()->guankaUpgrad();
  layOut(kTwoRows, true);
  ASSERT_TRUE(tapCell(3, 0));
  // The blue group keeps its colour: no skill was used.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}})
    EXPECT_EQ(board()->getCubeBaseByLocate(x, y)->getCubeColor(), CUBE_BLUE);
  EXPECT_FALSE(board()->getIsShoot());
  auto bubbles = [] {
    int n = 0;
    for (const auto& child : GameUI::sharedManager()->getChildren())
      if (auto* s = dynamic_cast<eng::Sprite*>(child.get())) n += s->getPictureName() == "z_chenmokuang.png";
    return n;
  };
  EXPECT_EQ(bubbles(), 1);
  app.advance(2.05);
  EXPECT_TRUE(board()->getIsShoot());
  app.advance(0.2);
  EXPECT_EQ(bubbles(), 0);
}

TEST_F(BoardRound, OnStageTenTheBossTurnsASpecialCubeBackAfterSixTenths) {
  startRound();
  for (int i = 0; i < 9; ++i) d()->guankaUpgrad();
  layOut({"S......", "BBGRRRY", "BGGPYYY"}, true);
  CubeBase* special = board()->getCubeBaseByLocate(0, 2);
  ASSERT_TRUE(tapCell(3, 0));
  EXPECT_TRUE(special->getIsSpecialCube());
  app.advance(0.65);
  EXPECT_TRUE(special->getIsNormalCube());
  EXPECT_GE(special->getCubeColor(), CUBE_BLUE);
  EXPECT_LE(special->getCubeColor(), CUBE_YELLOW);
}

// In the frenzy a clear shakes the board sideways by five points and puts it back.
TEST_F(BoardRound, AFrenzyClearShakesTheBoardSideways) {
  startRound();
  for (int i = 0; i < 8; ++i) {
    layOut(kTwoRows);
    ASSERT_TRUE(tapCell(0, 0));
  }
  ASSERT_TRUE(d()->getIsCrazyIng());
  app.advance(0.2);
  eng::Node* main = board()->getMainNode();
  const eng::Vec2 rest = main->getPosition();
  layOut(kTwoRows);
  app.tapPoint(board()->getCubeBaseByLocate(4, 0)->worldCentre());  // the reds
  float low = rest.x, high = rest.x;
  for (int f = 0; f < 12; ++f) {
    low = std::min(low, main->getPositionX());
    high = std::max(high, main->getPositionX());
    EXPECT_EQ(main->getPositionY(), rest.y);
    app.frame();
  }
  // Frames fall between the turning points, so the extremes are seen a little short.
  EXPECT_NEAR(low, rest.x - 5, 1.2);
  EXPECT_NEAR(high, rest.x + 5, 1.2);
  EXPECT_EQ(main->getPosition(), rest);
}

// The later bosses answer an invalid tap only when there is something to take: a score, more
// than two seconds, mint, hit points lost. Each stage is tried without, then with.
TEST_F(BoardRound, TheLaterBossSkillsNeedSomethingToTake) {
  struct Case {
    int stage;
    std::function<void()> unmeet, meet;
    std::function<int()> measure;
    int change;  // by the skill, once its laser has struck
  };
  auto hp = [] { return GameUI::sharedManager()->getMonsterUI()->getMonster()->getMonsterCurrentHp(); };
  const Case cases[] = {
      {15, [] {}, [] { d()->addScore(30000, SCORE_CUBE); }, [] { return d()->getTotalScore(); }, -20000},
      // Time left and the play clock always add up to the round's length, less what a skill took.
      {20, [] { d()->addCurrentCutTime(2000 - d()->getCurrentCutTime()); }, [] { d()->addCurrentCutTime(8000); },
       [] { return d()->getCurrentCutTime() + d()->getPlayTime(); }, -2000},
      {25, [] {}, [] { d()->addBoHeNum(30); }, [] { return d()->getCurrentBoHe(); }, -10},
      {30, [] {}, [] { GameUI::sharedManager()->getMonsterUI()->getMonster()->reduceHP(100); }, hp, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    startRound();
    while (d()->getCurrentGuanKa() < c.stage) d()->guankaUpgrad();
    layOut(kTwoRows, true);
    c.unmeet();
    int before = c.measure();
    ASSERT_TRUE(tapCell(3, 0));  // the pink single: an invalid tap
    app.advance(3);
    EXPECT_EQ(c.measure(), before) << "without anything to take";
    c.meet();
    board()->setIsShoot(true);
    before = c.measure();
    ASSERT_TRUE(tapCell(3, 0));
    app.advance(3);
    EXPECT_EQ(c.measure(), before + c.change) << "with something to take";
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_GAME);
    app.frame();
  }
}

// On a rich board the refill keeps the fitting colour ten times in fourteen and spoils it to
// each of the four others once in fourteen; each draw is fresh because the clock moved on.
TEST_F(BoardRound, OnARichBoardTheRefillColourIsSpoiledOnceInFourteenForEachOtherColour) {
  startRound();
  // Pairs of columns of one colour: 28 groups' worth of clearable cubes, far above poor.
  layOut({"BBGGPPR", "BBGGPPR", "RRYYBBG", "RRYYBBG", "BBGGPPR", "BBGGPPR", "RRYYBBG", "RRYYBBG"});
  std::map<int, int> seen;
  const int draws = 1400;
  for (int i = 0; i < draws; ++i) {
    ++seen[board()->getTheColorByPer(CUBE_PINK)];
    app.frame();
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_NEAR(seen[CUBE_PINK], draws * 10 / 14, 60);
  for (int other : {CUBE_BLUE, CUBE_GREEN, CUBE_RED, CUBE_YELLOW}) EXPECT_NEAR(seen[other], draws / 14, 35) << other;
}
