#pragma once
// Switches between the numbered scenes and knows which one is current.
#include "eng/Node.h"

enum SCENE { SCENE_LOGO = 0, SCENE_LOADING = 1, SCENE_MAINMENU = 2, SCENE_GAME = 3 };

class SceneManager {
 public:
  static SceneManager* sharedManager();
  static void destroy();

  // `from` is informative only.
  void replaceWithScene(int to, int from);
  int getCurrentScene() const { return current_; }
  // The engine's running scene, where overlays go.
  eng::Scene* getCurrentRuningScene() const;

 private:
  int current_ = SCENE_LOGO;
};
