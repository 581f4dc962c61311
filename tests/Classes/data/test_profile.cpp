// The profile: the userInfo record position by position, its prop list, the level from
// experience, the head picture and its download, the bullet record and the per-login values.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "data/DataLink.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"

namespace {

// A record with every position filled with a number of its own, so a field read from the wrong
// position shows.
std::vector<std::string> fullFields() {
  // Positions run from 0 to 32, and position i holds 100 + i, so position 5 reads 105 and position
  // 32 reads 132. The lines after the loop replace the positions that need text, a list, or a
  // number inside a range the profile enforces.
  std::vector<std::string> f(33);
  for (size_t i = 0; i < f.size(); ++i) f[i] = std::to_string(100 + i);
  f[1] = "Nick";
  f[2] = "7";
  f[4] = "3267";  // exactly enough for level 3 (1000 + 2267)
  // Positions 13 and 15 hold best stages, which are cut to 30 when stored. Left at 113 and 115
  // both would read 30, and a swap of the two could not be seen.
  f[13] = "12";
  f[15] = "25";
  // Entries are separated by '$', and each one is type*owned*used, so this says 4 owned and 2 used
  // of type 21, and 9 owned and 3 used of type 25. The other six types are left out on purpose.
  f[23] = "21*4*2$25*9*3";
  // Longitude, latitude and city name share one position, separated by '*'.
  f[24] = "116.25*39.5*Beijing";
  return f;
}

std::string join(const std::vector<std::string>& f) {
  std::string t;
  // The separator goes in front of every field but the first, so 33 fields give 32 '%' signs and
  // no empty position is added at the end.
  for (size_t i = 0; i < f.size(); ++i) t += (i ? "%" : "") + f[i];
  return t;
}

// What the profile asks of the layers above it, recorded; the game's own links come back after.
class RecordingDataLink : public DataLink {
 public:
  // The link in place is remembered in the initializer list, before the body installs this one.
  // Asked for afterwards, get() would hand back this very object and the destructor could not
  // restore the earlier link.
  RecordingDataLink() : previous_(&DataLink::get()) { DataLink::install(this); }
  // Puts the earlier link back, so that nothing calls into this object after its test has ended.
  ~RecordingDataLink() override { DataLink::install(previous_); }
  void claimTaskReward(int, int) override {}
  // Only the address is noted and no file is fetched, so a test plays the end of a download itself
  // by calling freshHeadPicFile.
  void downloadPicture(const std::string& address) override { asked.push_back(address); }
  bool showAchievePopup(int) override { return false; }
  std::vector<std::string> asked;

 private:
  // Borrowed, not owned: it must outlive this recorder, which hands it back on destruction.
  DataLink* previous_;
};

class Profile : public ::testing::Test {
 protected:
  // Members are built in the order written and destroyed in reverse: the harness exists before the
  // manager is fetched and the recorder installed, and the recorder is gone before the harness is
  // torn down. Launch is off because the tests feed the records in themselves.
  AppHarness app{AppHarness::Options{.launch = false}};
  UserManager* user = UserManager::shareManager();
  RecordingDataLink link;
  std::vector<std::string>& asked = link.asked;
};

}  // namespace

TEST_F(Profile, InitialValues) {
  UserSelf u = user->getUserInfo();
  EXPECT_EQ(u.uid, -1);
  EXPECT_EQ(u.nickName, "");
  EXPECT_EQ(u.headPicSpec, "");
  EXPECT_EQ(u.headPicFile, "");
  EXPECT_EQ(u.grade, 1);
  EXPECT_EQ(u.loginTimes, 1);
  EXPECT_EQ(u.bestLevel, 1);
  EXPECT_EQ(u.weekBestLevel, 0);
  EXPECT_EQ(u.bulletGrade, 1);
  EXPECT_EQ(u.bulletAttack, 10);
  EXPECT_EQ(u.bulletUpgradePrice, 100);
  EXPECT_EQ(u.bulletMaxGrade, 0);
  for (int type = 21; type <= 28; ++type) {
    SCOPED_TRACE(type);
    // Before any record arrives one of each type is owned, except types 26 and 27, which start at
    // 0.
    EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(type), type == 26 || type == 27 ? 0 : 1);
  }
  EXPECT_EQ(user->getUserUsePropsTotal(), 0);
  EXPECT_EQ(user->getEmailNums(), 0);
  EXPECT_FALSE(user->getIsShare());
  EXPECT_TRUE(user->getSignInPending());
  EXPECT_TRUE(user->getTaday_login());
}

