#include "Base/SceneManager.h"

#include "Base/GameScene.h"
#include "Base/LoadingGame.h"
#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "eng/Director.h"

namespace {
SceneManager* gSceneManager = nullptr;
constexpr float kSceneFade = 0.5f;
}  // namespace

SceneManager* SceneManager::sharedManager() {
  if (!gSceneManager) gSceneManager = new SceneManager();
  return gSceneManager;
}

void SceneManager::destroy() {
  delete gSceneManager;
  gSceneManager = nullptr;
}

eng::Scene* SceneManager::getCurrentRuningScene() const { return eng::Director::getInstance()->getRunningScene(); }

void SceneManager::replaceWithScene(int to, int from) {
  (void)from;
  // Stored first: code that runs while the new scene is built already sees where we are going.
  current_ = to;
  auto* director = eng::Director::getInstance();
  director->purgeCachedData();
  switch (to) {
    case SCENE_LOADING:
      director->replaceSceneWithFade(LoadingGame::scene(), kSceneFade);
      MusicManager::sharedManager()->setBgMusic();
      break;
    case SCENE_MAINMENU:
      director->replaceSceneWithFade(MainMenuScene::scene(), kSceneFade);
      MusicManager::sharedManager()->setBgMusic();
      break;
    case SCENE_GAME:
      // The round chooses its own music when it begins.
      director->replaceScene(GameScene::scene());
      break;
    default:
      break;
  }
}
