#include "Base/GameScene.h"

std::shared_ptr<eng::Scene> GameScene::scene() {
  auto s = eng::Scene::create();
  s->addChild(create());
  return s;
}

bool GameScene::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  return true;
}
