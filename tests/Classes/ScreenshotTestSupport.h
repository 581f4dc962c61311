#pragma once
// The game launched on the real SDL backend drawing off-screen (dummy video driver, software
// renderer), the way the screenshot suites take their pictures: frames of the virtual clock, left
// clicks through the backend's own events and pictures saved under screenshots/ in the build tree.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Base/AppDelegate.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/NotificationCenter.h"
#include "sdl/SdlBackend.h"

class ScreenshotTest : public ::testing::Test {
 protected:
  // Boots the engine on a 720x1280 window with a scratch writable folder of its own (named after
  // `suite`, so suites running side by side keep apart) and launches the game on it.
  void launchOffScreen(const std::string& suite) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    dir_ = (std::filesystem::temp_directory_path() / ("quillet-" + suite + "-shots-" + std::to_string(::getpid())))
               .string();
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
  // Past the loading screen into the main menu, with the announcement and the weekly login box
  // of the first second taken away (they are not what the pictures are about) and the menu
  // under the screens to come shielded.
  void toQuietMainMenu() {
    advance(4.5);
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    advance(1.2);
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    scene->removeChildByTag(TAG_ANNOUNCEMENT);
    scene->removeChildByTag(TAG_DAILYSIGN);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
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
#endif  // QUILLET_HAVE_SDL
