/*
 * Changes scenes, opens overlays on the running scene and walks the player through the
 * announcement and sign-in steps. Screen classes are registered once in the constructor as
 * factories, and a table gives each overlay its tag, z-order, placement and shielding. openOverlay
 * combines the two: it clears an older copy, shields the main layer, then creates, places,
 * prepares and adds the new one. Overlays, waiting signs and frames are direct children of the
 * running scene, found again by tag, so they belong to that scene and not to this object. A
 * pending reward list kept here decides what showTk displays.
 */
#include "Base/SceneManager.h"

#include <array>

#include "Base/GameScene.h"
#include "Base/LoadingGame.h"
#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "lobby/GoodsMenu.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/ReadyBoard.h"
#include "lobby/freshmanGuide.h"
#include "pets_shops/GoldShop.h"
#include "pets_shops/PetShop.h"
#include "pets_shops/TiliShop.h"
#include "pets_shops/ToolTuiSong.h"
#include "pets_shops/ZuanshiShop.h"
#include "round/MonsterMap.h"
#include "social/Achievement.h"
#include "social/AlterBox.h"
#include "social/Announcement.h"
#include "social/AnnountmentTextDialog.h"
#include "social/DailyNodeTK.h"
#include "social/DailyQuestNode.h"
#include "social/Emailbox.h"
#include "social/OptionMenu.h"
#include "social/QandA.h"
#include "social/WeeklyBenefits.h"
#include "ui/Frame.h"
#include "ui/WaitingProgress.h"

namespace {

SceneManager* gSceneManager = nullptr;
constexpr float kSceneFade = 0.5f;
// Where the sliding overlays wait before they move in.
const eng::Vec2 kBelowScreen(0, -1000);

using P = SceneManager::Placement;
// clang-format off
const std::array<SceneManager::OverlayRow, SCREEN_COUNT> kOverlays = {{
    {SCREEN_CRYTALSHOP,        TAG_CRYTALSHOP,     10,  true,  P::AsBuilt,     true},
    {SCREEN_LOVEHEARTSHOP,     TAG_LOVEHEARTSHOP,  10,  true,  P::AsBuilt,     true},
    {SCREEN_MINTSHOP,          TAG_MINTSHOP,       10,  true,  P::AsBuilt,     true},
    {SCREEN_OPTION,            TAG_OPTION,         4,   true,  P::AsBuilt,     false},
    {SCREEN_EMAILBOX,          TAG_EMAILBOX,       4,   true,  P::BelowScreen, false},
    {SCREEN_MODIFYNAME,        TAG_MODIFYNAME,     4,   true,  P::Centre,      false},
    {SCREEN_FRESHMANGUIDE,     TAG_FRESHMANGUIDE,  5,   false, P::AsBuilt,     false},
    {SCREEN_ANNOUNCEMENT_TEXT, TAG_ANNOUNCEMENT,   100, true,  P::Origin,      false},
    {SCREEN_ANNOUNCEMENT_PIC,  TAG_ANNOUNCEMENT,   100, true,  P::Origin,      false},
    {SCREEN_DAILYSIGN,         TAG_DAILYSIGN,      100, false, P::AsBuilt,     false},
    {SCREEN_QDA,               TAG_QDA,            10,  false, P::AsBuilt,     false},
    {SCREEN_PETSHOP,           TAG_PETSHOP,        4,   true,  P::BelowScreen, false},
    {SCREEN_TOOLTUISONG,       eng::kInvalidTag,   4,   true,  P::BelowScreen, false},
    {SCREEN_MONSTERMAP,        eng::kInvalidTag,   906, true,  P::Origin,      false},
    // The main menu's panels are placed by the main menu itself; these rows only name them.
    {SCREEN_MAINBOARD,         2,                  1,   false, P::AsBuilt,     false},
    {SCREEN_READYBOARD,        3,                  3,   false, P::BelowScreen, false},
    {SCREEN_GOODSMENU,         4,                  4,   false, P::AsBuilt,     false},
    {SCREEN_DAILYQUEST,        10,                 4,   false, P::BelowScreen, false},
    {SCREEN_WEEKLYBENEFITS,    10,                 4,   false, P::BelowScreen, false},
    {SCREEN_ACHIEVEMENT,       11,                 4,   false, P::BelowScreen, false},
}};
// clang-format on

constexpr std::array<int, 3> kShopTags = {TAG_CRYTALSHOP, TAG_LOVEHEARTSHOP, TAG_MINTSHOP};

}  // namespace

// Created on first use with all factories registered. After destroy, the next call builds a fresh
// instance with an empty reward list, and pointers kept from before are dangling.
SceneManager* SceneManager::sharedManager() {
  if (!gSceneManager) gSceneManager = new SceneManager();
  return gSceneManager;
}

