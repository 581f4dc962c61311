#include "Base/GameScene.h"

#include "net/JavaBridge.h"

std::shared_ptr<eng::Scene> GameScene::scene() {
  auto s = eng::Scene::create();
  s->addChild(create());
  return s;
}

bool GameScene::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  // The round director (z 0, tag kTagDirector) and the HUD (z 0, tag kTagHud, at the origin) are
  // added here, then the director's gameStart, once the round is part of the game.
  return true;
}

// Leaving is the Java part's decision; the round goes on until it says so.
void GameScene::keyBackClicked() { JavaBridge::call("exit", {"1"}); }
