#pragma once
// The game's answer to the engine's life cycle: launch, background, foreground, shutdown.
#include <memory>

#include "eng/Application.h"

class GameLinks;

// The composition root: it installs, once, the screens' implementations of what the data and
// server layers ask of the layers above them.
class AppDelegate : public eng::Application {
 public:
  AppDelegate();
  // Takes the links away, then tears the game's singletons down in their fixed order.
  ~AppDelegate() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // The game scene is current and its round would run on while the player is away.
  static bool roundNeedsPause();
  // The game scene is current and its round is paused.
  static bool roundIsPaused();

 private:
  std::unique_ptr<GameLinks> links_;
};
