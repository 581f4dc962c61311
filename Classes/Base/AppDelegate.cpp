#include "Base/AppDelegate.h"

#include <string>

#include "Base/GameLinks.h"
#include "Base/GlobalSchedule.h"
#include "Base/LogoScene.h"
#include "Base/MusicManager.h"
#include "Base/RoundLink.h"
#include "Base/SceneManager.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "pets_shops/PetManager.h"
#include "round/AnimotePack.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

AppDelegate::AppDelegate() : links_(std::make_unique<GameLinks>()) { GameLinks::install(links_.get()); }

AppDelegate::~AppDelegate() {
  // Nothing below may reach a screen while the singletons go.
  GameLinks::install(nullptr);
  // The clock first: its tick reads the catalogue and the profile.
  GlobalSchedule::destroy();
  GameDataManager::destroy();
  GameDirector::destroy();
  GameUI::destroy();
  MusicManager::destroy();
  UserManager::destroy();
  // The pet catalogue has no place of its own in the order; nothing depends on it at shutdown.
  PetManager::destroy();
  SceneManager::destroy();
  AnimotePack::destroy();
  // The server layer last: replies still queued for it are dropped once it has gone.
  HttpManager::destroy();
}

bool AppDelegate::applicationDidFinishLaunching() {
  auto* director = eng::Director::getInstance();
  director->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60);
  director->runWithScene(LogoScene::scene());
  GlobalSchedule::start(1, 0);
  // From launch on: it watches the payment callbacks.
  HttpManager::getInstance();
  return true;
}

bool AppDelegate::roundNeedsPause() {
  auto* scenes = SceneManager::sharedManager();
  RoundLink* round = scenes->getRoundLink();
  return scenes->getCurrentScene() == SCENE_GAME && round && round->isRunningRound();
}

bool AppDelegate::roundIsPaused() {
  auto* scenes = SceneManager::sharedManager();
  RoundLink* round = scenes->getRoundLink();
  return scenes->getCurrentScene() == SCENE_GAME && round && round->getGameState() == ROUND_PAUSED;
}

void AppDelegate::applicationDidEnterBackground() {
  JavaBridge::call("LoginUid", {std::to_string(UserManager::shareManager()->getUid())});
  // The heart clock counts the time away from this moment.
  GameDataManager::sharedManager()->setEnterBackgroundTime(0);
  auto* director = eng::Director::getInstance();
  director->stopAnimation();
  if (roundNeedsPause())
    SceneManager::sharedManager()->getRoundLink()->pauseGame();
  else
    MusicManager::sharedManager()->stopAllMusic();
  director->pause();
}

void AppDelegate::applicationWillEnterForeground() {
  auto* director = eng::Director::getInstance();
  director->startAnimation();
  director->resume();
  // A round paused on the way out stays paused and silent until the player resumes it.
  if (!roundIsPaused()) MusicManager::sharedManager()->resumeAllMusic();
}
