/*
 * Runs the start-up logos as one chain of actions on a single sprite and then hands over to the
 * loading scene. The sprite fades in and out with the first picture, swaps its texture while
 * invisible, and fades in again with the second. Sounds and sprite sheets are loaded only then, so
 * the second logo stays on screen while loading holds things up. The scene change comes last, once
 * preload has returned.
 */
#include "Base/LogoScene.h"

#include "Base/MusicManager.h"
#include "Base/SceneManager.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TextureCache.h"

std::shared_ptr<eng::Scene> LogoScene::scene() {
  auto s = eng::Scene::create();
  s->addChild(create());
  return s;
}

const std::vector<std::pair<std::string, std::string>>& LogoScene::preloadedSheets() {
  static const std::vector<std::pair<std::string, std::string>> sheets = {
      {"plistR_1.plist", "plistR_1.png"}, {"plistR_5.plist", "plistR_5.png"}, {"PlistR_6.plist", "PlistR_6.png"}};
  return sheets;
}

bool LogoScene::init() {
  if (!eng::Layer::init()) return false;
  auto* d = eng::Director::getInstance();
  eng::Vec2 origin = d->getVisibleOrigin();
  eng::Size size = d->getVisibleSize();
  auto logo = eng::Sprite::create("logorun.png");
  logo->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
  logo->setOpacity(0);
  addChild(logo, 0, 1);
  // Actions run strictly one after another: four one-second steps precede the second fade-in, so
  // preload starts about five seconds after the sequence does.
  logo->runAction(eng::Sequence::create({
      eng::FadeIn::create(1),
      eng::DelayTime::create(1),
      eng::FadeOut::create(1),
      eng::CallFunc::create([this] { showGameLogo(); }),
      eng::FadeIn::create(1),
      eng::CallFunc::create([this] { preload(); }),
      eng::CallFunc::create([this] { finish(); }),
  }));
  return true;
}

void LogoScene::showGameLogo() {
  auto* logo = getChildByTag<eng::Sprite>(1);
  if (!logo) return;
  // Same sprite, new picture: it keeps its place and its (faded-out) opacity for the next fade.
  logo->setTexture(eng::TextureCache::getInstance()->addImage("logo.png"));
  logo->setTextureRect(eng::Rect(0, 0, 720, 1280));
}

void LogoScene::preload() {
  MusicManager::sharedManager()->preloadAll();
  auto* frames = eng::SpriteFrameCache::getInstance();
  for (auto& [plist, png] : preloadedSheets()) frames->addSpriteFramesWithFile(plist, png);
}

void LogoScene::finish() { SceneManager::sharedManager()->replaceWithScene(SCENE_LOADING, SCENE_LOGO); }
