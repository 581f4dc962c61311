#pragma once
// The player's profile: the client's copy of the account the server owns, the few values that
// live for one login, and the settings the device keeps between runs.
#include <string>

#include "data/UserSelf.h"

class UserManager {
 public:
  // The first call in a process writes the store's defaults when this device has none yet.
  static UserManager* shareManager();
  static void destroy();

  // A copy: changing it changes nothing here.
  UserSelf getUserInfo() const { return self_; }

  // Overwrites the record from a "userInfo" text, picks the head picture (starting its download
  // when it is not on the device yet) and creates this device's achievement pop-up flags once.
  void freshUserData(const std::string& text);
  // The four bullet fields from a "bullentInfo" text.
  void freshBulletData(const std::string& text);
  // Only the location of a "userInfo" text (the coordinate reply).
  void freshLocationData(const std::string& userInfoText);

  void initName(const std::string& name, const std::string& picNumber);
  void initUserPicName(const std::string& file);
  static std::string getHeadPicName(int n);

  // A downloaded picture has been stored as `file`: it becomes the head when it is the picture
  // the profile asked for. True when it was.
  bool freshHeadPicFile(const std::string& url, const std::string& file);
  // The head picture file to show for a picture text as the server sends it: empty gives the
  // default head, a number the head picture of that number, an address its stored copy. An address not stored
  // yet gives the default head and sets `fetch` when the address names a file that can hold it.
  static std::string headFileFor(const std::string& img, bool* fetch);
  // The device file of a picture address: the writable directory and the text after the last
  // '/'. Empty when that text cannot name a file ("", "." or "..").
  static std::string localPicPath(const std::string& url);

  int getUserPropsNumsByPROPSTYPE(int type) const { return self_.propOwned(type); }
  void initUserProNums(int type, int owned, int used) { self_.setPropNums(type, owned, used); }
  int getUserUsePropsTotal() const { return self_.propsUsedSum(); }

  // The level for an experience total, with the level needs of the formulas.
  static int getGrdeCalByExprice(int experience);

  int getTotalExPerice() const { return self_.experience; }
  int getTotalMints() const { return self_.mints; }
  int getTotalCrytal() const { return self_.crystals; }
  int getUserOwnLoveHeartNums() const { return self_.hearts; }
  int getUid() const { return self_.uid; }
  void addMintNums(int delta) { self_.mints += delta; }
  void setCrytalNums(int delta) { self_.crystals += delta; }
  // A heart spent on a round, or given back when the round could not start.
  void addLoveHeartNums(int delta) { self_.hearts += delta; }
  void setPetDataMintNums(int value) { self_.mints = value; }
  void setPetDataCrytalNums(int value) { self_.crystals = value; }

  void setEmailNums(const std::string& text);
  int getEmailNums() const { return emailNums_; }
  void setIsShare(int value) { isShare_ = value != 0; }
  bool getIsShare() const { return isShare_; }

  bool getBackgroundMusic() const;
  bool getEffectMusic() const;
  // Each flips its stored switch and flushes.
  void setBackgroundMusic();
  void setEffectMusic();
  bool getIsFreshMan() const;
  void setIsFreshMan(bool value);
  // A stored index of 0 or less is repaired to 1.
  int getBestLevelPicIndex();
  void setBestLevelPicIndex(int index);

  void setTaday_login(bool value) { rankingFirstView_ = value; }
  bool getTaday_login() const { return rankingFirstView_; }
  void setSignInPending(bool value) { signInPending_ = value; }
  bool getSignInPending() const { return signInPending_; }

  // Logging in again: the defaults when the device lost them, nobody logged in, and the
  // once-per-login values armed again. The record keeps its values until the next login reply.
  void loadingAgin();

  // The store key of a player's achievement pop-up flag for slot n.
  static std::string achieveShowKey(int uid, int slot);

 private:
  UserManager();
  static void writeStoreDefaults();
  void createAchieveFlags(int uid);
  void applyHeadPic();

  UserSelf self_;
  int emailNums_ = 0;
  bool isShare_ = false;
  bool signInPending_ = true;
  bool rankingFirstView_ = true;
};
