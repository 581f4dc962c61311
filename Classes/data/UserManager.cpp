/*
 * Owns the single in-memory account record and keeps it in step with the server's texts and the
 * device store. A login text passes through freshUserData, which parses it into the record,
 * chooses a head picture file and then makes sure the achievement flags exist. Later replies
 * overwrite only their part of the record, such as bullet or location. Device settings are not
 * cached here: each getter reads the store and each setter flushes it, so they outlive both the
 * object and a change of player.
 */
#include "data/UserManager.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Base/GameUtils.h"
#include "data/DataLink.h"
#include "data/GameDataManager.h"
#include "eng/FileUtils.h"
#include "eng/UserDefault.h"

namespace {

UserManager* gUser = nullptr;

// These strings are the names under which devices already hold their values. Changing one makes
// the old value unreachable, and the setting reads as if it had never been stored.
constexpr const char* kKeyIsExit = "isExit";
constexpr const char* kKeyBackgroundMusic = "backgroundMusci";
constexpr const char* kKeyEffectMusic = "effectMusci";
constexpr const char* kKeyIsFreshMan = "isFreshMan";
constexpr const char* kKeyBestLevelPicIndex = "bestLevelPicIndex";
constexpr const char* kKeyIsExitShow = "isExitShow";
constexpr int kAchieveSlots = 8;
constexpr const char* kDefaultHeadPic = "touxiang_1.png";

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

}  // namespace

// Built on first use and without a lock. After destroy() the next call makes a fresh manager whose
// record holds the UserSelf defaults, so a pointer kept from before must not be used again.
UserManager* UserManager::shareManager() {
  if (!gUser) gUser = new UserManager();
  return gUser;
}

void UserManager::destroy() {
  delete gUser;
  gUser = nullptr;
}

UserManager::UserManager() { writeStoreDefaults(); }

void UserManager::writeStoreDefaults() {
  // Once per device: afterwards the player's own switches and the tutorial flag must survive
  // restarts and logging in again.
  eng::UserDefault* s = store();
  // The marker is itself one of the stored values: an absent key reads as false, so only a store
  // without it goes on to the writes below.
  if (s->getBoolForKey(kKeyIsExit)) return;
  s->setBoolForKey(kKeyIsExit, true);
  s->setBoolForKey(kKeyBackgroundMusic, true);
  s->setBoolForKey(kKeyEffectMusic, true);
  s->setBoolForKey(kKeyIsFreshMan, true);
  s->setIntegerForKey(kKeyBestLevelPicIndex, 1);
  s->flush();
}

// Player 7 and slot 3 give "7isShowAchieve3". Two ints of at most 11 characters each and the fixed
// part fit the buffer with room to spare.
std::string UserManager::achieveShowKey(int uid, int slot) {
  char key[64];
  std::snprintf(key, sizeof key, "%disShowAchieve%d", uid, slot);
  return key;
}

void UserManager::createAchieveFlags(int uid) {
  // Once per device, not per player: a second player on this device finds his keys absent,
  // which reads the same as false.
  eng::UserDefault* s = store();
  if (s->getBoolForKey(kKeyIsExitShow)) return;
  s->setBoolForKey(kKeyIsExitShow, true);
  for (int n = 0; n < kAchieveSlots; ++n) s->setBoolForKey(achieveShowKey(uid, n), false);
  s->flush();
}

int UserManager::getGrdeCalByExprice(int experience) {
  return UserSelf::levelForExperience(experience, GameDataManager::upLevelneedExpericeByGrade);
}

// The order matters: readUserInfo sets headPicSpec, which applyHeadPic reads, and uid, which
// becomes part of the flag keys.
void UserManager::freshUserData(const std::string& text) {
  self_.readUserInfo(text, GameDataManager::upLevelneedExpericeByGrade);
  applyHeadPic();
  createAchieveFlags(self_.uid);
}

std::string UserManager::headFileFor(const std::string& img, bool* fetch) {
  if (fetch) *fetch = false;
  if (img.empty()) return kDefaultHeadPic;
  // Text without "http" anywhere is taken as a picture number: "12" gives touxiang_12.png, and
  // text that does not start with a number gives touxiang_0.png.
  if (img.find("http") == std::string::npos) return getHeadPicName(std::atoi(img.c_str()));
  std::string local = localPicPath(img);
  if (!local.empty() && isFileExist(local.c_str())) return local;
  // Shown until the download has been stored; an address that names no file cannot be stored.
  if (fetch) *fetch = !local.empty();
  return kDefaultHeadPic;
}

