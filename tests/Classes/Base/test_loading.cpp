// The loading scene: the automatic Java login once per run, the button, the server login built
// from the Java text, the notifications it answers and the way out to the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "FrameTestSupport.h"
#include "LoadingTestSupport.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/UserDefault.h"
#include "net/HttpManager.h"
#include "social/AlterBox.h"
#include "ui/Frame.h"
#include "ui/WaitingProgress.h"

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take; the UTF-8 bytes are
// passed on unchanged.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Tests check the effect straight after this call where the observer acts at once, and advance the
// clock first where it only schedules something.
void post(const char* name, const eng::NotificationPayload& payload = {}) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// The address without a query; the tests append "?" and the fields they expect.
std::string loginAddress() { return HttpManager::getRequestAddress(HTTP_LOGIN); }

}  // namespace

// The text holds channel, three coordinate parts, name, sex and picture, in that order. The query
// joins fields two to four with semicolons and puts picture, sex and name in another order, so
// "Tom", the fifth field, comes out last.
TEST(LoginQuery, SevenFieldsInTheServersOrderAndMissingOnesEmpty) {
  struct Case {
    std::string text, query;
  } cases[] = {
      {"ch$116.4$39.9$bj$Tom$1$pic.png", "channelId=ch&coordinate=116.4;39.9;bj&img=pic.png&sex=1&username=Tom"},
      {"ch$1$2", "channelId=ch&coordinate=1;2;&img=&sex=&username="},
      {"", "channelId=&coordinate=;;&img=&sex=&username="},
      {"$$$$$$", "channelId=&coordinate=;;&img=&sex=&username="},
      // Fields past the seventh are not the login's.
      {"a$b$c$d$e$f$g$h", "channelId=a&coordinate=b;c;d&img=g&sex=f&username=e"},
      // Values go percent-encoded; the format's own separators do not.
      {U8(u8"desk top$1;2$&$=$张三$?$a/b"),
       "channelId=desk%20top&coordinate=1%3B2;%26;%3D&img=a%2Fb&sex=%3F&username=%E5%BC%A0%E4%B8%89"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadingGame::loginQuery(c.text), c.query) << c.text;
}

// Only the first seven fields count, so a hundred thousand separators must give the same query as
// six.
TEST(LoginQuery, AHugeTextOfSeparatorsReadsEmptyFields) {
  EXPECT_EQ(LoadingGame::loginQuery(std::string(100000, '$')), "channelId=&coordinate=;;&img=&sex=&username=");
}

using LoadingScene = LoginFixture;

TEST_F(LoadingScene, BuildsItsFrameAndForgetsTheLastBackgroundMoment) {
  // A value other than 0 beforehand, so that the 0 read below proves the scene cleared it.
  eng::UserDefault::getInstance()->setIntegerForKey("wss_lastlovetime", 12345);
  LoadingGame* l = toLoading();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("wss_lastlovetime"), 0);
  EXPECT_TRUE(l->isKeypadEnabled());
  auto* bg = l->getChildByTag(LoadingGame::kTagBackground);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getZOrder(), 0);
  EXPECT_FLOAT_EQ(bg->getScale(), 1.25f);
  EXPECT_EQ(bg->getPosition(), VisibleRect::center());
  auto* menu = dynamic_cast<eng::Menu*>(l->getChildByTag(LoadingGame::kTagLoginMenu));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getZOrder(), 4);
  // The menu exists from the start but stays hidden; a failed login is what shows it.
  EXPECT_FALSE(menu->isVisible());
  auto* button = menu->getChildByTag(LoadingGame::kTagLoginButton);
  ASSERT_NE(button, nullptr);
  const eng::Rect vis = VisibleRect::getVisibleRect();
  // Centred across, and a tenth of the visible height above the bottom edge.
  EXPECT_EQ(button->getPosition(), eng::Vec2(VisibleRect::center().x, vis.minY() + vis.size.height * 0.1f));
}

TEST_F(LoadingScene, WelcomeSoundAfterAFifthOfASecond) {
  ASSERT_NE(toLoading(), nullptr);
  // Entering the scene may already have played something, so the sound is looked for as one more
  // than this count.
  const size_t before = app->audio("playEffect").size();
  // 0.15 s is still too early; with the next 0.1 s the clock stands at 0.25 s, past the 0.2 s the
  // sound waits for.
  app->advance(0.15);
  EXPECT_EQ(app->audio("playEffect").size(), before);
  app->advance(0.1);
  auto played = app->audio("playEffect");
  ASSERT_EQ(played.size(), before + 1);
  EXPECT_EQ(played.back(), MusicManager::effectFile(20));
}