TEST_F(Profile, EveryPositionOfTheRecord) {
  user->freshUserData(join(fullFields()));
  UserSelf u = user->getUserInfo();
  EXPECT_EQ(u.uid, 100);
  EXPECT_EQ(u.nickName, "Nick");
  EXPECT_EQ(u.headPicSpec, "7");
  // The short form "7" is kept as it came in headPicSpec, while the file name is worked out from
  // it.
  EXPECT_EQ(u.headPicFile, "touxiang_7.png");
  EXPECT_EQ(u.experience, 3267);
  // The grade is not a position of the record: it follows from the experience, as 1000 for level 1
  // plus 2267 for level 2 is exactly 3267.
  EXPECT_EQ(u.grade, 3);
  EXPECT_EQ(u.totalScore, 105);
  EXPECT_EQ(u.vitality, 106);
  EXPECT_EQ(u.mints, 107);
  EXPECT_EQ(u.crystals, 108);
  EXPECT_EQ(u.hearts, 109);
  EXPECT_EQ(u.roundsThisPeriod, 110);
  EXPECT_EQ(u.totalRounds, 111);
  EXPECT_EQ(u.weekBestScore, 112);
  EXPECT_EQ(u.weekBestLevel, 12);
  EXPECT_EQ(u.bestScore, 114);
  EXPECT_EQ(u.bestLevel, 25);
  EXPECT_EQ(u.loginTimes, 121);
  EXPECT_EQ(u.lastLoginTimes, 122);
  EXPECT_FLOAT_EQ(u.longitude, 116.25f);
  EXPECT_FLOAT_EQ(u.latitude, 39.5f);
  EXPECT_EQ(u.cityName, "Beijing");
  EXPECT_EQ(u.sex, 125);
  EXPECT_EQ(u.weekVigour, 126);
  EXPECT_EQ(u.weekRecharge, 127);
  EXPECT_EQ(u.frenzyTotal, 128);
  EXPECT_EQ(u.propsUsedTotal, 129);
  EXPECT_EQ(u.specialCubesTotal, 130);
  EXPECT_EQ(u.petAttacksTotal, 131);
  EXPECT_EQ(u.heartsSpentTotal, 132);
  // The getters read the same record.
  EXPECT_EQ(user->getTotalExPerice(), 3267);
  EXPECT_EQ(user->getTotalMints(), 107);
  EXPECT_EQ(user->getTotalCrytal(), 108);
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 109);
  // The bullet fields come from their own record, not this one.
  EXPECT_EQ(u.bulletGrade, 1);
  EXPECT_EQ(u.bulletAttack, 10);
}

