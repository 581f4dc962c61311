#pragma once
// The main board's ranking panel: three tabs (friends, the same city, the world), each with its
// list of the best players. A list is downloaded while it is empty; the city tab first asks the
// Java part where the device is and reports it, once per login.
#include <memory>
#include <string>
#include <vector>

#include "Base/Blockable.h"
#include "data/GameDataTypes.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class Menu;
}
class STBButton;
class RankView;

// The list of one open tab.
class RankingNode : public eng::Layer {
 public:
  static constexpr int kTagList = 1000;
  static constexpr int kTagHint = 1001;
  static constexpr int kTagHintPicture = 1002;
  static constexpr int kTagComingPicture = 1003;
  static constexpr float kListWidth = 605;
  static constexpr float kFreshDelay = 1;
  static constexpr float kHeadCheck = 0.5f;
  // How long the city tab waits for the Java part's location before it goes on without it.
  static constexpr float kLocationWait = 8;
  // The earth's radius the distances are measured on, in km.
  static constexpr double kEarthRadius = 6378.137;

  static std::shared_ptr<RankingNode> create(int type, eng::Size listSize);
  bool init(int type, eng::Size listSize);
  ~RankingNode() override;

  // "rankFresh": the list built again a second later.
  void requeRankNum(const eng::NotificationPayload& payload);
  // "sendhttp_loading" while the city tab waits for the location: "longitude$latitude$city".
  void sendcity_get(const eng::NotificationPayload& payload);
  void freshRanking();

  static double rad(double degrees) { return degrees * 3.1415926 / 180; }
  // Kilometres between two points, truncated to four decimals.
  static double distance(double lat1, double lng1, double lat2, double lng2);

  int getType() const { return type_; }
  RankView* getList() const;
  void setBlock(bool enable);

 private:
  void askForLocation();
  void stopWaitingForLocation();
  void requestCityList();
  void checkHeads(float);

  int type_ = RANKING_CITY;
  eng::Size listSize_;
  bool waitingForLocation_ = false;
  bool enabled_ = true;
};

class RankingMain : public eng::Layer, public Blockable {
 public:
  static constexpr int kTagFriend = RANKING_FRIEND;
  static constexpr int kTagCity = RANKING_CITY;
  static constexpr int kTagWorld = RANKING_WORLD;
  static constexpr int kTagTabMenu = 5;
  static constexpr int kTagNode = 10;
  static constexpr int kTagTabName = 1;

  static std::shared_ptr<RankingMain> create(eng::Size panelSize) {
    auto p = std::make_shared<RankingMain>();
    return p->init(panelSize) ? p : nullptr;
  }
  bool init(eng::Size panelSize);

  // A tab button: opens its tab unless it is the open one.
  void tabPressed(STBButton* button);
  void openTab(int type);
  int getOpenTab() const { return openTab_; }
  RankingNode* getNode() const;
  STBButton* getTab(int type) const;
  void setBlock(bool enable) override;

 private:
  eng::Menu* tabs_ = nullptr;
  eng::Size panelSize_;
  int openTab_ = 0;
};
