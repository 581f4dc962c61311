// The round's boxes drawn by the real SDL backend off-screen (dummy video driver, software
// renderer) and saved under screenshots/ in the build tree for a person to look at: the pause box,
// the last-hit offer (also with the not-enough-diamonds frame over it) and the lucky wheel before
// and after a spin. The checks hold what the pictures must show: each box inside the screen, its
// numbers on their plates, the wheel's prize under the pointer.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "RoundScreenshotTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/LuckyWheel.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

class BoxesOnScreen : public RoundScreenshotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("box"));
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {11, "3"}}));
  }
};

}  // namespace

TEST_F(BoxesOnScreen, PauseLastHitAndWheel) {
  // The server's answer to a spin's report.
  installScript([](const std::string& url) {
    ScriptedTransport::Answer a;
    const std::string account = "userInfo=" + userInfo({{0, "7"}, {1, "cat"}, {11, "3"}}) +
                                "&zuanshiData=7%1%2%3%12%20%50%10" + "&turntableInfo=0%1%1500$2$30$1$2500$3%21$25$28";
    if (url.find("/logic/turnTable.php") != std::string::npos) a.body = "head=17?result=1?" + account;
    if (url.find("/logic/endGame.php") != std::string::npos)
      a.body = "head=14?result=1?" + account + "&trunType=1%5%2&levelUp=0%0%0&newLevel=0%%0";
    return a;
  });
  advance(4.5);
  gdm()->setFrameZuanShiInfo("7%1%2%3%12%20%50%10");
  gdm()->setluckInf("0%1%1500$2$30$1$2500$3%21$25$28");
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
  ASSERT_TRUE(advanceUntil([] { return gd()->getGameState() == ROUND_PLAYING && gd()->getPlayTime() >= 1500; }, 6));
  const eng::Rect screen{0, 0, 720, 1280};
  auto onScreen = [&](const eng::Node* n) {
    const eng::Rect r = n->worldBoundingBox();
    return r.minX() >= screen.minX() && r.maxX() <= screen.maxX() && r.minY() >= 0 && r.maxY() <= screen.maxY();
  };

  // Pause.
  gd()->pauseGame();
  frame();
  PauseBox* pause = ui()->getPauseBox();
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(onScreen(pause->getChildByTag(PauseBox::kTagPanel)));
  shot("boxes_pause.png");
  gd()->resureGame();

  // The last hit: the round's time runs out over a board with three reds.
  advance(0.5);
  gd()->addCurrentCutTime(-gd()->getCurrentCutTime());
  ASSERT_TRUE(advanceUntil([] { return gd()->getCurrentCutTime() <= -2500; }, 4));
  layOut({"BGPYBGP", "GPYBGPY", "YBGPYBG", "PYBGPYB", "BGPYBGP", "GPYBGPY", "YBRPYBG", "PRBGRYB"});
  ASSERT_TRUE(advanceUntil([] { return ui()->getPopBox() != nullptr; }, 1));
  advance(2.5);
  PopBox* pop = ui()->getPopBox();
  eng::Node* panel = pop->getChildByTag(PopBox::kTagPanel);
  EXPECT_TRUE(onScreen(panel));
  EXPECT_NE(panel->getChildByTag(PopBox::kTagColour), nullptr);
  shot("boxes_lasthit.png");
  ASSERT_TRUE(UserManager::shareManager()->getTotalCrytal() < pop->getPrice());
  click(pop->getMenu()
            ->getChildByTag(PopBox::kTagBuy)
            ->convertToWorldSpace(pop->getMenu()->getChildByTag(PopBox::kTagBuy)->getAnchorPointInPoints()));
  ASSERT_NE(SceneManager::sharedManager()->getCurrentRuningScene()->getChildByTag(TAG_FRAME), nullptr);
  advance(0.5);
  shot("boxes_lasthit_nodiamonds.png");
  SceneManager::sharedManager()->showTk(FRAME_NONE, REWARD_TASK);
  gd()->resumeRuning();

  // Closed: the results go out, the server grants a turn, and the wheel comes up.
  eng::Node* close = pop->getMenu()->getChildByTag(PopBox::kTagClose);
  click(close->convertToWorldSpace(close->getAnchorPointInPoints()));
  ASSERT_TRUE(advanceUntil([] { return ui()->getLuckyWheel() != nullptr; }, 8));
  LuckyWheel* wheel = ui()->getLuckyWheel();
  advance(0.3);
  EXPECT_TRUE(onScreen(wheel->getDisc()));
  shot("boxes_wheel.png");
  click(wheel->getStartButton()->convertToWorldSpace(wheel->getStartButton()->getAnchorPointInPoints()));
  ASSERT_FALSE(wheel->getIsStopped());
  ASSERT_TRUE(advanceUntil([&] { return wheel->getChildByTag(LuckyWheel::kTagPrizePicture) != nullptr; }, 8));
  advance(0.3);
  const float turned = std::fmod(wheel->getDisc()->getRotation(), 360.0f);
  const LuckyWheel::Sector s = LuckyWheel::sectorOf(5);
  EXPECT_TRUE(turned >= s.from && turned < s.to) << turned;
  shot("boxes_wheel_spun.png");
}

#endif  // QUILLET_HAVE_SDL
