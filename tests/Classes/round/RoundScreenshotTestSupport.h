#pragma once
// The off-screen screenshot fixture with a round's board at hand: a layout of the case's own, taps
// on its cells and a wait for it to settle.
#ifdef QUILLET_HAVE_SDL
#include <string>
#include <vector>

#include "ScreenshotTestSupport.h"
#include "eng/Sprite.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

class RoundScreenshotTest : public ScreenshotTest {
 protected:
  static GameDirector* gd() { return GameDirector::sharedManager(); }
  static GameUI* ui() { return GameUI::sharedManager(); }
  static CubeMatrixUI* board() { return ui()->getCubeUI(); }

  // A visible sprite showing that picture (or, with `prefix`, any picture starting so).
  static bool hasPicture(const eng::Node* parent, const std::string& name, bool prefix = false) {
    for (const auto& c : parent->getChildren())
      if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->isVisible()) {
        const std::string& p = s->getPictureName();
        if (prefix ? p.rfind(name, 0) == 0 : p == name) return true;
      }
    return false;
  }

  void tapCube(const CubeBase* cube) { click(cube->convertToWorldSpace(cube->getAnchorPointInPoints())); }
  // Replaces the board by a layout of colour letters (B G P R Y), top row first; the monster holds
  // its fire until the case lets it.
  void layOut(const std::vector<std::string>& rows) {
    CubeMatrixUI* b = board();
    b->clearAllCubes();
    b->setIsShoot(false);
    const int n = static_cast<int>(rows.size());
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < CubeMatrixUI::kColumns; ++x) {
        const char c = rows[n - 1 - y][x];
        const int colour = c == 'B'   ? CUBE_BLUE
                           : c == 'G' ? CUBE_GREEN
                           : c == 'P' ? CUBE_PINK
                           : c == 'R' ? CUBE_RED
                                      : CUBE_YELLOW;
        b->addCube(CubeBase::createCubeBase(x, y, colour));
      }
  }
  void tapCell(int x, int y) {
    const CubeBase* c = board()->getCubeBaseByLocate(x, y);
    ASSERT_NE(c, nullptr);
    tapCube(c);
  }
  // A full board, every cube resting, none on its way out and none blocked.
  bool boardSettled() {
    if (static_cast<int>(board()->getCubeArray().size()) < CubeMatrixUI::kFullBoard) return false;
    for (const auto& c : board()->getCubeArray())
      if (c->getIsMoving() || !c->getIsAlive() || c->getIsDispearing()) return false;
    return true;
  }
};
#endif  // QUILLET_HAVE_SDL
