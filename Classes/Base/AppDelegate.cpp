#include "Base/AppDelegate.h"

#include "Base/LogoScene.h"
#include "Base/MusicManager.h"
#include "Base/SceneManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "pets_shops/PetManager.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
  MusicManager::destroy();
  UserManager::destroy();
  // The pet catalogue has no place of its own in the order; nothing depends on it at shutdown.
  PetManager::destroy();
  SceneManager::destroy();
}

bool AppDelegate::applicationDidFinishLaunching() {
  auto* director = eng::Director::getInstance();
  director->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60);
  director->runWithScene(LogoScene::scene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  auto* director = eng::Director::getInstance();
  director->stopAnimation();
  MusicManager::sharedManager()->stopAllMusic();
  director->pause();
}

void AppDelegate::applicationWillEnterForeground() {
  auto* director = eng::Director::getInstance();
  director->startAnimation();
  director->resume();
  MusicManager::sharedManager()->resumeAllMusic();
}