TEST_F(LoadingScene, TheFirstSceneOfARunStartsTheJavaLoginAfterOneAndAHalfSecondsTheNextDoesNot) {
  ASSERT_NE(toLoading(), nullptr);
  // Two frames short of 1.5 s at sixty a second, then three more: the login must fall between
  // about 1.47 s and 1.52 s. The margin keeps rounding of the frame times from deciding the test.
  app->advance(1.5 - 2.0 / 60);
  EXPECT_EQ(host->count("Login"), 0u);
  app->advance(3.0 / 60);
  ASSERT_EQ(host->count("Login"), 1u);
  EXPECT_EQ(host->calls.back().args, std::vector<std::string>{"1"});

  // Logging in again enters a new loading scene; the Java part was asked by the options already.
  SceneManager::sharedManager()->replaceWithScene(SCENE_LOADING, SCENE_LOADING);
  // Far beyond the 1.5 s delay, so an automatic login in the second scene would have shown up by
  // now.
  app->advance(5);
  EXPECT_EQ(host->count("Login"), 1u);
  ASSERT_NE(loading(), nullptr);
  EXPECT_FALSE(loading()->isLoginInProgress());
}

// Follows the whole path: the automatic login asks the host, its answer is posted a frame later
// and stored, and a second after that the request goes out. The login counts as in progress only
// from the sending on.
TEST_F(LoadingScene, TheJavaTextBecomesTheServerLoginOneSecondLater) {
  host->answerLogin = true;
  host->loginAnswer = U8(u8"ch$1$2$3$小明$0$http://p/1.png");
  LoadingGame* l = toLoading();
  ASSERT_NE(l, nullptr);
  app->advance(1.5);
  ASSERT_EQ(host->count("Login"), 1u);
  app->frame();  // the callback posts on the next frame
  EXPECT_EQ(l->getLoginText(), host->loginAnswer);
  EXPECT_FALSE(l->isLoginInProgress());
  // The text has arrived, but the one-second wait before the request is still running.
  EXPECT_EQ(transport->size(), 0u);
  app->advance(1.0);
  ASSERT_EQ(transport->size(), 1u);
  // The picture's address and the name are percent-encoded, while the semicolons between the
  // coordinates stay as they are.
  EXPECT_EQ(
      transport->urls()[0],
      loginAddress() + "?channelId=ch&coordinate=1;2;3&img=http%3A%2F%2Fp%2F1.png&sex=0&username=%E5%B0%8F%E6%98%8E");
  EXPECT_TRUE(l->isLoginInProgress());
  // The login's waiting text sits low on the screen.
  EXPECT_NE(app->find({TAG_WAITING}), nullptr);
}

TEST_F(LoadingScene, AShortLoginTextSendsEmptyValues) {
  LoadingGame* l = toSettledLoading();
  ASSERT_NE(l, nullptr);
  post(Notify::kSendHttpLoading, "ch$1$2");
  // The one-second wait and one frame more, so that the request has surely gone out.
  app->advance(1.0 + 1.0 / 60);
  ASSERT_EQ(transport->size(), 1u);
  // The third coordinate is missing, yet its semicolon stays: "1;2;" keeps three places.
  EXPECT_EQ(transport->urls()[0], loginAddress() + "?channelId=ch&coordinate=1;2;&img=&sex=&username=");
}

TEST_F(LoadingScene, ASecondJavaSuccessDuringALoginIsIgnored) {
  LoadingGame* l = toLoadingAfterAutoLogin();
  ASSERT_NE(l, nullptr);
  post(Notify::kSendHttpLoading, "first$1$2$3$a$0$p");
  app->advance(1.1);
  ASSERT_EQ(transport->size(), 1u);
  // The first request is out and unanswered, so this text must neither replace the stored one nor
  // start another request.
  post(Notify::kSendHttpLoading, "second$1$2$3$b$0$p");
  app->advance(2);
  EXPECT_EQ(transport->size(), 1u);
  EXPECT_EQ(l->getLoginText(), "first$1$2$3$a$0$p");
  EXPECT_FALSE(l->getLoginMenu()->isVisible());
}

TEST_F(LoadingScene, TwoSuccessesBeforeTheLoginIsSentSendOneLogin) {
  ASSERT_NE(toSettledLoading(), nullptr);
  post(Notify::kSendHttpLoading, "first");
  app->advance(0.5);
  // Half a second in, the first login is still waiting to be sent. Unlike a text that comes during
  // a login, this one replaces the earlier text, and the two waits end in a single request.
  post(Notify::kSendHttpLoading, "second");
  app->advance(2);
  ASSERT_EQ(transport->size(), 1u);
  EXPECT_NE(transport->urls()[0].find("channelId=second"), std::string::npos);
}

