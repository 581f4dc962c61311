// A headless run on a fresh data folder, as `quillet --headless` makes it: the game's own server
// started in that folder, the real libcurl transport, and nothing but the virtual clock moving.
// No real time is waited for by the test: the headless loop waits for the server itself, so the
// login reply lands in the same frame on every run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/MainMenuScene.h"
#include "Base/SceneManager.h"
#include "DesktopHost.h"
#include "EmbeddedServer.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "net/JavaBridge.h"
#include "net/ServerAddress.h"
#include "social/AlterBox.h"

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct RunResult {
  long editorFrame = -1;  // frames from launch until the nickname editor stood on screen
  int uid = -1;
  bool mainMenu = false;
  std::string nickName;
};

RunResult runFreshStart() {
  RunResult out;
  AppHarness::Options o;
  o.launch = false;
  AppHarness app(o);
  std::string error;
  auto server = startEmbeddedServer(app.dataDir(), QUILLET_ASSET_DIR, serverScoreKey(), &error);
  if (!server) {
    ADD_FAILURE() << "the built-in server did not start: " << error;
    return out;
  }
  setServerBaseUrl(server->baseUrl());
  JavaBridge::setHost(std::make_shared<DesktopHost>(app.dataDir()));
  eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>());
  app.launch();

  auto editor = [&app] { return dynamic_cast<AlterBox*>(app.find({TAG_MODIFYNAME})); };
  for (long frame = 0; frame < 20 * 60 && out.editorFrame < 0; ++frame) {
    app.frame();
    if (editor()) out.editorFrame = frame;
  }
  out.uid = UserManager::shareManager()->getUid();
  if (AlterBox* e = editor()) {
    if (app.tap(e->getEditBox())) e->getEditBox()->typeText(U8(u8"喵喵侠"));
    app.tap(app.find({TAG_MODIFYNAME, AlterBox::kTagFrame, AlterBox::kTagConfirmMenu, AlterBox::kTagConfirm}));
    app.advance(2);
  }
  out.mainMenu = SceneManager::sharedManager()->getCurrentScene() == SCENE_MAINMENU &&
                 !app.director().isInTransition() && dynamic_cast<MainMenuScene*>(app.find({1}));
  out.nickName = UserManager::shareManager()->getUserInfo().nickName;
  JavaBridge::setHost(nullptr);
  setServerBaseUrl("");
  return out;
}

TEST(HeadlessRun, EveryFreshStartLogsInOnTheSameFrameAndReachesTheMainMenu) {
  RunResult first = runFreshStart();
  ASSERT_GT(first.editorFrame, 0);
  EXPECT_GT(first.uid, 0);
  EXPECT_TRUE(first.mainMenu);
  EXPECT_EQ(first.nickName, U8(u8"喵喵侠"));
  for (int run = 1; run < 3; ++run) {
    RunResult again = runFreshStart();
    EXPECT_EQ(again.editorFrame, first.editorFrame) << "run " << run;
    EXPECT_EQ(again.uid, first.uid) << "run " << run;  // the same fresh database, the same number
    EXPECT_TRUE(again.mainMenu) << "run " << run;
  }
}

}  // namespace