void SceneManager::destroy() {
  delete gSceneManager;
  gSceneManager = nullptr;
}

// The list is sized up front because setScreenFactory assigns by index and never grows it.
SceneManager::SceneManager() : screens_(SCREEN_COUNT) {
  // Screen classes join here, one line each, as they are built:
  //   setScreenFactory(SCREEN_EMAILBOX, screenOf<Emailbox>(&Emailbox::showEmailBox));
  setScreenFactory(SCREEN_FRESHMANGUIDE, screenOf<freshmanGuide>());
  setScreenFactory(SCREEN_MODIFYNAME, screenOf<AlterBox>());
  setScreenFactory(SCREEN_MONSTERMAP, screenOf<MonsterMap>(&MonsterMap::showBestStage));
  setScreenFactory(SCREEN_MAINBOARD, screenOf<MainBeginBoard>());
  setScreenFactory(SCREEN_GOODSMENU, screenOf<GoodsMenu>());
  setScreenFactory(SCREEN_READYBOARD, screenOf<ReadyBoard>(&ReadyBoard::showReadyBoard));
  setScreenFactory(SCREEN_TOOLTUISONG, screenOf<ToolTuiSong>(&ToolTuiSong::showToolTuiSong));
  setScreenFactory(SCREEN_PETSHOP, screenOf<PetShop>(&PetShop::showPetBox));
  setScreenFactory(SCREEN_CRYTALSHOP, screenOf<ZuanshiShop>(&ZuanshiShop::showShop));
  setScreenFactory(SCREEN_MINTSHOP, screenOf<GoldShop>(&GoldShop::showShop));
  setScreenFactory(SCREEN_LOVEHEARTSHOP, screenOf<TiliShop>(&TiliShop::showShop));
  setScreenFactory(SCREEN_DAILYSIGN, screenOf<DailyNodeTK>());
  setScreenFactory(SCREEN_DAILYQUEST, screenOf<DailyQuestNode>());
  setScreenFactory(SCREEN_ACHIEVEMENT, screenOf<Achievement>(&Achievement::slideIn));
  setScreenFactory(SCREEN_OPTION, screenOf<OptionMenu>());
  setScreenFactory(SCREEN_QDA, screenOf<QandA>());
  setScreenFactory(SCREEN_WEEKLYBENEFITS, screenOf<WeeklyBenefits>());
  setScreenFactory(SCREEN_EMAILBOX, screenOf<Emailbox>(&Emailbox::showEmailBox));
  setScreenFactory(SCREEN_ANNOUNCEMENT_TEXT, screenOf<AnnountmentTextDialog>());
  setScreenFactory(SCREEN_ANNOUNCEMENT_PIC, screenOf<Announcement>());
}

eng::Scene* SceneManager::getCurrentRuningScene() const { return eng::Director::getInstance()->getRunningScene(); }

void SceneManager::replaceWithScene(int to, int from) {
  (void)from;
  // Stored first: code that runs while the new scene is built already sees where we are going.
  current_ = to;
  auto* director = eng::Director::getInstance();
  // Done before the switch builds the new scene, so the purge cannot touch what that scene loads.
  director->purgeCachedData();
  switch (to) {
    case SCENE_LOADING:
      director->replaceSceneWithFade(LoadingGame::scene(), kSceneFade);
      // Depends on the scene number stored above, since setBgMusic chooses the track from the
      // current scene and not from an argument.
      MusicManager::sharedManager()->setBgMusic();
      break;
    case SCENE_MAINMENU:
      director->replaceSceneWithFade(MainMenuScene::scene(), kSceneFade);
      MusicManager::sharedManager()->setBgMusic();
      break;
    case SCENE_GAME:
      // The round chooses its own music when it begins.
      director->replaceScene(GameScene::scene());
      break;
    // A number without a case changes the stored scene number and purges the caches, but the
    // running scene stays.
    default: break;
  }
}

// ---- the screen registry ------------------------------------------------------------------

void SceneManager::setScreenFactory(SCREENID id, ScreenFactory factory) {
  // An id outside the list is ignored. Registering an id again replaces its earlier factory.
  if (id < 0 || id >= SCREEN_COUNT) return;
  screens_[static_cast<size_t>(id)] = std::move(factory);
}

// The range test comes first and guards the indexing. Only create counts: a screen registered
// without a prepare step is still available.
bool SceneManager::hasScreen(SCREENID id) const {
  return id >= 0 && id < SCREEN_COUNT && static_cast<bool>(screens_[static_cast<size_t>(id)].create);
}

// Returns the screen neither placed, prepared nor added to a scene; the caller does all three and
// must expect null for an id with no factory.
eng::NodePtr SceneManager::createScreen(SCREENID id) const {
  if (!hasScreen(id)) return nullptr;
  return screens_[static_cast<size_t>(id)].create();
}

