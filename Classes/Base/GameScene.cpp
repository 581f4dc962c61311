#include "Base/GameScene.h"

#include "net/JavaBridge.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

std::shared_ptr<eng::Scene> GameScene::scene() {
  auto s = eng::Scene::create();
  s->addChild(create());
  return s;
}

bool GameScene::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  // Both are singletons: a game scene built while the last one still holds them takes them over.
  auto director = GameDirector::sharedNode();
  auto hud = GameUI::sharedPtr();
  if (director->getParent()) director->removeFromParent();
  if (hud->getParent()) hud->removeFromParent();
  addChild(director, 0, kTagDirector);
  hud->setPosition(0, 0);
  addChild(hud, 0, kTagHud);
  director->gameStart();
  return true;
}

// Leaving is the Java part's decision; the round goes on until it says so.
void GameScene::keyBackClicked() { JavaBridge::call("exit", {"1"}); }
