#pragma once
// The stage map: the thirty stages of a round as a road up a tall map of five pictures. At the end
// of a round the monsters beaten topple one after another and the map scrolls to the last of
// them; from the main menu it shows the player's best stage, can be dragged and has a way back.
#include <array>
#include <memory>
#include <string>

#include "Base/Blockable.h"
#include "eng/Layer.h"

namespace eng {
class Menu;
}
class MonsterBottom;

class MonsterMap : public eng::Layer, public Blockable {
 public:
  static constexpr int kStages = 30;
  static constexpr int kPictures = 5;
  static constexpr int kTagContainer = 1;
  static constexpr int kTagBackMenu = 2;
  static constexpr int kTagBackButton = 1;
  static constexpr float kPictureScale = 1.25f;
  static constexpr float kScrollPerStage = 0.2f;
  static constexpr float kToppleStep = 0.1f;
  // How far down the map may be dragged, and where a drag past either end comes to rest.
  static constexpr float kLowest = -5120, kHighest = 0;
  static constexpr float kLowestRest = -5110, kHighestRest = -10;
  // A show for the last boss centres the point this far below stage 29's base, so that the boss
  // on top of the road is in sight too.
  static constexpr float kLastBossBelow = 130;
  static constexpr int kBackEffect = 32;
  // Right after the menus' priority: the way back answers first, any other touch is a drag.
  static constexpr int kTouchPriority = -127;

  static std::shared_ptr<MonsterMap> create() { return eng::create<MonsterMap>(); }
  bool init() override;
  ~MonsterMap() override;

  // Builds the bases for `stage`; the main menu then takes touches, a round runs its show.
  void setJieDian(int stage);
  // The main menu's way in: touch on, the player's best stage.
  void showBestStage();
  // The end-of-round show.
  void showChuangGuan();
  // The back button and dragging on or off.
  void setBlock(bool on) override;
  void setTouchIsEnable() { setBlock(true); }
  // The back button (main menu).
  void backMainMenu();

  bool onTouchBegan(eng::Touch* touch) override;
  void onTouchMoved(eng::Touch* touch) override;

  // --- rules ------------------------------------------------------------------------------
  // Stage i's place as fractions of the map picture's size (the table, times 1.25).
  static eng::Vec2 stageFraction(int stage);
  // Stage i's base in the container.
  eng::Vec2 basePosition(int stage) const;
  // The stage the show runs for: the round's stage, taken modulo 30 above the last boss.
  static int showStage(int stage);
  // The container's y that brings stage b − 1 to the screen's centre (b = 30: 130 below it).
  float showScrollY(int showStage) const;
  // The container's y after a drag that would take it to `y`.
  static float dragTo(float y);
  // The container's y that shows `stage` at the screen's centre, within the drag's range.
  float viewY(int stage) const;

  eng::Node* getContainer() const { return container_; }
  // 1-based; null outside 1..30 or before setJieDian.
  MonsterBottom* getBase(int stage) const;
  int getReachedStage() const { return reached_; }
  eng::Menu* getBackMenu() const;
  // The five map pictures, "Background/z_map1.png" ... "Background/z_map5.png".
  static std::string pictureName(int n);

 private:
  std::array<eng::Vec2, kStages> positions_{};
  std::array<MonsterBottom*, kStages> bases_{};
  eng::Node* container_ = nullptr;
  eng::Vec2 lastTouch_;
  int reached_ = 0;
  eng::Size mapSize_;
};