void SceneManager::prepareScreen(SCREENID id, eng::Node& screen) const {
  if (id < 0 || id >= SCREEN_COUNT) return;
  auto& prepare = screens_[static_cast<size_t>(id)].prepare;
  if (prepare) prepare(screen);
}

// Rows are picked by position, so kOverlays must follow the order of SCREENID; the id column is
// not compared here. An id out of range gets row 0 just to have a valid reference, and openOverlay
// still rejects it through hasScreen.
const SceneManager::OverlayRow& SceneManager::overlayRow(SCREENID id) {
  if (id < 0 || id >= SCREEN_COUNT) return kOverlays[0];
  return kOverlays[static_cast<size_t>(id)];
}

// ---- overlays -----------------------------------------------------------------------------

void SceneManager::openOverlay(SCREENID id) {
  const OverlayRow& row = overlayRow(id);
  eng::Scene* scene = getCurrentRuningScene();
  if (!scene) return;
  // A screen whose class is not in the game yet opens nothing, and in particular does not
  // shield: nobody would ever post the 1 that unshields.
  if (!hasScreen(id)) {
    eng::logOnce("screen-missing-" + std::to_string(id), "overlay %d: no screen class yet", static_cast<int>(id));
    return;
  }
  // Rows with the invalid tag skip both the removal and the duplicate check, so each call adds
  // another layer that cannot be looked up by tag.
  if (row.tag != eng::kInvalidTag) {
    if (row.shop) {
      // The shops exclude each other: opening the mint shop also removes an open crystal or heart
      // shop, so at most one remains.
      for (int t : kShopTags) scene->removeChildByTag(t);
    } else {
      scene->removeChildByTag(row.tag);
    }
    // If a child with this tag is still there after the removal, give up before shielding. The two
    // announcement screens share one tag, so this covers them as a pair.
    if (scene->getChildByTag(row.tag)) return;
  }
  // Posted before the layer exists, so a new layer that observes this name does not receive the 0
  // meant for what lies beneath it.
  if (row.shields) eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 0);
  eng::NodePtr layer = createScreen(id);
  if (!layer) return;
  switch (row.placement) {
    case Placement::AsBuilt: break;
    case Placement::Origin: layer->setPosition(0, 0); break;
    case Placement::BelowScreen: layer->setPosition(kBelowScreen); break;
    case Placement::Centre: layer->setPosition(VisibleRect::center()); break;
  }
  // Comes after placement, so a prepare step that moves the layer starts from the position set
  // above. The layer has no parent yet at this point and cannot reach the scene through one.
  prepareScreen(id, *layer);
  if (row.tag != eng::kInvalidTag)
    scene->addChild(layer, row.zOrder, row.tag);
  else
    scene->addChild(layer, row.zOrder);
}

// Looks only at direct children of the running scene, which is where openOverlay puts the shops.
bool SceneManager::getIsExitShop() const {
  eng::Scene* scene = getCurrentRuningScene();
  if (!scene) return false;
  for (int t : kShopTags)
    if (scene->getChildByTag(t)) return true;
  return false;
}

void SceneManager::showFreshmanGuide() {
  // Once per player: a new player who ended the tutorial but has not used a prop yet (the first
  // round never started) is not walked through it again.
  auto* user = UserManager::shareManager();
  if (user->getUserUsePropsTotal() != 0 || !user->getIsFreshMan()) return;
  openOverlay(SCREEN_FRESHMANGUIDE);
}

void SceneManager::removeFreshManGuide() {
  eng::Scene* scene = getCurrentRuningScene();
  if (!scene) return;
  if (eng::Node* guide = scene->getChildByTag(TAG_FRESHMANGUIDE)) {
    guide->removeAllChildrenWithCleanup(true);
    scene->removeChild(guide, true);
  }
}

// Shared by both waiting signs. The first sign under a tag wins: a second call with another text
// changes nothing, and calls are not counted, so after two adds a single remove takes the sign
// down.
void SceneManager::addProgress(int tag, int zOrder, int opacity, eng::Vec2 position, const std::string& text) {
  eng::Scene* scene = getCurrentRuningScene();
  if (!scene || scene->getChildByTag(tag)) return;
  auto progress = WaitingProgress::create();
  if (!progress) return;
  progress->setOpc(opacity);
  if (text.empty())
    progress->showWaitProgress();
  else
    progress->showTextDot(text);
  progress->setPosition(position);
  scene->addChild(progress, zOrder, tag);
}

void SceneManager::addWaitingProgress(int opacity, eng::Vec2 position, const std::string& text) {
  // Order 200 lies above the announcements at 100 and the frame at 101, but below the monster map
  // at 906.
  addProgress(TAG_WAITING, 200, opacity, position, text);
}