// Puts a showable file in place at once, even while the real picture is still to be downloaded;
// freshHeadPicFile swaps it in afterwards.
void UserManager::applyHeadPic() {
  bool fetch = false;
  self_.headPicFile = headFileFor(self_.headPicSpec, &fetch);
  if (fetch) DataLink::get().downloadPicture(self_.headPicSpec);
}

// "a/b/Face.PNG" gives the writable directory plus "Face.PNG"; text without a slash is used whole.
// An ending followed by anything else, as in "face.png?s=1", gives an empty path, so headFileFor
// shows the default picture and asks for no download.
std::string UserManager::localPicPath(const std::string& url) {
  size_t slash = url.rfind('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  // Addresses come from other players (their head pictures) and from the server; the writable
  // directory also holds the game's own files, so only a picture's name may be written there.
  std::string lower = name;
  // Only the copy used for the comparison is lowered; the returned name keeps its case. The cast
  // is needed because tolower is undefined for negative char values, which non-ASCII bytes can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto endsWith = [&](std::string_view tail) {
    // Strictly longer, so a bare ".png" with no name before it is refused.
    return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (!endsWith(".png") && !endsWith(".jpg") && !endsWith(".jpeg")) return {};
  return eng::FileUtils::getInstance()->getWritablePath() + name;
}

bool UserManager::freshHeadPicFile(const std::string& url, const std::string& file) {
  // A download can finish after the profile has moved on to another picture, or belong to another
  // player's picture. Matching the address keeps such a file from becoming this player's head.
  if (url != self_.headPicSpec) return false;
  self_.headPicFile = file;
  return true;
}

void UserManager::freshBulletData(const std::string& text) { self_.readBulletInfo(text); }

void UserManager::freshLocationData(const std::string& userInfoText) {
  // 24 is the same position as kPosLocation in UserSelf.cpp; the two must change together.
  self_.readLocation(GetStrByIndex(userInfoText, 24, '%'));
}

void UserManager::initName(const std::string& name, const std::string& picNumber) {
  self_.nickName = name;
  self_.headPicFile = getHeadPicName(std::atoi(picNumber.c_str()));
}

void UserManager::initUserPicName(const std::string& file) { self_.headPicFile = file; }

std::string UserManager::getHeadPicName(int n) {
  char name[48];
  std::snprintf(name, sizeof name, "touxiang_%d.png", n);
  return name;
}

void UserManager::setEmailNums(const std::string& text) { emailNums_ = std::atoi(text.c_str()); }

bool UserManager::getBackgroundMusic() const { return store()->getBoolForKey(kKeyBackgroundMusic); }
bool UserManager::getEffectMusic() const { return store()->getBoolForKey(kKeyEffectMusic); }

// Takes no value because it inverts what is stored: calling it twice restores the old setting.
void UserManager::setBackgroundMusic() {
  store()->setBoolForKey(kKeyBackgroundMusic, !getBackgroundMusic());
  store()->flush();
}

void UserManager::setEffectMusic() {
  store()->setBoolForKey(kKeyEffectMusic, !getEffectMusic());
  store()->flush();
}

bool UserManager::getIsFreshMan() const { return store()->getBoolForKey(kKeyIsFreshMan); }

void UserManager::setIsFreshMan(bool value) {
  store()->setBoolForKey(kKeyIsFreshMan, value);
  store()->flush();
}

int UserManager::getBestLevelPicIndex() {
  int index = store()->getIntegerForKey(kKeyBestLevelPicIndex);
  // An absent or non-positive index is written back as 1, so this getter can change the store.
  if (index > 0) return index;
  setBestLevelPicIndex(1);
  return 1;
}

void UserManager::setBestLevelPicIndex(int index) {
  store()->setIntegerForKey(kKeyBestLevelPicIndex, index);
  store()->flush();
}

void UserManager::loadingAgin() {
  writeStoreDefaults();
  // -1 is the record's value before any login. The next freshUserData replaces it with the uid
  // from the reply.
  self_.uid = -1;
  signInPending_ = true;
  rankingFirstView_ = true;
}