TEST_F(Profile, DamagedRecordsReadAsZeros) {
  struct Case {
    const char* what;
    std::string text;
    int uid;
    std::string nick;
  };
  // Missing, empty and non-numeric positions must all end as 0 or empty text. The last case yields
  // 100001 empty positions, far more than the record has, and the surplus must do no harm.
  const std::vector<Case> cases = {
      {"two positions", "7%Bob", 7, "Bob"},
      {"non-numbers", "x%Bob%%%y%z%q%w%e%r%t%u%i%o%p%a%s%d%f%g%h%j%k%l%m%n%b%v%c%x%z%l%k", 0, "Bob"},
      {"empty", "", 0, ""},
      {"only separators", std::string(100000, '%'), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The full record goes in first, so a zero found afterwards was written by the damaged text
    // and is not just a value that had never been set.
    user->freshUserData(join(fullFields()));
    user->freshUserData(c.text);
    UserSelf u = user->getUserInfo();
    EXPECT_EQ(u.uid, c.uid);
    EXPECT_EQ(u.nickName, c.nick);
    // Position 2 is empty or absent in every case, which selects picture 1 as the default head.
    EXPECT_EQ(u.headPicFile, "touxiang_1.png");
    EXPECT_EQ(u.experience, 0);
    // The lowest level is 1, so zero experience does not give a grade of 0.
    EXPECT_EQ(u.grade, 1);
    // bestLevel and loginTimes are in this list too: a fresh profile starts them at 1, but a
    // record without them sets them to 0.
    for (int v : {u.totalScore,
                  u.vitality,
                  u.mints,
                  u.crystals,
                  u.hearts,
                  u.roundsThisPeriod,
                  u.totalRounds,
                  u.weekBestScore,
                  u.weekBestLevel,
                  u.bestScore,
                  u.bestLevel,
                  u.loginTimes,
                  u.lastLoginTimes,
                  u.sex,
                  u.weekVigour,
                  u.weekRecharge,
                  u.frenzyTotal,
                  u.propsUsedTotal,
                  u.specialCubesTotal,
                  u.petAttacksTotal,
                  u.heartsSpentTotal})
      EXPECT_EQ(v, 0);
    EXPECT_EQ(u.longitude, 0);
    EXPECT_EQ(u.latitude, 0);
    EXPECT_EQ(u.cityName, "");
    // No prop list: the counts of the full record stay.
    EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(21), 4);
    EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(25), 9);
  }
}

TEST_F(Profile, BestStagesStopAtTheLastBoss) {
  struct Case {
    const char* value;
    int stored;
  };
  // Values above 30 are cut to 30 while those below pass unchanged. There is no lower bound, so -4
  // is stored as it came.
  for (const Case& c : std::vector<Case>{{"45", 30}, {"30", 30}, {"29", 29}, {"-4", -4}}) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> f = fullFields();
    f[13] = c.value;
    f[15] = c.value;
    user->freshUserData(join(f));
    EXPECT_EQ(user->getUserInfo().bestLevel, c.stored);
    EXPECT_EQ(user->getUserInfo().weekBestLevel, c.stored);
  }
}

TEST_F(Profile, PropList) {
  struct Case {
    const char* what;
    std::string list;
    // Pair i belongs to type 21 + i. This is plain type order, not the order in which UserSelf
    // stores the slots.
    std::vector<std::pair<int, int>> ownedAndUsed;  // types 21..28
  };
  // Before every case: owned 5 and used 1 of everything.
  const std::vector<Case> cases = {
      {"21 and 25 only", "21*4*2$25*9*3", {{4, 2}, {5, 1}, {5, 1}, {5, 1}, {9, 3}, {5, 1}, {5, 1}, {5, 1}}},
      {"all eight",
       "21*1*0$22*2*0$23*3*0$24*4*0$25*5*0$26*6*0$27*7*0$28*8*1",
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 1}}},
      {"types outside 21..28 ignored",
       "20*9*9$29*9*9$0*9*9$x*9*9",
       {{5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}}},
      {"entry cut short", "22*7", {{5, 1}, {7, 0}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}}},
      {"empty entries", "$$$23*2*2$$", {{5, 1}, {5, 1}, {2, 2}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}}},
      {"a later entry wins", "24*1*1$24*3*0", {{5, 1}, {5, 1}, {5, 1}, {3, 0}, {5, 1}, {5, 1}, {5, 1}, {5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A list only overwrites the types it names and the manager keeps its state between cases, so
    // each case has to start again from the same counts.
    for (int type = 21; type <= 28; ++type) user->initUserProNums(type, 5, 1);
    std::vector<std::string> f = fullFields();
    // The list travels inside a whole record at position 23, so splitting by '%', '$' and '*' is
    // covered together.
    f[23] = c.list;
    user->freshUserData(join(f));
    UserSelf u = user->getUserInfo();
    int used = 0;
    for (int type = 21; type <= 28; ++type) {
      SCOPED_TRACE(type);
      // The expected pair is found by type - 21, but the stored slot has to come from propSlot:
      // type 28 is the last pair here and sits in slot 4 of props.
      auto [owned, usedOne] = c.ownedAndUsed[static_cast<size_t>(type - 21)];
      EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(type), owned);
      EXPECT_EQ(u.props[static_cast<size_t>(UserSelf::propSlot(type))].used, usedOne);
      used += usedOne;
    }
    // The total adds up the used counts of all eight types, also those the list left alone. The
    // first case gives 2+1+1+1+3+1+1+1 = 11; in "22*7" the missing used count reads 0, which makes
    // 7.
    EXPECT_EQ(user->getUserUsePropsTotal(), used);
  }
}