void SceneManager::removeWaitingProgress() {
  if (eng::Scene* scene = getCurrentRuningScene()) scene->removeChildByTag(TAG_WAITING);
}

void SceneManager::addRankProgress(int opacity, eng::Vec2 position, const std::string& text) {
  // Has its own tag, so it can be up together with the general waiting sign and is removed
  // separately. Order 8 keeps it below the shops at 10.
  addProgress(TAG_RANKWAITING, 8, opacity, position, text);
}

void SceneManager::removeRankProgress() {
  if (eng::Scene* scene = getCurrentRuningScene()) scene->removeChildByTag(TAG_RANKWAITING);
}

// First step of the entry flow. Kind 0 opens the text dialog and kind 1 the picture, and the flow
// pauses there until something asks for the sign-in step. With no announcement it goes on to that
// step directly; with any other kind it ends here.
void SceneManager::showAnnouncementDialog() {
  auto* data = GameDataManager::sharedManager();
  if (data->IsHaveAnnouncement()) {
    const int kind = data->getAnnounceType();
    if (kind != 0 && kind != 1) return;
    const SCREENID screen = kind == 0 ? SCREEN_ANNOUNCEMENT_TEXT : SCREEN_ANNOUNCEMENT_PIC;
    // An announcement screen not in the game yet would end the flow here: nobody would ever
    // close it and ask for the sign-in step, so the flow goes straight on to it.
    if (hasScreen(screen)) {
      openOverlay(screen);
      return;
    }
    eng::logOnce("announcement-skipped", "announcement %d: no screen yet, on to the sign-in", kind);
  }
  removeWaitingProgress();
  // No dialog is left to post the 1 on this path, so it is posted here to give the main layer its
  // touch back.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  showEveryWeekRewardBox();
}

bool SceneManager::dailyLoginRewarded() const { return GameDataManager::sharedManager()->getWeekLoadIsRaward() != 0; }

void SceneManager::showEveryWeekRewardBox() {
  // Once the daily reward has been taken there is no box to show, so this path ends with the
  // achievement notice and, for a player who has used no props, the tutorial. showFreshmanGuide
  // still checks that the player is new.
  if (dailyLoginRewarded()) {
    GameDataManager::sharedManager()->showAchieveComplete();
    if (UserManager::shareManager()->getUserUsePropsTotal() == 0) showFreshmanGuide();
    return;
  }
  eng::Scene* scene = getCurrentRuningScene();
  if (!scene) return;
  scene->removeChildByTag(TAG_DAILYSIGN);
  if (scene->getChildByTag(TAG_DAILYSIGN)) return;
  auto* user = UserManager::shareManager();
  // Testing for the screen class before the flag is cleared keeps the request pending when no
  // class is registered.
  if (!user->getSignInPending() || !hasScreen(SCREEN_DAILYSIGN)) return;
  // Cleared before the box is built, so one pending request shows it at most once, however often
  // this step is reached.
  user->setSignInPending(false);
  if (auto box = createScreen(SCREEN_DAILYSIGN)) {
    prepareScreen(SCREEN_DAILYSIGN, *box);
    scene->addChild(box, overlayRow(SCREEN_DAILYSIGN).zOrder, TAG_DAILYSIGN);
  }
}

void SceneManager::showTk(FRAMETYPE kind, REWARDTYPE reward, int a, int b, const std::string& s1, bool flag,
                          const std::string& s2, int c) {
  eng::Scene* scene = getCurrentRuningScene();
  if (!scene) return;
  // At most one frame is open at a time: a new call replaces the old frame, and FRAME_NONE merely
  // closes it.
  scene->removeChildByTag(TAG_FRAME);
  if (kind == FRAME_NONE) return;
  auto frame = Frame::create();
  if (!frame) return;
  frame->setFrameType(kind);
  frame->setRewardType(reward);
  frame->addBack();
  frame->addButton();
  // Both lists must have entries for rewards to be shown, and then a, b, the two texts, flag and c
  // go unused. The lists are not emptied here, so a later plain message needs clearGetReward
  // first.
  if (!rewardKinds_.empty() && !rewardNums_.empty())
    frame->addReward();
  else
    frame->addString(a, b, s1, flag, s2, c);
  scene->addChild(frame, 101, TAG_FRAME);
}

// ---- the pending reward list --------------------------------------------------------------

void SceneManager::setGetReward(const std::vector<int>& kinds, const std::vector<int>& amounts) {
  // Copies both lists, so the caller's vectors need not outlive the call. Call this before showTk,
  // which reads them while building the frame. Lengths are not compared: one kind with no amounts
  // makes showTk fall back to the text.
  rewardKinds_ = kinds;
  rewardNums_ = amounts;
}

void SceneManager::clearGetReward() {
  rewardKinds_.clear();
  rewardNums_.clear();
}
