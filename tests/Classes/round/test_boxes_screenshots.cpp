// The round's boxes drawn by the real SDL backend off-screen (dummy video driver, software
// renderer) and saved under screenshots/ in the build tree for a person to look at: the pause box,
// the last-hit offer (also with the not-enough-diamonds frame over it) and the lucky wheel before
// and after a spin. The checks hold what the pictures must show: each box inside the screen, its
// numbers on their plates, the wheel's prize under the pointer.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base/AppDelegate.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/LuckyWheel.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "sdl/SdlBackend.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

GameDirector* gd() { return GameDirector::sharedManager(); }
GameUI* ui() { return GameUI::sharedManager(); }
CubeMatrixUI* board() { return ui()->getCubeUI(); }

// A visible sprite showing that picture (or, with `prefix`, any picture starting so).
bool hasPicture(const eng::Node* parent, const std::string& name, bool prefix = false) {
  for (const auto& c : parent->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->isVisible()) {
      const std::string& p = s->getPictureName();
      if (prefix ? p.rfind(name, 0) == 0 : p == name) return true;
    }
  return false;
}

class BoxesOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    dir_ = (std::filesystem::temp_directory_path() / ("quillet-box-shots-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir_);
    eng::EngineConfig cfg;
    cfg.searchPaths = {QUILLET_ASSET_DIR};
    cfg.writablePath = dir_;
    cfg.backend.windowWidth = 720;
    cfg.backend.windowHeight = 1280;
    cfg.backend.audio = false;
    ASSERT_TRUE(eng::Engine::init(std::make_unique<eng::SdlBackend>(), cfg));
    backend_ = dynamic_cast<eng::SdlBackend*>(eng::Engine::backend());
    app_ = std::make_unique<AppDelegate>();
    ASSERT_TRUE(app_->applicationDidFinishLaunching());
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {11, "3"}}));
  }
  void TearDown() override {
    app_.reset();
    eng::Engine::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void frame() { eng::runOneFrame(1.0 / 60); }
  void advance(double seconds) {
    for (long i = 0, n = static_cast<long>(seconds * 60 + 0.5); i < n; ++i) frame();
  }
  template <class Pred>
  bool advanceUntil(Pred pred, double maxSeconds) {
    for (long i = 0, n = static_cast<long>(maxSeconds * 60 + 0.5); i < n; ++i) {
      if (pred()) return true;
      frame();
    }
    return pred();
  }
  // A left click at a design point (the window shows the design area at scale 1).
  void click(eng::Vec2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(1280 - p.y);
    SDL_PushEvent(&e);
    frame();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    frame();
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
  std::string shot(const std::string& name) {
    std::string path = QUILLET_SCREENSHOT_DIR;
    path += "/";
    path += name;
    EXPECT_TRUE(backend_->saveScreenshot(path)) << path;
    return path;
  }

  std::string dir_;
  eng::SdlBackend* backend_ = nullptr;
  std::unique_ptr<AppDelegate> app_;
};

}  // namespace

TEST_F(BoxesOnScreen, PauseLastHitAndWheel) {
  // The server's answer to a spin's report.
  installScript([](const std::string& url) {
    ScriptedTransport::Answer a;
    const std::string account = "userInfo=" + userInfo({{0, "7"}, {1, "cat"}, {11, "3"}}) +
                                "&zuanshiData=7%1%2%3%12%20%50%10" + "&turntableInfo=0%1%1500$2$30$1$2500$3%21$25$28";
    if (url.find("/logic/turnTable.php") != std::string::npos) a.body = "head=17?result=1?" + account;
    if (url.find("/logic/endGame.php") != std::string::npos)
      a.body = "head=14?result=1?" + account + "&trunType=1%5%2&levelUp=0%0%0&newLevel=0%%0";
    return a;
  });
  advance(4.5);
  gdm()->setFrameZuanShiInfo("7%1%2%3%12%20%50%10");
  gdm()->setluckInf("0%1%1500$2$30$1$2500$3%21$25$28");
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
  ASSERT_TRUE(advanceUntil([] { return gd()->getGameState() == ROUND_PLAYING && gd()->getPlayTime() >= 1500; }, 6));
  const eng::Rect screen{0, 0, 720, 1280};
  auto onScreen = [&](const eng::Node* n) {
    const eng::Rect r = n->worldBoundingBox();
    return r.minX() >= screen.minX() && r.maxX() <= screen.maxX() && r.minY() >= 0 && r.maxY() <= screen.maxY();
  };

  // Pause.
  gd()->pauseGame();
  frame();
  PauseBox* pause = ui()->getPauseBox();
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(onScreen(pause->getChildByTag(PauseBox::kTagPanel)));
  shot("boxes_pause.png");
  gd()->resureGame();

  // The last hit: the round's time runs out over a board with three reds.
  advance(0.5);
  gd()->addCurrentCutTime(-gd()->getCurrentCutTime());
  ASSERT_TRUE(advanceUntil([] { return gd()->getCurrentCutTime() <= -2500; }, 4));
  layOut({"BGPYBGP", "GPYBGPY", "YBGPYBG", "PYBGPYB", "BGPYBGP", "GPYBGPY", "YBRPYBG", "PRBGRYB"});
  ASSERT_TRUE(advanceUntil([] { return ui()->getPopBox() != nullptr; }, 1));
  advance(2.5);
  PopBox* pop = ui()->getPopBox();
  eng::Node* panel = pop->getChildByTag(PopBox::kTagPanel);
  EXPECT_TRUE(onScreen(panel));
  EXPECT_NE(panel->getChildByTag(PopBox::kTagColour), nullptr);
  shot("boxes_lasthit.png");
  ASSERT_TRUE(UserManager::shareManager()->getTotalCrytal() < pop->getPrice());
  click(pop->getMenu()
            ->getChildByTag(PopBox::kTagBuy)
            ->convertToWorldSpace(pop->getMenu()->getChildByTag(PopBox::kTagBuy)->getAnchorPointInPoints()));
  ASSERT_NE(SceneManager::sharedManager()->getCurrentRuningScene()->getChildByTag(TAG_FRAME), nullptr);
  advance(0.5);
  shot("boxes_lasthit_nodiamonds.png");
  SceneManager::sharedManager()->showTk(FRAME_NONE, REWARD_TASK);
  gd()->resumeRuning();

  // Closed: the results go out, the server grants a turn, and the wheel comes up.
  eng::Node* close = pop->getMenu()->getChildByTag(PopBox::kTagClose);
  click(close->convertToWorldSpace(close->getAnchorPointInPoints()));
  ASSERT_TRUE(advanceUntil([] { return ui()->getLuckyWheel() != nullptr; }, 8));
  LuckyWheel* wheel = ui()->getLuckyWheel();
  advance(0.3);
  EXPECT_TRUE(onScreen(wheel->getDisc()));
  shot("boxes_wheel.png");
  click(wheel->getStartButton()->convertToWorldSpace(wheel->getStartButton()->getAnchorPointInPoints()));
  ASSERT_FALSE(wheel->getIsStopped());
  ASSERT_TRUE(advanceUntil([&] { return wheel->getChildByTag(LuckyWheel::kTagPrizePicture) != nullptr; }, 8));
  advance(0.3);
  const float turned = std::fmod(wheel->getDisc()->getRotation(), 360.0f);
  const LuckyWheel::Sector s = LuckyWheel::sectorOf(5);
  EXPECT_TRUE(turned >= s.from && turned < s.to) << turned;
  shot("boxes_wheel_spun.png");
}

#endif  // QUILLET_HAVE_SDL
