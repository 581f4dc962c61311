#pragma once
// Stand-ins the application frame's tests put where later screens and the round will be: a layer
// that records what the frame did to it, a round whose state the test sets, and a Java side that
// records its calls.
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/Blockable.h"
#include "Base/GameLinks.h"
#include "Base/RoundLink.h"
#include "Base/SceneManager.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"
#include "net/JavaBridge.h"
#include "net/JavaHost.h"

// A screen of a class still to come. Counts the shielding posts it saw before it entered the
// scene, its prepare step and the flags it was given.
class ProbeLayer : public eng::Layer, public Blockable {
 public:
  static std::shared_ptr<ProbeLayer> create() { return eng::create<ProbeLayer>(); }
  void onEnter() override {
    eng::Layer::onEnter();
    if (entered < 0) entered = shieldPostsSoFar();
  }
  void setBlock(bool enable) override { blocks.push_back(enable); }
  void slideIn() { ++prepared; }
  bool enabled() const { return blocks.empty() || blocks.back(); }

  static int shieldPostsSoFar() {
    int n = 0;
    for (auto& p : eng::NotificationCenter::getInstance()->postLog())
      if (p.name == "mainLayerShielded" && p.payload.asInt(-1) == 0) ++n;
    return n;
  }

  int entered = -1;  // shielding 0 posts seen when it entered the scene
  int prepared = 0;
  std::vector<bool> blocks;
};

inline void registerProbe(SCREENID id) {
  SceneManager::sharedManager()->setScreenFactory(id, SceneManager::screenOf<ProbeLayer>(&ProbeLayer::slideIn));
}

inline ProbeLayer* probeAt(AppHarness& app, std::initializer_list<int> tags) {
  return dynamic_cast<ProbeLayer*>(app.find(tags));
}

// A round in whatever state the test puts it.
class FakeRound : public RoundLink {
 public:
  int state = ROUND_PLAYING;
  bool frenzy = false;
  int cutTime = 60000;
  int pauses = 0, resumes = 0, replays = 0, backs = 0;
  int getGameState() const override { return state; }
  bool getIsCrazyIng() const override { return frenzy; }
  int getCurrentCutTime() const override { return cutTime; }
  void pauseGame() override {
    ++pauses;
    state = ROUND_PAUSED;
  }
  void resumeRuning() override { ++resumes; }
  void replayGameReadyAfter() override {
    ++replays;
    state = ROUND_START;
  }
  void backToMainMenuScene() override { ++backs; }
};

// The screens' links for one test, with the refreshes of screens still to come counted in place of
// the log line; everything else goes where the game's own links send it. The links that were in
// place come back when it goes.
class RecordingLinks : public GameLinks {
 public:
  RecordingLinks() : data_(&DataLink::get()), net_(&NetLink::get()) { GameLinks::install(this); }
  ~RecordingLinks() override {
    DataLink::install(data_);
    NetLink::install(net_);
  }
  void petUpgraded() override { ++upgraded; }
  void petBought(int pendingNum) override { bought.push_back(pendingNum); }
  void petSiteOpened() override { ++sitesOpened; }
  void petPlaced() override { ++placed; }
  void scoreMultiplied() override { ++multiplied; }

  int upgraded = 0, sitesOpened = 0, placed = 0, multiplied = 0;
  std::vector<int> bought;

 private:
  DataLink* data_;
  NetLink* net_;
};

// The Java side, recording "method arg,arg".
class RecordingJavaHost : public JavaHost {
 public:
  bool callStatic(const std::string&, const std::string& method, const std::vector<std::string>& args) override {
    std::string line = method;
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : " ") + args[i];
    calls.push_back(line);
    return true;
  }
  std::vector<std::string> calls;
};

// Installs a recording Java side for one test and takes it away again.
struct JavaHostScope {
  std::shared_ptr<RecordingJavaHost> host = std::make_shared<RecordingJavaHost>();
  JavaHostScope() { JavaBridge::setHost(host); }
  ~JavaHostScope() { JavaBridge::setHost(nullptr); }
};

// From the launch to the main menu, past its fade.
// The main board's ranking panel opens on the city tab, which asks for the location and the list
// on the first look of a login: as a player who has looked already, it shows the stored list and
// sends nothing, so the cases about other screens see no ranking traffic.
inline void rankingsAlreadySeen() {
  UserManager::shareManager()->setTaday_login(false);
  auto* data = GameDataManager::sharedManager();
  const int type = data->getRankingType();
  data->setRankingType(RANKING_CITY);
  data->setRankingInfo("1%uid=1;uname=cat;score=100");
  data->setRankingType(type);
}

// The announcements of this login have been read: the cases about other screens meet none. A
// board already open is put away and the main menu it shielded takes touches again.
inline void announcementsAlreadyRead() {
  auto* data = GameDataManager::sharedManager();
  while (data->IsHaveAnnouncement()) data->removeAnnouncement();
  eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene();
  if (scene && scene->getChildByTag(TAG_ANNOUNCEMENT)) {
    scene->removeChildByTag(TAG_ANNOUNCEMENT);
    eng::NotificationCenter::getInstance()->postNotification("mainLayerShielded", 1);
  }
}
// A player who has ended the tutorial: it does not lie over the main menu of the cases about
// other screens.
inline void tutorialAlreadyDone() { UserManager::shareManager()->setIsFreshMan(false); }

inline void gotoMainMenu(AppHarness& app) {
  rankingsAlreadySeen();
  tutorialAlreadyDone();
  app.advance(4.5);
  SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  app.advance(0.5);
}

inline size_t countPosts(AppHarness& app, const std::string& name, int value) {
  size_t n = 0;
  for (auto& p : app.posts())
    if (p.name == name && p.payload.hasInt() && p.payload.asInt() == value) ++n;
  return n;
}