TEST_F(LoadingScene, AFailedJavaLoginShowsTheButtonAndTwoQuickPressesStartOneLogin) {
  LoadingGame* l = toSettledLoading();
  ASSERT_NE(l, nullptr);
  // Lets the automatic login happen first, so that the presses below are counted from 1.
  app->advance(1.5);
  ASSERT_EQ(host->count("Login"), 1u);
  post(Notify::kLoginFail, "");
  auto* button = app->find({1, LoadingGame::kTagLoginMenu, LoadingGame::kTagLoginButton});
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisibleInTree());

  ASSERT_TRUE(app->tap(button));
  EXPECT_EQ(host->count("Login"), 2u);
  EXPECT_EQ(host->calls.back().args, std::vector<std::string>{"1"});
  // Half a second after the first press the button is still locked: the tap lands but starts
  // nothing. Another half second later it works again, and the count goes from 2 to 3.
  app->advance(0.5);
  ASSERT_TRUE(app->tap(button));
  EXPECT_EQ(host->count("Login"), 2u);
  app->advance(0.5);
  ASSERT_TRUE(app->tap(button));
  EXPECT_EQ(host->count("Login"), 3u);
}

TEST_F(LoadingScene, TheButtonStartsANewLoginAfterOneWasSent) {
  LoadingGame* l = toLoadingAfterAutoLogin();
  ASSERT_NE(l, nullptr);
  post(Notify::kSendHttpLoading, "a$1$2$3$x$0$p");
  app->advance(1.1);
  ASSERT_TRUE(l->isLoginInProgress());
  // The login's waiting indicator would take the tap; here the Java part failed meanwhile.
  SceneManager::sharedManager()->removeWaitingProgress();
  post(Notify::kLoginFail, "");
  ASSERT_TRUE(app->tap(app->find({1, LoadingGame::kTagLoginMenu, LoadingGame::kTagLoginButton})));
  // The press itself ends the login in progress; otherwise the text posted next would be ignored
  // as a second success.
  EXPECT_FALSE(l->isLoginInProgress());
  post(Notify::kSendHttpLoading, "b$1$2$3$y$0$p");
  app->advance(1.1);
  // The first request was never answered and is still in the list, so the new one makes two.
  EXPECT_EQ(transport->size(), 2u);
}

TEST_F(LoadingScene, ShieldingSwitchesTheLoginMenu) {
  LoadingGame* l = toSettledLoading();
  ASSERT_NE(l, nullptr);
  // Shows the menu first, so that the tap below meets a visible button and only the shielding can
  // stop it.
  post(Notify::kLoginFail, "");
  // A payload of 0 switches the menu off and 1 switches it on again.
  post(Notify::kMainLayerShielded, 0);
  EXPECT_FALSE(l->getLoginMenu()->isEnabled());
  // The tap itself goes through, but the disabled menu must not turn it into a login.
  ASSERT_TRUE(app->tap(app->find({1, LoadingGame::kTagLoginMenu, LoadingGame::kTagLoginButton})));
  EXPECT_EQ(host->count("Login"), 0u);
  post(Notify::kMainLayerShielded, 1);
  EXPECT_TRUE(l->getLoginMenu()->isEnabled());
}

TEST_F(LoadingScene, AMissingJavaLoginLeavesTheButtonHidden) {
  // The host has no Login to call, so neither a success nor a failure is ever posted. Without the
  // failure nothing shows the button, and without a text nothing is sent.
  host->missing.insert("Login");
  LoadingGame* l = toSettledLoading();
  ASSERT_NE(l, nullptr);
  app->advance(3);
  EXPECT_FALSE(l->getLoginMenu()->isVisible());
  EXPECT_EQ(transport->size(), 0u);
}

TEST_F(LoadingScene, TheBackKeyAsksTheJavaPartToExit) {
  ASSERT_NE(toSettledLoading(), nullptr);
  app->backKey();
  ASSERT_EQ(host->count("exit"), 1u);
  EXPECT_EQ(host->calls.back().args, std::vector<std::string>{"1"});
}

