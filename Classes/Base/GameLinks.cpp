/*
 * Passes requests from the data and server layers up to the scene manager, the server layer or an
 * open screen. One object plays both roles, and install hands it to both layers or clears both.
 * Many calls go straight through, while the pet and settlement replies first look for the screen
 * they concern and leave a log line when it has gone. No state is kept here, so what is open is
 * looked up anew on every call.
 */
#include "Base/GameLinks.h"

#include "Base/SceneManager.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "lobby/AccountUI.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetShop.h"
#include "pets_shops/PetTK_PInfo.h"
#include "social/AchieveSuccess.h"

namespace {

// Where the achievement pop-up goes on the running scene.
constexpr int kAchievePopupTag = 1000;
constexpr int kAchievePopupZOrder = 999;

SceneManager* scenes() { return SceneManager::sharedManager(); }

// A reply meant for a screen that is not open (closed before the reply came) finds nothing
// to refresh.
void noScreen(const char* what) { eng::log("screens: no %s to refresh", what); }

}  // namespace

// Both layers get the same bare pointer, so the owner must pass null here before the object dies,
// as AppDelegate does at the start of its destructor.
void GameLinks::install(GameLinks* links) {
  DataLink::install(links);
  NetLink::install(links);
}

void GameLinks::claimTaskReward(int uid, int messageId) {
  HttpManager::getInstance()->HttpSendData(HTTP_GETREWARD,
                                           HttpManager::formatQuery("uid=%d&type=2&messageId=%d", {uid, messageId}));
}

void GameLinks::downloadPicture(const std::string& address) { HttpManager::getInstance()->downloadPicture(address); }

// True only when the pop-up was added. False means no scene is running or a pop-up is already up,
// and then `index` has not been shown.
bool GameLinks::showAchievePopup(int index) {
  eng::Scene* scene = scenes()->getCurrentRuningScene();
  if (!scene) return false;
  // One pop-up at a time: the one on screen calls back into the queue when its time is up.
  if (dynamic_cast<AchieveSuccess*>(scene->getChildByTag(kAchievePopupTag))) return false;
  auto popup = AchieveSuccess::create();
  popup->addBackGroud(index);
  // The check above finds the pop-up by this tag on the next call, so both must use the same
  // constant.
  scene->addChild(popup, kAchievePopupZOrder, kAchievePopupTag);
  return true;
}

void GameLinks::addWaitingProgress(int opacity, eng::Vec2 position, const std::string& text) {
  scenes()->addWaitingProgress(opacity, position, text);
}

void GameLinks::removeWaitingProgress() { scenes()->removeWaitingProgress(); }

void GameLinks::showTk(FRAMETYPE kind, REWARDTYPE reward, int a, int b, const std::string& s1, bool flag,
                       const std::string& s2, int c) {
  scenes()->showTk(kind, reward, a, b, s1, flag, s2, c);
}

void GameLinks::showModifyName() { scenes()->showModifyName(); }

void GameLinks::setGetReward(const std::vector<int>& kinds, const std::vector<int>& amounts) {
  scenes()->setGetReward(kinds, amounts);
}

void GameLinks::setBuchangShown(int shown) { scenes()->setBuchangShown(shown); }

eng::Scene* GameLinks::getCurrentRuningScene() { return scenes()->getCurrentRuningScene(); }

RoundLink* GameLinks::getRoundLink() { return scenes()->getRoundLink(); }

// lock() gives null once the dialog has been destroyed; otherwise it keeps the dialog alive until
// the call returns.
void GameLinks::petUpgraded() {
  if (auto dialog = PetManager::shareManager()->petInfoDialog.lock())
    dialog->petUP();
  else
    noScreen("pet dialog upgrade");
}

void GameLinks::petBought(int pendingNum) {
  if (auto dialog = PetManager::shareManager()->petInfoDialog.lock()) {
    dialog->addBuyTK(pendingNum);
    return;
  }
  // The dialog was closed before the reply came: the shop's grid still shows who owns what.
  eng::Scene* scene = scenes()->getCurrentRuningScene();
  // The scene is tested before the lookup. The cast gives null for a missing child as well as for
  // one of another type, and both end in the log line.
  if (auto* shop = scene ? dynamic_cast<PetShop*>(scene->getChildByTag(TAG_PETSHOP)) : nullptr)
    shop->refreshGrid();
  else
    noScreen("pet dialog purchase");
}

void GameLinks::petSiteOpened() {
  if (auto shop = PetManager::shareManager()->petShopLayer.lock()) {
    shop->addButton();
    shop->addPointBg();
  } else {
    noScreen("pet shop sites");
  }
}

// The number is not passed in as it is for petBought: it is read from the pet manager when the
// reply is handled, not when the request was sent.
void GameLinks::petPlaced() {
  PetManager* pets = PetManager::shareManager();
  if (auto shop = pets->petShopLayer.lock())
    shop->setPetPic(pets->pendingNum);
  else
    noScreen("pet shop site");
}

void GameLinks::scoreMultiplied() {
  if (AccountUI* settlement = AccountUI::openSettlement())
    settlement->refreshTheScore();
  else
    noScreen("settlement score");
}
