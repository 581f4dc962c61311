#pragma once
// The screens' side of what the data and server layers ask of the layers above them. The
// composition root (AppDelegate) owns the one instance and installs it in both layers at start-up;
// every call is forwarded to the scene manager, the server layer or the open screen it concerns.
#include "data/DataLink.h"
#include "net/NetLink.h"

class GameLinks : public DataLink, public NetLink {
 public:
  // --- what the data layer asks -----------------------------------------------------------
  void claimTaskReward(int uid, int messageId) override;
  void downloadPicture(const std::string& address) override;
  bool showAchievePopup(int index) override;

  // --- what the server layer asks ---------------------------------------------------------
  void addWaitingProgress(int opacity, eng::Vec2 position, const std::string& text) override;
  void removeWaitingProgress() override;
  void showTk(FRAMETYPE kind, REWARDTYPE reward, int a, int b, const std::string& s1, bool flag, const std::string& s2,
              int c) override;
  void showModifyName() override;
  void setGetReward(const std::vector<int>& kinds, const std::vector<int>& amounts) override;
  void setBuchangShown(int shown) override;
  eng::Scene* getCurrentRuningScene() override;
  RoundLink* getRoundLink() override;
  void petUpgraded() override;
  void petBought(int pendingNum) override;
  void petSiteOpened() override;
  void petPlaced() override;
  void scoreMultiplied() override;

  // Puts both halves in place, or takes them away (null).
  static void install(GameLinks* links);
};
