#pragma once
// A real round for the benchmarks: the game booted headless, a player logged in, the round played
// to its first Playing frame, and a board laid out from rows of colour letters (top row first,
// read as the board's tests read them).
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "BoardTestSupport.h"
#include "data/UserManager.h"
#include "eng/NotificationCenter.h"
#include "headless/HeadlessBackend.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

struct BenchRound {
  BenchRound() {
    installScript([](const std::string&) { return ScriptedTransport::Answer{}; });
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}}));
    eng::NotificationCenter::getInstance()->setRecordPosts(false);
    // As the headless game and a bot run: nothing reads the frames' draws.
    app.backend().setDrawing(false);
    start();
  }
  void start() {
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    app.advanceUntil([] { return GameDirector::sharedManager()->getGameState() == ROUND_PLAYING; }, 5);
    board = GameUI::sharedManager()->getCubeUI();
  }
  void layOut(const std::vector<std::string>& rows) {
    board->clearAllCubes();
    for (int y = 0; y < CubeMatrixUI::kRows; ++y)
      for (int x = 0; x < CubeMatrixUI::kColumns; ++x)
        board->addCube(CubeBase::createCubeBase(x, y, colourOfLetter(rows[CubeMatrixUI::kRows - 1 - y][x])));
  }
  AppHarness app;
  CubeMatrixUI* board = nullptr;
};
