#pragma once
// The game's answer to the engine's life cycle: launch, background, foreground, shutdown.
#include "eng/Application.h"

class AppDelegate : public eng::Application {
 public:
  AppDelegate();
  // Tears the game's singletons down in their fixed order.
  ~AppDelegate() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // The game scene is current and its round would run on while the player is away.
  static bool roundNeedsPause();
  // The game scene is current and its round is paused.
  static bool roundIsPaused();
};
