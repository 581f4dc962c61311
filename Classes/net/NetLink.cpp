/*
 * Gives the server layer a link to talk to at all times, so callers of get() need no null test.
 * Before install() names a link, and again after it is given null, calls land on the Unattached
 * fallback, which shows nothing.
 */
#include "net/NetLink.h"

#include "eng/Log.h"

namespace {

class Unattached final : public NetLink {
 public:
  void addWaitingProgress(int, eng::Vec2, const std::string&) override { drop("waiting indicator"); }
  void removeWaitingProgress() override {}
  void showTk(FRAMETYPE kind, REWARDTYPE, int, int, const std::string&, bool, const std::string&, int) override {
    eng::log("server layer: no screens; message frame of kind %d not shown", static_cast<int>(kind));
  }
  void showModifyName() override { drop("nickname editor"); }
  void setGetReward(const std::vector<int>&, const std::vector<int>&) override { drop("reward list"); }
  void setBuchangShown(int) override {}
  // Null is a legal answer for the scene and for the round, so callers must test both even though
  // get() itself returns a reference.
  eng::Scene* getCurrentRuningScene() override { return nullptr; }
  RoundLink* getRoundLink() override { return nullptr; }
  void petUpgraded() override { drop("pet dialog upgrade"); }
  void petBought(int) override { drop("pet dialog purchase"); }
  void petSiteOpened() override { drop("pet shop sites"); }
  void petPlaced() override { drop("pet shop site"); }
  void scoreMultiplied() override { drop("settlement score"); }

 private:
  static void drop(const char* what) { eng::log("server layer: no screens; %s dropped", what); }
};

Unattached gUnattached;
NetLink* gLink = nullptr;

}  // namespace

// Only the pointer is stored: the caller keeps ownership and must uninstall the link before
// destroying it.
void NetLink::install(NetLink* link) { gLink = link; }

NetLink& NetLink::get() { return gLink ? *gLink : gUnattached; }
