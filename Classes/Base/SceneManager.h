#pragma once
// Switches between the numbered scenes and opens the shared overlays (shops, dialogs, waiting
// indicators, the message frame) on the running scene under their fixed tags.
//
// Every screen the frame creates on demand is built through one registry of factories, keyed by
// SCREENID: the overlay table below says where and how each goes (tag, z-order, shielding,
// slide-in, the one-shop rule); the factory says which class it is. A screen class joins the
// game with one `setScreenFactory` line in the constructor; until then opening it does nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base/SceneTypes.h"
#include "eng/Node.h"
#include "eng/Types.h"
#include "ui/FrameTypes.h"

// The screens built through the registry: the overlays, then the main menu's own panels.
enum SCREENID {
  SCREEN_CRYTALSHOP,         // ZuanshiShop
  SCREEN_LOVEHEARTSHOP,      // TiliShop
  SCREEN_MINTSHOP,           // GoldShop
  SCREEN_OPTION,             // OptionMenu
  SCREEN_EMAILBOX,           // Emailbox, slides in with showEmailBox
  SCREEN_MODIFYNAME,         // AlterBox
  SCREEN_FRESHMANGUIDE,      // freshmanGuide
  SCREEN_ANNOUNCEMENT_TEXT,  // AnnountmentTextDialog
  SCREEN_ANNOUNCEMENT_PIC,   // Announcement
  SCREEN_DAILYSIGN,          // DailyNodeTK
  SCREEN_QDA,                // QandA
  SCREEN_PETSHOP,            // PetShop, slides in with showPetBox
  SCREEN_TOOLTUISONG,        // ToolTuiSong, slides in with showToolTuiSong
  SCREEN_MONSTERMAP,         // MonsterMap, touch on and viewing the best level
  SCREEN_MAINBOARD,          // MainBeginBoard
  SCREEN_READYBOARD,         // ReadyBoard, slides in with showReadyBoard
  SCREEN_GOODSMENU,          // GoodsMenu
  SCREEN_DAILYQUEST,         // DailyQuestNode
  SCREEN_WEEKLYBENEFITS,     // WeeklyBenefits
  SCREEN_ACHIEVEMENT,        // Achievement
  SCREEN_COUNT
};

class RoundLink;

class SceneManager {
 public:
  static SceneManager* sharedManager();
  static void destroy();

  // --- scenes ---------------------------------------------------------------------------
  // `from` is informative only.
  void replaceWithScene(int to, int from);
  int getCurrentScene() const { return current_; }
  // The engine's running scene, where overlays go.
  eng::Scene* getCurrentRuningScene() const;

  // --- the screen registry --------------------------------------------------------------
  // `create` builds the screen; `prepare`, when set, runs once it has been placed (the
  // screen's own slide-in, or what else it needs before it is shown).
  struct ScreenFactory {
    std::function<eng::NodePtr()> create;
    std::function<void(eng::Node&)> prepare;
  };
  void setScreenFactory(SCREENID id, ScreenFactory factory);
  bool hasScreen(SCREENID id) const;
  // A new screen and its prepare step, or null when its class has not joined the game.
  eng::NodePtr createScreen(SCREENID id) const;
  void prepareScreen(SCREENID id, eng::Node& screen) const;
  // The factory of a screen class T built by T::create(), with an optional member run as the
  // prepare step: screenOf<Emailbox>(&Emailbox::showEmailBox).
  template <class T>
  static ScreenFactory screenOf(void (T::*prepare)() = nullptr) {
    ScreenFactory f;
    f.create = [] { return std::static_pointer_cast<eng::Node>(T::create()); };
    if (prepare) f.prepare = [prepare](eng::Node& n) { (static_cast<T&>(n).*prepare)(); };
    return f;
  }

  // Where and how an overlay goes on the running scene.
  enum class Placement { AsBuilt, Origin, BelowScreen, Centre };
  struct OverlayRow {
    SCREENID screen;
    int tag;  // eng::kInvalidTag: untagged, every call adds one
    int zOrder;
    bool shields;  // posts "mainLayerShielded" 0 before adding
    Placement placement;
    bool shop;  // opening it first closes every shop
  };
  static const OverlayRow& overlayRow(SCREENID id);

  // --- overlays -------------------------------------------------------------------------
  void showCrytalShop() { openOverlay(SCREEN_CRYTALSHOP); }
  void showMintNumsShop() { openOverlay(SCREEN_MINTSHOP); }
  void showLoveHeartShop() { openOverlay(SCREEN_LOVEHEARTSHOP); }
  // One of the three shops is open.
  bool getIsExitShop() const;
  void showOption() { openOverlay(SCREEN_OPTION); }
  void showEmailBox() { openOverlay(SCREEN_EMAILBOX); }
  void showPetBox() { openOverlay(SCREEN_PETSHOP); }
  void showModifyName() { openOverlay(SCREEN_MODIFYNAME); }
  void showQDA() { openOverlay(SCREEN_QDA); }
  void showToolTuiSong() { openOverlay(SCREEN_TOOLTUISONG); }
  void showMap() { openOverlay(SCREEN_MONSTERMAP); }
  // Only for a player who has used no prop and has not ended the tutorial.
  void showFreshmanGuide();
  void removeFreshManGuide();
  void showAddFriend() {}

  void addWaitingProgress(int opacity, eng::Vec2 position, const std::string& text);
  void removeWaitingProgress();
  void addRankProgress(int opacity, eng::Vec2 position, const std::string& text);
  void removeRankProgress();

  // The announcement when the catalogue holds one, else the daily sign-in step.
  void showAnnouncementDialog();
  void showEveryWeekRewardBox();

  // The message frame (tag 16); kind 12 only closes an open one.
  void showTk(FRAMETYPE kind, REWARDTYPE reward, int a = 0, int b = 0, const std::string& s1 = "", bool flag = false,
              const std::string& s2 = "", int c = 0);

  // --- the pending reward list ----------------------------------------------------------
  // Kinds are GIVEPROPTYPE values; amounts go with them one by one.
  void setGetReward(const std::vector<int>& kinds, const std::vector<int>& amounts);
  std::vector<int> getRewardType() const { return rewardKinds_; }
  std::vector<int> getRewardNum() const { return rewardNums_; }
  void clearGetReward();
  // 1 while the message frame shows the compensation block as the pending list.
  void setBuchangShown(int shown) { buchangShown_ = shown; }
  int getBuchangShown() const { return buchangShown_; }

  // --- the running round ----------------------------------------------------------------
  // The round director attaches itself while it lives (null detaches).
  void setRoundLink(RoundLink* round) { round_ = round; }
  RoundLink* getRoundLink() const { return round_; }

 private:
  SceneManager();
  void openOverlay(SCREENID id);
  void addProgress(int tag, int zOrder, int opacity, eng::Vec2 position, const std::string& text);
  bool dailyLoginRewarded() const;

  int current_ = SCENE_LOGO;
  std::vector<ScreenFactory> screens_;
  std::vector<int> rewardKinds_, rewardNums_;
  int buchangShown_ = 0;
  RoundLink* round_ = nullptr;
};