TEST_F(Profile, PropCountsByType) {
  // The record keeps the types in the order 21, 22, 23, 24, 28, 25, 26, 27.
  EXPECT_EQ(UserSelf::propSlot(28), 4);
  EXPECT_EQ(UserSelf::propSlot(25), 5);
  EXPECT_EQ(UserSelf::propSlot(27), 7);
  // -1 marks a type without a slot, so a caller has to check the result before using it as an
  // index.
  EXPECT_EQ(UserSelf::propSlot(20), -1);
  user->initUserProNums(PROPS_SUPERFRENZY, 6, 2);
  // Types just outside 21..28 are dropped without an error. Had either been stored, the used total
  // below would hold more than the 2 set for PROPS_SUPERFRENZY.
  user->initUserProNums(29, 9, 9);
  user->initUserProNums(20, 9, 9);
  EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(PROPS_SUPERFRENZY), 6);
  EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(29), 0);
  EXPECT_EQ(user->getUserPropsNumsByPROPSTYPE(20), 0);
  EXPECT_EQ(user->getUserUsePropsTotal(), 2);
  // Slot 4 belongs to type 28, so this also pins the number behind PROPS_SUPERFRENZY.
  EXPECT_EQ(user->getUserInfo().props[4].owned, 6);
}

TEST(ProfileLevel, FromExperience) {
  // The function gives the experience needed to leave a level, not a running total: level 2 starts
  // at 100 and level 3 at 100 + 200 = 300.
  auto need100then200 = [](int level) { return level == 1 ? 100 : 200; };
  struct Case {
    int experience, level;
  };
  // Each threshold is tried one below and exactly on it, since reaching the need is enough to
  // rise. Negative experience stays at level 1.
  for (const Case& c : std::vector<Case>{{0, 1}, {99, 1}, {100, 2}, {299, 2}, {300, 3}, {-50, 1}}) {
    SCOPED_TRACE(c.experience);
    EXPECT_EQ(UserSelf::levelForExperience(c.experience, need100then200), c.level);
  }
  // With the game's own needs: 1000, 2267, 4393, ...
  for (const Case& c : std::vector<Case>{{999, 1}, {1000, 2}, {3266, 2}, {3267, 3}, {7659, 3}, {7660, 4}}) {
    SCOPED_TRACE(c.experience);
    EXPECT_EQ(UserManager::getGrdeCalByExprice(c.experience), c.level);
  }
  // The largest total still ends, at a level whose need it no longer covers.
  int top = UserManager::getGrdeCalByExprice(2147483647);
  EXPECT_GT(top, 30);
  EXPECT_LE(GameDataManager::getlastAllNeedExperceByGrade(top - 1), 2147483647);
  // A need that pays nothing cannot be climbed forever.
  EXPECT_EQ(UserSelf::levelForExperience(500, [](int) { return 0; }), 1);
}

TEST_F(Profile, HeadPicture) {
  struct Case {
    const char* headPic;
    const char* file;
  };
  // Empty text and text that is not a number differ: the first picks the default picture 1, while
  // "abc" is read as the number 0 and gives touxiang_0.png.
  for (const Case& c : std::vector<Case>{
           {"7", "touxiang_7.png"}, {"", "touxiang_1.png"}, {"12", "touxiang_12.png"}, {"abc", "touxiang_0.png"}}) {
    SCOPED_TRACE(c.headPic);
    std::vector<std::string> f = fullFields();
    f[2] = c.headPic;
    user->freshUserData(join(f));
    EXPECT_EQ(user->getUserInfo().headPicFile, c.file);
    EXPECT_EQ(user->getUserInfo().headPicSpec, c.headPic);
  }
  EXPECT_EQ(UserManager::getHeadPicName(3), "touxiang_3.png");
}