TEST_F(LoadingScene, ALoginReplyLeadsANewPlayerToTheEditorAndAReturningOneToTheMainMenu) {
  for (bool returning : {false, true}) {
    SCOPED_TRACE(returning ? "returning" : "new");
    // Each round needs an application that has not logged in yet, so the fixture is taken down and
    // set up again by hand.
    TearDown();
    SetUp();
    ASSERT_NE(toSettledLoading(), nullptr);
    // The name sent is the same in both rounds; only the name in the server's reply decides which
    // way the player goes.
    post(Notify::kSendHttpLoading, "a$1$2$3$x$0$p");
    app->advance(1.1);
    ASSERT_EQ(transport->size(), 1u);
    // For a new player the reply reads "7%%3", with nothing between the separators where a
    // returning one has "Tom".
    transport->answer(0, std::string("head=0?result=1?replayTime=300&userInfo=7%") + (returning ? "Tom" : "") + "%3");
    app->frame();
    EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
    auto* editor = dynamic_cast<AlterBox*>(app->find({TAG_MODIFYNAME}));
    if (returning) {
      EXPECT_EQ(editor, nullptr);
      EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
    } else {
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->getZOrder(), 4);
      EXPECT_EQ(editor->getPosition(), VisibleRect::center());
      EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);
      // The editor shields the layer below: the login button stays off under it.
      EXPECT_FALSE(loading()->getLoginMenu()->isEnabled());
    }
  }
}

TEST_F(LoadingScene, GotoMainSceneSwitchesAndTheOldSceneListensNoMore) {
  ASSERT_NE(toSettledLoading(), nullptr);
  // The ranking panel's city tab would wait for the location on the same notification.
  rankingsAlreadySeen();
  post(Notify::kGotoMainScene, "");
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  // Gives the old scene time to be destroyed; its observers must be gone with it.
  app->advance(1);
  EXPECT_EQ(loading(), nullptr);
  auto* nc = eng::NotificationCenter::getInstance();
  EXPECT_EQ(nc->observerCount(Notify::kSendHttpLoading), 0u);
  EXPECT_EQ(nc->observerCount(Notify::kLoginFail), 0u);
  EXPECT_EQ(nc->observerCount(Notify::kGotoMainScene), 0u);
  // Were the old scene still listening, this would send a login after the two seconds below.
  post(Notify::kSendHttpLoading, "late$1$2$3$x$0$p");
  app->advance(2);
  EXPECT_EQ(transport->size(), 0u);
}

TEST_F(LoadingScene, ANetworkFailureOfTheLoginOffersARetryThatSendsItAgainAndAnExit) {
  ASSERT_NE(toSettledLoading(), nullptr);
  post(Notify::kSendHttpLoading, "a$1$2$3$x$0$p");
  app->advance(1.1);
  ASSERT_EQ(transport->size(), 1u);
  const std::string url = transport->urls()[0];
  // The last argument makes this a failed connection rather than an empty reply.
  transport->answer(0, "", false);
  app->frame();
  ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  EXPECT_EQ(app->find({TAG_FRAME}), nullptr);
  // An answered request leaves the list, so the single entry is the one OK has just sent again,
  // with the same address.
  ASSERT_EQ(transport->size(), 1u);
  EXPECT_EQ(transport->urls()[0], url);

  transport->answer(0, "", false);
  app->frame();
  ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kCancelTag})));
  EXPECT_EQ(app->find({TAG_FRAME}), nullptr);
  // Cancel asks the host to exit and sends nothing more.
  EXPECT_EQ(host->count("exit"), 1u);
  EXPECT_EQ(transport->size(), 0u);
}

TEST_F(LoadingScene, ARefusedLoginShowsTheServersWordsAndGivesTheButtonBack) {
  ASSERT_NE(toSettledLoading(), nullptr);
  post(Notify::kSendHttpLoading, "a$1$2$3$x$0$p");
  app->advance(1.1);
  ASSERT_EQ(transport->size(), 1u);
  EXPECT_FALSE(loading()->getLoginMenu()->isVisible());
  // result=0 is a refusal by the server: the connection worked, so the box carries the server's
  // own text.
  transport->answer(0, "head=0?result=0?" + U8(u8"账号已冻结"));
  app->frame();
  auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  // Without the button the player could only leave the game.
  EXPECT_TRUE(loading()->getLoginMenu()->isVisible());
  EXPECT_TRUE(loading()->getLoginMenu()->isEnabled());
  // Compared with a count taken here, since the automatic login may or may not have been among the
  // earlier ones.
  const size_t logins = host->count("Login");
  ASSERT_TRUE(app->tap(app->find({1, LoadingGame::kTagLoginMenu, LoadingGame::kTagLoginButton})));
  EXPECT_EQ(host->count("Login"), logins + 1);
}

