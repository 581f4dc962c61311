#pragma once
// What the profile and the catalogue ask of the layers above them: a claim sent to the server, a
// picture fetched, an achievement shown on screen. The data layer declares it and never names the
// server layer or a screen; the composition root installs the one implementation at start-up.
// Until one is installed every call is dropped with a log line, so data can be filled and judged
// on its own.
#include <string>

class DataLink {
 public:
  virtual ~DataLink() = default;

  // Claims the mint of daily task `messageId` for player `uid` ("/logic/getReward.php", type 2).
  virtual void claimTaskReward(int uid, int messageId) = 0;
  // Fetches a picture address into the writable directory; the picture handler hands the file
  // back through `GameDataManager::setHeadPicName`.
  virtual void downloadPicture(const std::string& address) = 0;
  // Puts the announcement pop-up of achievement `index` on the running scene. False when there is
  // no scene to show it on or a pop-up is already showing: the announcement then waits.
  virtual bool showAchievePopup(int index) = 0;

  // Null uninstalls.
  static void install(DataLink* link);
  // The installed link, or one that drops every call with a log line.
  static DataLink& get();
};
