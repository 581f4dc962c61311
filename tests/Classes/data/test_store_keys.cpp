// What the profile keeps on the device: the defaults of a fresh installation, the sound
// switches and tutorial flag across restarts and logins, the achievement pop-up flags and the
// waiting indicator's picture index.
#include <gtest/gtest.h>

#include <string>

#include "AppHarness.h"
#include "data/UserManager.h"
#include "eng/UserDefault.h"

namespace {

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

// The harness is not launched, so the profile is created only when a test asks for it: what the
// store holds before that is what an earlier run of the game left on the device.
class StoreKeys : public ::testing::Test {
 protected:
  AppHarness app{AppHarness::Options{.launch = false}};
};

std::string loginRecord(int uid) { return std::to_string(uid) + "%Nick%3"; }

}  // namespace

TEST_F(StoreKeys, FreshInstallation) {
  UserManager* user = UserManager::shareManager();
  EXPECT_TRUE(user->getBackgroundMusic());
  EXPECT_TRUE(user->getEffectMusic());
  EXPECT_TRUE(user->getIsFreshMan());
  EXPECT_EQ(user->getBestLevelPicIndex(), 1);
  // Written through to the file, not just held in memory.
  store()->reload();
  EXPECT_TRUE(store()->getBoolForKey("isExit"));
  EXPECT_TRUE(store()->getBoolForKey("backgroundMusci"));
  EXPECT_TRUE(store()->getBoolForKey("effectMusci"));
  EXPECT_TRUE(store()->getBoolForKey("isFreshMan"));
  EXPECT_EQ(store()->getIntegerForKey("bestLevelPicIndex"), 1);
}

TEST_F(StoreKeys, SwitchesSurviveRestartAndLoggingInAgain) {
  // An earlier run: defaults written, then music switched off and the tutorial finished.
  store()->setBoolForKey("isExit", true);
  store()->setBoolForKey("backgroundMusci", false);
  store()->setBoolForKey("effectMusci", true);
  store()->setBoolForKey("isFreshMan", false);
  store()->setIntegerForKey("bestLevelPicIndex", 3);
  store()->flush();

  UserManager* user = UserManager::shareManager();
  EXPECT_FALSE(user->getBackgroundMusic());
  EXPECT_TRUE(user->getEffectMusic());
  EXPECT_FALSE(user->getIsFreshMan());
  EXPECT_EQ(user->getBestLevelPicIndex(), 3);
  user->loadingAgin();
  EXPECT_FALSE(user->getBackgroundMusic());
  EXPECT_FALSE(user->getIsFreshMan());
  EXPECT_EQ(user->getBestLevelPicIndex(), 3);
}

TEST_F(StoreKeys, LoggingInAgainRestoresLostDefaults) {
  UserManager* user = UserManager::shareManager();
  store()->removeKey("isExit");
  store()->setBoolForKey("backgroundMusci", false);
  user->loadingAgin();
  EXPECT_TRUE(store()->getBoolForKey("isExit"));
  EXPECT_TRUE(user->getBackgroundMusic());
}

TEST_F(StoreKeys, SoundSwitchesFlipAndFlush) {
  UserManager* user = UserManager::shareManager();
  user->setBackgroundMusic();
  user->setEffectMusic();
  store()->reload();
  EXPECT_FALSE(user->getBackgroundMusic());
  EXPECT_FALSE(user->getEffectMusic());
  user->setBackgroundMusic();
  store()->reload();
  EXPECT_TRUE(user->getBackgroundMusic());
  EXPECT_FALSE(user->getEffectMusic());
}

TEST_F(StoreKeys, TutorialFlag) {
  UserManager* user = UserManager::shareManager();
  user->setIsFreshMan(false);
  store()->reload();
  EXPECT_FALSE(user->getIsFreshMan());
  EXPECT_FALSE(store()->getBoolForKey("isFreshMan"));
}

TEST_F(StoreKeys, BestLevelPicIndexRepairsItself) {
  UserManager* user = UserManager::shareManager();
  for (int bad : {0, -5}) {
    SCOPED_TRACE(bad);
    store()->setIntegerForKey("bestLevelPicIndex", bad);
    store()->flush();
    EXPECT_EQ(user->getBestLevelPicIndex(), 1);
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("bestLevelPicIndex"), 1);
  }
  user->setBestLevelPicIndex(4);
  store()->reload();
  EXPECT_EQ(user->getBestLevelPicIndex(), 4);
}

TEST_F(StoreKeys, AchievementFlagsOncePerDevice) {
  EXPECT_EQ(UserManager::achieveShowKey(42, 0), "42isShowAchieve0");
  EXPECT_EQ(UserManager::achieveShowKey(-1, 7), "-1isShowAchieve7");

  UserManager* user = UserManager::shareManager();
  user->freshUserData(loginRecord(42));
  store()->reload();
  EXPECT_TRUE(store()->getBoolForKey("isExitShow"));
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(store()->hasKey(UserManager::achieveShowKey(42, n)));
    EXPECT_FALSE(store()->getBoolForKey(UserManager::achieveShowKey(42, n)));
  }
  EXPECT_FALSE(store()->hasKey(UserManager::achieveShowKey(42, 8)));

  // A pop-up seen, then a second player on the same device: nothing is written for him, and
  // the first player's seen flag is left as it is.
  store()->setBoolForKey(UserManager::achieveShowKey(42, 3), true);
  user->loadingAgin();
  user->freshUserData(loginRecord(43));
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(store()->hasKey(UserManager::achieveShowKey(43, n)));
    EXPECT_FALSE(store()->getBoolForKey(UserManager::achieveShowKey(43, n)));
  }
  EXPECT_TRUE(store()->getBoolForKey(UserManager::achieveShowKey(42, 3)));
  // Every later reply of the first player leaves his flags alone too.
  user->freshUserData(loginRecord(42));
  EXPECT_TRUE(store()->getBoolForKey(UserManager::achieveShowKey(42, 3)));
}