namespace {

// What the bottom of the loading scene says: the scene's own status line, the login request's
// waiting text, or nothing.
std::string bottomLine(AppHarness& app, LoadingGame* l) {
  // Null when no waiting indicator is up, or when the node found under that tag is of another
  // type.
  auto* w = dynamic_cast<WaitingProgress*>(app.find({TAG_WAITING}));
  // Being switched on is not enough: a hidden parent would keep the line off the screen too.
  const bool status = l->isStatusShown() && l->getStatus()->isVisibleInTree();
  // Checked on every call, so each test that asks for the line also proves that the two texts
  // never show together.
  EXPECT_FALSE(status && w) << "two lines over each other";
  if (w) return "waiting:" + w->getText();
  return status ? "status" : "";
}

}  // namespace

TEST_F(LoadingScene, SaysItIsLoggingInUntilTheRequestsWaitingTextTakesOverAndNothingOnceTheLoginEnds) {
  LoadingGame* l = toSettledLoading();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(bottomLine(*app, l), "status");
  auto* status = l->getChildByTag(LoadingGame::kTagStatus);
  ASSERT_EQ(status, l->getStatus());
  ASSERT_EQ(status->getChildrenCount(), 1u);
  auto* label = dynamic_cast<eng::Label*>(status->getChildren()[0].get());
  ASSERT_NE(label, nullptr);
  // rfind from position 0 finds the text only at the very start, so whatever the label adds behind
  // it does not matter.
  EXPECT_EQ(label->getString().rfind(a2u("正在登录"), 0), 0u) << label->getString();
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Rect line = label->worldBoundingBox();
  // Two opposite corners inside the visible area mean the whole line is inside.
  EXPECT_TRUE(vis.containsPoint(line.origin) && vis.containsPoint({line.maxX(), line.maxY()}));

  post(Notify::kSendHttpLoading, "a$1$2$3$x$0$p");
  // During the one-second wait before the request the scene's own line must stay, or the bottom
  // would be blank.
  EXPECT_EQ(bottomLine(*app, l), "status");
  app->advance(1.1);
  ASSERT_EQ(transport->size(), 1u);
  EXPECT_EQ(bottomLine(*app, l), "waiting:" + a2u("数据获取中"));
  // The request's text stands where the status line stood, so the two read as one line.
  auto* w = dynamic_cast<WaitingProgress*>(app->find({TAG_WAITING}));
  ASSERT_NE(w, nullptr);
  // Left edge and middle height are compared, not the size, because the two texts differ in
  // length.
  EXPECT_NEAR(w->getDotNode()->worldBoundingBox().minX(), status->worldBoundingBox().minX(), 0.01f);
  EXPECT_NEAR(w->getDotNode()->worldBoundingBox().midY(), status->worldBoundingBox().midY(), 0.01f);

  transport->answer(0, "", false);
  app->frame();
  ASSERT_NE(app->find({TAG_FRAME}), nullptr);
  // The failure box ends the waiting text, and the status line must not come back underneath it.
  EXPECT_EQ(bottomLine(*app, l), "");
  ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  // OK sends the request again, which brings its waiting text back.
  EXPECT_EQ(bottomLine(*app, l), "waiting:" + a2u("数据获取中"));
  // A success with an empty name opens the name editor, and no line is left at the bottom.
  transport->answer(0, "head=0?result=1?replayTime=300&userInfo=7%%3");
  app->frame();
  ASSERT_NE(app->find({TAG_MODIFYNAME}), nullptr);
  EXPECT_EQ(bottomLine(*app, l), "");
}

TEST_F(LoadingScene, AFailedLoginTakesTheStatusDownForTheButtonAndANewOneBringsItBack) {
  LoadingGame* l = toSettledLoading();
  ASSERT_NE(l, nullptr);
  // Past the automatic login, so that it cannot interfere with the presses and posts below.
  app->advance(1.5);
  post(Notify::kLoginFail, "");
  EXPECT_EQ(bottomLine(*app, l), "");
  ASSERT_TRUE(app->tap(app->find({1, LoadingGame::kTagLoginMenu, LoadingGame::kTagLoginButton})));
  // The button is still there until the platform answers: no text over it.
  EXPECT_EQ(bottomLine(*app, l), "");
  post(Notify::kSendHttpLoading, "a$1$2$3$x$0$p");
  // The platform has answered, so the status line takes the button's place until the request goes
  // out.
  EXPECT_EQ(bottomLine(*app, l), "status");
  app->advance(1.1);
  transport->answer(0, "head=0?result=0?" + U8(u8"账号已冻结"));
  app->frame();
  // A refusal by the server ends like a failure of the platform's login: no line at the bottom,
  // and the button back for another try.
  EXPECT_EQ(bottomLine(*app, l), "");
  EXPECT_TRUE(l->getLoginMenu()->isVisible());
}