TEST_F(Profile, HeadPictureAlreadyOnTheDevice) {
  const std::string dir = eng::FileUtils::getInstance()->getWritablePath();
  // The file has to exist before the record is read, because that is when the device is searched.
  // The unnamed stream closes at the end of this statement, so the file is complete by then.
  std::ofstream(dir + "face9.png") << "png";
  std::vector<std::string> f = fullFields();
  f[2] = "http://pics.example/u/face9.png";
  user->freshUserData(join(f));
  EXPECT_EQ(user->getUserInfo().headPicFile, dir + "face9.png");
  // A picture found locally is used at once, without a download request.
  EXPECT_TRUE(asked.empty());
}

TEST_F(Profile, HeadPictureDownloaded) {
  const std::string url = "http://pics.example/u/face3.png";
  const std::string dir = eng::FileUtils::getInstance()->getWritablePath();
  // The local name is the part of the address after the last '/', placed in the writable
  // directory.
  EXPECT_EQ(UserManager::localPicPath(url), dir + "face3.png");
  std::vector<std::string> f = fullFields();
  f[2] = url;
  user->freshUserData(join(f));
  // Until the download is reported the default head is shown, so headPicFile never names a file
  // that is still to come.
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_1.png");
  EXPECT_EQ(asked, std::vector<std::string>{url});

  // Another picture's download changes nothing; this one's becomes the head.
  EXPECT_FALSE(user->freshHeadPicFile("http://pics.example/u/other.png", dir + "other.png"));
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_1.png");
  // The address is compared with the one from the current record, so a late reply for an earlier
  // head cannot replace the present one. The return value tells whether the head changed.
  EXPECT_TRUE(user->freshHeadPicFile(url, dir + "face3.png"));
  EXPECT_EQ(user->getUserInfo().headPicFile, dir + "face3.png");
}

TEST_F(Profile, HeadPictureAddressNamingNoFile) {
  // Nothing after the last '/' (or only a directory name): no file can hold it, so nothing is
  // fetched and the default head stays.
  // Nor may an address name one of the game's own files there (the settings, say): only pictures.
  for (const char* url :
       {"http://pics.example/u/", "http://pics.example/..", "http://pics.example/.",
        "http://pics.example/UserDefault.xml", "http://pics.example/head?id=3", "http://pics.example/.png"}) {
    SCOPED_TRACE(url);
    // An empty path is the sign that an address is refused. ".png" is refused as well, because it
    // has an extension but no name in front of it.
    EXPECT_EQ(UserManager::localPicPath(url), "");
    // Requests noted for an earlier address would otherwise make the check at the end of this pass
    // fail.
    asked.clear();
    std::vector<std::string> f = fullFields();
    f[2] = url;
    user->freshUserData(join(f));
    EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_1.png");
    EXPECT_TRUE(asked.empty());
  }
  const std::string dir = eng::FileUtils::getInstance()->getWritablePath();
  // Without any '/' the whole text is the file name. The next two lines show that the extension is
  // matched in either case and that the name keeps its own spelling.
  EXPECT_EQ(UserManager::localPicPath("face.png"), dir + "face.png");
  EXPECT_EQ(UserManager::localPicPath("http://pics.example/Face.JPG"), dir + "Face.JPG");
  EXPECT_EQ(UserManager::localPicPath("http://pics.example/face.jpeg"), dir + "face.jpeg");
}

