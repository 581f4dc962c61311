#pragma once
// What the server layer asks of the screens above it: the waiting indicator, the message frame,
// the overlays a reply opens, the running round, and the open screens a reply refreshes. The
// server layer declares it and never names a screen; the composition root installs the one
// implementation at start-up. Until one is installed every call is dropped with a log line, so
// requests and replies can be handled on their own.
#include <string>
#include <vector>

#include "eng/Types.h"
#include "ui/FrameTypes.h"

namespace eng {
class Scene;
}
class RoundLink;

class NetLink {
 public:
  virtual ~NetLink() = default;

  // --- the frame ------------------------------------------------------------------------
  virtual void addWaitingProgress(int opacity, eng::Vec2 position, const std::string& text) = 0;
  virtual void removeWaitingProgress() = 0;
  virtual void showTk(FRAMETYPE kind, REWARDTYPE reward, int a, int b, const std::string& s1, bool flag,
                      const std::string& s2, int c) = 0;
  virtual void showModifyName() = 0;
  // The pending reward list the message frame shows, and its compensation flag.
  virtual void setGetReward(const std::vector<int>& kinds, const std::vector<int>& amounts) = 0;
  virtual void setBuchangShown(int shown) = 0;
  // The scene overlays go on; null before the first scene runs.
  virtual eng::Scene* getCurrentRuningScene() = 0;
  // The round director while one lives, else null.
  virtual RoundLink* getRoundLink() = 0;

  // --- open screens a reply refreshes; each does nothing when its screen is not open ------
  // The pet information dialog after an upgrade (`PetTK_PInfo::petUP`).
  virtual void petUpgraded() = 0;
  // The pet information dialog after a purchase of pet `pendingNum` (`PetTK_PInfo::addBuyTK`).
  virtual void petBought(int pendingNum) = 0;
  // The pet shop after a site was opened (`PetShop::addButton`, `PetShop::addPointBg`).
  virtual void petSiteOpened() = 0;
  // The pet shop after a pet was placed (`PetShop::setPetPic`).
  virtual void petPlaced() = 0;
  // The settlement after the score multiplier was bought.
  virtual void scoreMultiplied() = 0;

  // Null uninstalls.
  static void install(NetLink* link);
  // The installed link, or one that drops every call with a log line.
  static NetLink& get();
};
