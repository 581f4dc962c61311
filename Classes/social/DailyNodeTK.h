#pragma once
// The weekly login box: seven day tiles with each day's reward, today's lit, the earlier ones
// marked as taken, and one button that claims today's reward and closes the box. While it is
// up it takes every touch, so the main menu below waits.
#include <memory>

#include "eng/Layer.h"
#include "ui/FrameTypes.h"

class STBButton;

class DailyNodeTK : public eng::Layer {
 public:
  static constexpr int kDays = 7;
  static constexpr int kTouchPriority = -129;
  static constexpr int kMenuTouchPriority = -130;
  // Children of the box.
  static constexpr int kTagDim = 1;
  static constexpr int kTagFrame = 2;
  // Children of the frame: the menu, and the tile of day i (1..7) as kTagFirstTile + i - 1.
  static constexpr int kTagMenu = 3;
  static constexpr int kTagFirstTile = 10;
  // The confirm button, in the menu.
  static constexpr int kTagConfirm = 1;
  // Children of a tile.
  static constexpr int kTagTileBack = 1;
  static constexpr int kTagTileIcon = 2;
  static constexpr int kTagTileAmount = 3;
  static constexpr int kTagTileDay = 4;
  static constexpr int kTagTileMark = 5;  // today's mark or the earlier days' caption

  static constexpr float kFrameWidth = 689, kFrameHeight = 630;

  static std::shared_ptr<DailyNodeTK> create() { return eng::create<DailyNodeTK>(); }
  DailyNodeTK();
  ~DailyNodeTK() override;
  bool init() override;

  void menuAllCallback(STBButton* button);
  bool onTouchBegan(eng::Touch* touch) override;

  // The reward kind of a login day (mint, hearts on day 4, diamonds on day 7) and its icon.
  static FRAMETYPE rewardKind(int day);
  static const char* rewardIcon(int day);
  // The login day the box works with: the profile's, kept inside 1..7 so that a day the server
  // should never send still shows a week and pays a day of it.
  static int loginDay(int loginTimes);

  eng::Node* tileOf(int day) const;

 private:
  void addTile(int day, int today, int amount, eng::Vec2 at);

  eng::Node* frame_ = nullptr;
  bool claimed_ = false;
};
