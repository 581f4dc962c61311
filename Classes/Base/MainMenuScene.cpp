#include "Base/MainMenuScene.h"

#include "eng/Director.h"
#include "eng/Sprite.h"

std::shared_ptr<eng::Scene> MainMenuScene::scene() {
  auto s = eng::Scene::create();
  s->addChild(create(), 0, 1);
  return s;
}

bool MainMenuScene::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  auto* d = eng::Director::getInstance();
  eng::Vec2 o = d->getVisibleOrigin();
  eng::Size s = d->getVisibleSize();
  auto bg = eng::Sprite::create("Background/bejing.png");
  bg->setScale(1.25f);
  bg->setPosition(o.x + s.width / 2, o.y + s.height / 2);
  addChild(bg, 0);
  return true;
}
