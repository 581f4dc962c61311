#include "Base/LoadingGame.h"

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Sprite.h"

std::shared_ptr<eng::Scene> LoadingGame::scene() {
  auto s = eng::Scene::create();
  s->addChild(create());
  return s;
}

bool LoadingGame::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  auto* d = eng::Director::getInstance();
  eng::Vec2 o = d->getVisibleOrigin();
  eng::Size s = d->getVisibleSize();
  auto bg = eng::Sprite::create("Background/x_LoadingBackground.png");
  bg->setScale(1.25f);
  bg->setPosition(o.x + s.width / 2, o.y + s.height / 2);
  addChild(bg, 0, 1);
  auto logo = eng::Sprite::createWithSpriteFrameName("x_LOGO.png");
  logo->setPosition((o.x + s.width) / 2, (o.y + s.height) * 0.72f);
  addChild(logo);
  logo->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(1, 1.1f), eng::ScaleTo::create(1, 0.9f)})));
  return true;
}