TEST_F(Profile, BulletRecord) {
  struct Case {
    const char* text;
    int grade, attack, price, maxGrade;
  };
  // The fields are grade, attack, price and highest grade, separated by '$'. Missing or
  // non-numeric ones become 0 instead of keeping the values of the case before, and in the last
  // case the fifth field, 9, is ignored.
  for (const Case& c : std::vector<Case>{
           {"5$8$300$20", 5, 8, 300, 20}, {"5", 5, 0, 0, 0}, {"", 0, 0, 0, 0}, {"a$b$7$c$9", 0, 0, 7, 0}}) {
    SCOPED_TRACE(c.text);
    user->freshBulletData(c.text);
    UserSelf u = user->getUserInfo();
    EXPECT_EQ(u.bulletGrade, c.grade);
    EXPECT_EQ(u.bulletAttack, c.attack);
    EXPECT_EQ(u.bulletUpgradePrice, c.price);
    EXPECT_EQ(u.bulletMaxGrade, c.maxGrade);
  }
}

TEST_F(Profile, LocationOnly) {
  user->freshUserData(join(fullFields()));
  // 25 positions are just enough to reach position 24. The others hold "1", so a uid of 1 would
  // show that more than the location had been read.
  std::vector<std::string> f(25, "1");
  f[24] = "-73.5*40.25*New York";
  user->freshLocationData(join(f));
  UserSelf u = user->getUserInfo();
  EXPECT_FLOAT_EQ(u.longitude, -73.5f);
  EXPECT_FLOAT_EQ(u.latitude, 40.25f);
  EXPECT_EQ(u.cityName, "New York");
  EXPECT_EQ(u.uid, 100);  // nothing else moves
}

TEST_F(Profile, BalancesAndNames) {
  user->freshUserData(join(fullFields()));
  // Despite its name this adds to the balance: 108 - 30 = 78, and the next call makes it 80.
  // setPetDataCrytalNums further down is the one that replaces it.
  user->setCrytalNums(-30);
  EXPECT_EQ(user->getTotalCrytal(), 78);
  user->setCrytalNums(2);
  EXPECT_EQ(user->getTotalCrytal(), 80);
  // The changes add up on the 107 of the record: 107 - 7 + 50 = 150.
  user->addMintNums(-7);
  user->addMintNums(50);
  EXPECT_EQ(user->getTotalMints(), 150);
  user->addLoveHeartNums(-1);
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 108);
  // Here the given number replaces the balance, so the earlier 150 plays no part in the 3000.
  user->setPetDataMintNums(3000);
  user->setPetDataCrytalNums(120);
  EXPECT_EQ(user->getTotalMints(), 3000);
  EXPECT_EQ(user->getTotalCrytal(), 120);

  // The second argument is a head picture in the record's short form and goes through the same
  // naming, whereas initUserPicName takes a finished file name.
  user->initName("Ann", "5");
  EXPECT_EQ(user->getUserInfo().nickName, "Ann");
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_5.png");
  user->initUserPicName("touxiang_9.png");
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_9.png");

  // The copy is a value.
  UserSelf copy = user->getUserInfo();
  // Changing the returned record does not reach the manager, so balances have to be changed
  // through its own methods.
  copy.mints = 1;
  EXPECT_EQ(user->getTotalMints(), 3000);
}

TEST_F(Profile, PerLoginValues) {
  user->setEmailNums("4");
  EXPECT_EQ(user->getEmailNums(), 4);
  // The count arrives as text, and text without a number sets it to 0 rather than leaving the
  // earlier 4.
  user->setEmailNums("many");
  EXPECT_EQ(user->getEmailNums(), 0);
  // Any non-zero number counts as shared, not just 1.
  user->setIsShare(2);
  EXPECT_TRUE(user->getIsShare());
  user->setIsShare(0);
  EXPECT_FALSE(user->getIsShare());

  user->freshUserData(join(fullFields()));
  // Both flags already start as true, so they are turned off first; otherwise the checks after
  // loadingAgin would pass even if it did nothing.
  user->setSignInPending(false);
  user->setTaday_login(false);
  user->loadingAgin();
  UserSelf u = user->getUserInfo();
  EXPECT_EQ(u.uid, -1);
  EXPECT_TRUE(user->getSignInPending());
  EXPECT_TRUE(user->getTaday_login());
  // The rest waits for the next login reply.
  EXPECT_EQ(u.nickName, "Nick");
  EXPECT_EQ(u.mints, 107);
}
