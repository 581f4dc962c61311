#pragma once
// A round on the real game booted headless, played up to its first Playing frame, and a board
// laid out from a picture of letters:
//   B blue, G green, P pink, R red, Y yellow (plain cubes), S special, c colour ball, b bomb,
//   x change ball, p pet cube (pet 1), '.' no cube.
// Rows are given top first; the last text is row 0. Fewer than eight texts fill the bottom rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/UserManager.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

inline int colourOfLetter(char c) {
  switch (c) {
    case 'B': return CUBE_BLUE;
    case 'G': return CUBE_GREEN;
    case 'P': return CUBE_PINK;
    case 'R': return CUBE_RED;
    case 'Y': return CUBE_YELLOW;
    default: return CUBE_NONE;
  }
}

inline char letterOfCube(const CubeBase* c) {
  if (!c || !c->getIsAlive()) return '.';
  if (c->getIsSpecialCube()) return 'S';
  if (c->getIsPetCube()) return 'p';
  if (c->getIsToolCube()) return c->getCubeToolType() == 21 ? 'c' : c->getCubeToolType() == 23 ? 'b' : 'x';
  switch (c->getCubeColor()) {
    case CUBE_BLUE: return 'B';
    case CUBE_GREEN: return 'G';
    case CUBE_PINK: return 'P';
    case CUBE_RED: return 'R';
    case CUBE_YELLOW: return 'Y';
    default: return '?';
  }
}

class BoardRound : public ::testing::Test {
 protected:
  void SetUp() override {
    transport = installScript([](const std::string&) { return ScriptedTransport::Answer{}; });
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {11, "3"}}));
    // A round that ends on the main menu meets no ranking download there.
    rankingsAlreadySeen();
  }

  // Starts a round with these props and plays it to its first Playing frame.
  void startRound(const std::vector<int>& props = {}) {
    d()->setToolVec(props);
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    app.frame();
    ASSERT_TRUE(app.advanceUntil([&] { return d()->getGameState() == ROUND_PLAYING; }, 5));
    ASSERT_NE(board(), nullptr);
  }

  // Replaces every cube by the layout. The monster is held off (no re-colouring) unless a case
  // asks for it.
  void layOut(const std::vector<std::string>& rows, bool monsterShoots = false) {
    CubeMatrixUI* b = board();
    b->clearAllCubes();
    b->setIsShoot(monsterShoots);
    int n = static_cast<int>(rows.size());
    for (int y = 0; y < n; ++y) {  // bottom row first: the list keeps each column bottom-to-top
      const std::string& row = rows[n - 1 - y];
      for (int x = 0; x < CubeMatrixUI::kColumns && x < static_cast<int>(row.size()); ++x) {
        char c = row[x];
        CubePtr cube;
        int tag = eng::kInvalidTag;
        if (colourOfLetter(c)) {
          cube = CubeBase::createCubeBase(x, y, colourOfLetter(c));
        } else if (c == 'S') {
          cube = CubeBase::createCubeSpecial(x, y);
        } else if (c == 'c' || c == 'b' || c == 'x') {
          cube = CubeBase::createCubeBase(x, y, CUBE_BLUE);
          cube->changeToCubeToolType(c == 'c' ? 21 : c == 'b' ? 23 : 24);
        } else if (c == 'p') {
          cube = CubeBase::createCubePet(x, y, 1);
          tag = CubeMatrixUI::kTagPetCube;
        }
        if (cube) b->addCube(cube, tag);
      }
    }
  }

  // The board as letters, top row first, rows 0..top.
  std::vector<std::string> grid(int top = CubeMatrixUI::kRows - 1) const {
    std::vector<std::string> rows;
    for (int y = top; y >= 0; --y) {
      std::string row;
      for (int x = 0; x < CubeMatrixUI::kColumns; ++x) row += letterOfCube(board()->getCubeBaseByLocate(x, y));
      rows.push_back(row);
    }
    return rows;
  }

  bool tapCell(int x, int y) { return app.tap(board()->getCubeBaseByLocate(x, y)); }
  int played(const std::string& file) const {
    int n = 0;
    for (const auto& f : app.audio("playEffect"))
      if (f == file) ++n;
    return n;
  }

  static GameDirector* d() { return GameDirector::sharedManager(); }
  static CubeMatrixUI* board() { return GameUI::sharedManager()->getCubeUI(); }

  AppHarness app;
  ScriptedTransport* transport = nullptr;
};
