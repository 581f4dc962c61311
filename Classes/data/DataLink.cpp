/*
 * Keeps the one installed link and hands out a logging fallback while there is none, so callers of
 * get need no null test.
 */
#include "data/DataLink.h"

#include "eng/Log.h"

namespace {

class Unattached final : public DataLink {
 public:
  void claimTaskReward(int, int messageId) override {
    eng::log("data: no server layer; the claim of task %d is not sent", messageId);
  }
  void downloadPicture(const std::string& address) override {
    eng::log("data: no server layer; picture \"%s\" is not fetched", address.c_str());
  }
  bool showAchievePopup(int) override { return false; }
};

Unattached gUnattached;
DataLink* gLink = nullptr;

}  // namespace

// The link is not owned: it must outlive its installation.
void DataLink::install(DataLink* link) { gLink = link; }

DataLink& DataLink::get() { return gLink ? *gLink : gUnattached; }
