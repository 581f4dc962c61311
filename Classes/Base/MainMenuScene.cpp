/*
 * Builds the main menu from screens that SceneManager creates and keeps them as tagged children,
 * so each handler finds its target by tag and copes when it is absent. Notifications from the
 * boards open the ready board or one of the panels. The same notification centre delivers the
 * shielding flag, which setBlock spreads over whichever children are present. Opening a panel
 * switches off touch beneath it, and a later flag of 1 is routed to the topmost window that is
 * open.
 */
#include "Base/MainMenuScene.h"

#include "Base/Blockable.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "net/JavaBridge.h"

namespace {

constexpr float kPanelSlide = 0.2f;
constexpr float kAnnouncementDelay = 1.0f;

// A null child, or one that does not implement Blockable, fails the cast and is skipped, so
// callers need no check of their own.
void blockChild(eng::Node* child, bool enable) {
  if (auto* b = dynamic_cast<Blockable*>(child)) b->setBlock(enable);
}

}  // namespace

std::shared_ptr<eng::Scene> MainMenuScene::scene() {
  auto s = eng::Scene::create();
  s->addChild(create(), 0, 1);
  return s;
}

bool MainMenuScene::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  eng::Rect vis = VisibleRect::getVisibleRect();
  auto bg = eng::Sprite::create("Background/bejing.png");
  bg->setScale(1.25f);
  bg->setPosition(VisibleRect::center());
  addChild(bg, 0);

  auto* screens = SceneManager::sharedManager();
  if (auto board = screens->createScreen(SCREEN_MAINBOARD)) {
    screens->prepareScreen(SCREEN_MAINBOARD, *board);
    addChild(board, 1, kTagMainBoard);
  }
  if (auto goods = screens->createScreen(SCREEN_GOODSMENU)) {
    // Sits a twentieth of the visible height below the top edge: with a visible area from 0 to
    // 1280 that is 1280 - 64 = 1216.
    goods->setPosition(0, vis.maxY() - vis.size.height * 0.05f);
    screens->prepareScreen(SCREEN_GOODSMENU, *goods);
    addChild(goods, 4, kTagGoodsMenu);
  }

  auto* nc = eng::NotificationCenter::getInstance();
  nc->addObserver(this, Notify::kShowReadyBoard, [this](const eng::NotificationPayload& p) { showReadBoard(p); });
  nc->addObserver(this, Notify::kShowPetHourse, [](const eng::NotificationPayload&) {});
  nc->addObserver(this, Notify::kShowTask, [this](const eng::NotificationPayload& p) { showTask(p); });
  nc->addObserver(this, Notify::kShowBenefits, [this](const eng::NotificationPayload& p) { showBenefits(p); });
  nc->addObserver(this, Notify::kShowAchievement, [this](const eng::NotificationPayload& p) { showAchievement(p); });
  nc->addObserver(this, Notify::kMainLayerShielded, [this](const eng::NotificationPayload& p) { setBlockNotify(p); });
  nc->addObserver(this, Notify::kMainSceneSetVisual, [this](const eng::NotificationPayload& p) { setVisualBegin(p); });

  // The delay is longer than the half-second fade SceneManager uses to bring this scene in; the
  // dialog is added to whatever scene is running when the timer fires.
  scheduleOnce([](float) { SceneManager::sharedManager()->showAnnouncementDialog(); }, kAnnouncementDelay,
               "showAnnouncementDialog");
  return true;
}

MainMenuScene::~MainMenuScene() {
  // The observers registered in init capture this, so they must be gone before the object is.
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

void MainMenuScene::showReadBoard(const eng::NotificationPayload&) {
  // A repeated request leaves the open board alone, whereas openPanel replaces what it finds.
  if (getChildByTag(kTagReadyBoard)) return;
  auto* screens = SceneManager::sharedManager();
  auto board = screens->createScreen(SCREEN_READYBOARD);
  if (!board) return;
  if (eng::Node* mainBoard = getChildByTag(kTagMainBoard)) blockChild(mainBoard, false);
  board->setPosition(0, -1000);
  addChild(board, 3, kTagReadyBoard);
  screens->prepareScreen(SCREEN_READYBOARD, *board);
}

void MainMenuScene::openPanel(SCREENID id, int tag, bool slides, float slideToY) {
  // Daily tasks and weekly benefits share a tag, so opening one closes the other. The achievement
  // panel has its own tag and is not removed by them.
  removeChildByTag(tag);
  if (getChildByTag(tag)) return;
  auto* screens = SceneManager::sharedManager();
  auto panel = screens->createScreen(id);
  // Nothing to show: the boards keep their touch.
  if (!panel) return;
  // Must come before addChild: setBlock looks children up by tag, and a panel already added would
  // receive the 0 itself.
  setBlock(false);
  panel->setPosition(0, -1000);
  screens->prepareScreen(id, *panel);
  addChild(panel, 4, tag);
  // The achievement panel is opened without this move; its class is registered in SceneManager
  // with its own slideIn.
  if (slides) panel->runAction(eng::MoveTo::create(kPanelSlide, eng::Vec2(0, slideToY)));
}

void MainMenuScene::showTask(const eng::NotificationPayload&) { openPanel(SCREEN_DAILYQUEST, kTagTaskPanel, true, 80); }

void MainMenuScene::showBenefits(const eng::NotificationPayload&) {
  openPanel(SCREEN_WEEKLYBENEFITS, kTagTaskPanel, true, -30);
}

void MainMenuScene::showAchievement(const eng::NotificationPayload&) {
  openPanel(SCREEN_ACHIEVEMENT, kTagAchievement, false, 0);
}

void MainMenuScene::setVisualBegin(const eng::NotificationPayload& payload) {
  if (eng::Node* board = getChildByTag(kTagMainBoard)) board->setVisible(payload.asInt(1) != 0);
}

void MainMenuScene::setBlockNotify(const eng::NotificationPayload& payload) { setBlock(Notify::shieldFlag(payload)); }

// With only the ready board open, true gives main board off, ready board on, goods menu on. With a
// task panel open as well, true reaches the panel alone and the other three get false.
void MainMenuScene::setBlock(bool enable) {
  eng::Node* ready = getChildByTag(kTagReadyBoard);
  // A task or achievement window covers both boards: unshielding (a reply that paid nothing, a
  // map closed over it) gives touch back to the window only.
  eng::Node* panel = getChildByTag(kTagTaskPanel);
  if (!panel) panel = getChildByTag(kTagAchievement);
  if (panel) {
    blockChild(panel, enable);
    enable = false;
  }
  // The ready board covers the main board: unshielding gives touch back to the ready board only.
  if (eng::Node* board = getChildByTag(kTagMainBoard)) blockChild(board, enable && !ready);
  if (ready) blockChild(ready, enable);
  if (eng::Node* goods = getChildByTag(kTagGoodsMenu)) blockChild(goods, enable);
}

void MainMenuScene::keyBackClicked() { JavaBridge::call("exit", {"1"}); }
