// The announcements after login: the row estimate their text layout rests on, the text board's
// sections and cell heights, the chain from one announcement to the next and on to the weekly
// login box, and the picture board against the reference server (downloaded, shown, forgotten on
// closing) and when the picture cannot be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/NotificationCenter.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "net/HttpManager.h"
#include "social/Announcement.h"
#include "social/AnnountmentTextDialog.h"
#include "social/DailyNodeTK.h"
#include "ui/Frame.h"
#include "ui/ZembaTableview.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

eng::Node* confirmOf(eng::Node* board, int menuTag, int confirmTag) {
  eng::Node* menu = board ? board->getChildByTag(menuTag) : nullptr;
  return menu ? menu->getChildByTag(confirmTag) : nullptr;
}

}  // namespace

TEST(AnnouncementRows, TheEstimateCountsThreeBytesPerCharacterAndRowsPerLine) {
  const std::string cjk = U8(u8"公");
  struct Case {
    std::string text;
    int width, size, lineHeight, expected;
  } cases[] = {
      // 26 characters (78 bytes) a row: 21 characters are one row.
      {repeat(cjk, 21), 801, 30, 30, 1 * (30 + 2) + 20},
      // A width that is a multiple of the size loses a character: 19 a row, the 20th starts a row.
      {repeat(cjk, 19), 600, 30, 30, 1 * (30 + 2) + 20},
      {repeat(cjk, 20), 600, 30, 30, 2 * (30 + 4) + 20},
      // Each line counts its own rows.
      {repeat(cjk, 3) + "\n" + repeat(cjk, 30), 801, 30, 30, 3 * (30 + 6) + 20},
      // The first empty line ends the text.
      {repeat(cjk, 3) + "\n\n" + repeat(cjk, 30), 801, 30, 30, 1 * (30 + 2) + 20},
      {repeat(cjk, 3) + "\n", 801, 30, 30, 1 * (30 + 2) + 20},
      {"", 801, 30, 30, 20},
      // No room for a character: one a row rather than a division by zero.
      {repeat(cjk, 2), 10, 30, 30, 2 * (30 + 4) + 20},
      {repeat(cjk, 2), 100, 0, 30, 2 * (30 + 4) + 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getLabelLine(c.text, c.width, c.size, c.lineHeight), c.expected) << c.text << " " << c.width;
}

namespace {

class AnnouncementBoards : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    rankingsAlreadySeen();
    app->advance(4.5);
  }
  // The main menu with these announcements, up to the first one's board in place.
  void mainMenuWith(const std::string& bullentin) {
    gdm()->setAnnouncementPic(bullentin);
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(1.6);
  }
  AnnountmentTextDialog* textBoard() const {
    return dynamic_cast<AnnountmentTextDialog*>(app->find({TAG_ANNOUNCEMENT}));
  }
  Announcement* pictureBoard() const { return dynamic_cast<Announcement*>(app->find({TAG_ANNOUNCEMENT})); }
  bool closeText() {
    AnnountmentTextDialog* d = textBoard();
    return d && app->tap(confirmOf(d->getBoard(), AnnountmentTextDialog::kTagMenu, AnnountmentTextDialog::kTagConfirm));
  }
  std::string titleShown() const {
    AnnountmentTextDialog* d = textBoard();
    eng::TableViewCell* cell = d ? d->getList()->cellAtIndex(0) : nullptr;
    auto* title = cell ? cell->getChildByTag<eng::Label>(AnnountmentTextDialog::kTagTitle) : nullptr;
    return title ? title->getString() : "";
  }

  std::unique_ptr<AppHarness> app;
};

}  // namespace

TEST_F(AnnouncementBoards, TheTextBoardHasACellPerSectionSizedByItsOwnEntries) {
  mainMenuWith("1*0$1$$First@h1#b1");
  AnnountmentTextDialog* d = textBoard();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->sectionCount(), 1);
  // The login's list separates announcements with '^' too, so a text of several sections is read
  // on the board itself.
  d->initContent("First@h1#b1^Second@h2#" + repeat(U8(u8"字"), 40) + "~h3#b3\nmore");
  d->getList()->reloadData();
  ASSERT_EQ(d->sectionCount(), 2);
  EXPECT_EQ(d->titleOf(1), "Second");
  ASSERT_EQ(d->entriesOf(1).size(), 2u);
  EXPECT_EQ(d->entriesOf(1)[1].heading, "h3");
  EXPECT_EQ(d->entriesOf(1)[1].body, "b3\nmore");
  const int w = static_cast<int>(d->viewWidth()) + 1;
  auto est = [&](const std::string& t, int size) { return getLabelLine(t, w, size, size); };
  EXPECT_EQ(d->heightOf(0), est("First", 40) + est("h1", 30) + est("b1", 28) + 28);
  EXPECT_EQ(d->heightOf(1), est("Second", 40) + est("h2", 30) + est(repeat(U8(u8"字"), 40), 28) + 28 + est("h3", 30) +
                                est("b3\nmore", 28) + 28);
  EXPECT_EQ(d->getList()->numberOfCells(), 2);
  EXPECT_FLOAT_EQ(d->getList()->cellRect(1).size.height, static_cast<float>(d->heightOf(1)));
  // The board has slid to the middle, its texts are on it.
  EXPECT_FLOAT_EQ(d->getBoard()->getPosition().y, VisibleRect::center().y);
  EXPECT_EQ(titleShown(), "First");
  eng::TableViewCell* cell = d->getList()->cellAtIndex(0);
  ASSERT_NE(cell, nullptr);
  auto* body = cell->getChildByTag<eng::Label>(AnnountmentTextDialog::kTagFirstEntry + 1);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getString(), "b1");
}

TEST_F(AnnouncementBoards, EachClosedAnnouncementLeadsToTheNextAndTheLastToTheWeeklyBox) {
  UserManager::shareManager()->setSignInPending(true);
  // Shown from the last entry back.
  mainMenuWith("2*0$1$$Older@a#b^0$2$$Newer@c#d");
  EXPECT_EQ(titleShown(), "Newer");
  EXPECT_EQ(app->find({TAG_DAILYSIGN}), nullptr);
  ASSERT_TRUE(closeText());
  app->advance(0.3);
  EXPECT_EQ(titleShown(), "Older");
  EXPECT_EQ(countPosts(*app, Notify::kMainLayerShielded, 1), 0u);
  ASSERT_TRUE(closeText());
  app->frame();
  EXPECT_EQ(app->find({TAG_ANNOUNCEMENT}), nullptr);
  EXPECT_FALSE(gdm()->IsHaveAnnouncement());
  EXPECT_EQ(countPosts(*app, Notify::kMainLayerShielded, 1), 1u);
  EXPECT_NE(dynamic_cast<DailyNodeTK*>(app->find({TAG_DAILYSIGN})), nullptr);
}

TEST_F(AnnouncementBoards, TheBoardTakesTheTouchesMeantForTheMainMenu) {
  UserManager::shareManager()->setSignInPending(false);
  mainMenuWith("1*0$1$$Only@a#b");
  ASSERT_NE(textBoard(), nullptr);
  const size_t before = app->posts().size();
  // The main board's start button sits under the dim layer.
  auto* board = app->find({1, MainMenuScene::kTagMainBoard});
  ASSERT_NE(board, nullptr);
  app->tapPoint({VisibleRect::center().x, VisibleRect::bottom().y + 40});
  app->frame();
  for (size_t i = before; i < app->posts().size(); ++i) EXPECT_NE(app->posts()[i].name, Notify::kShowReadyBoard);
  EXPECT_EQ(app->find({1, MainMenuScene::kTagReadyBoard}), nullptr);
  ASSERT_TRUE(closeText());
}

TEST_F(AnnouncementBoards, AnAddressNamingAFileOfTheDeviceThatIsNoPictureShowsAndDeletesNothing) {
  UserManager::shareManager()->setSignInPending(false);
  const std::string file = eng::FileUtils::getInstance()->getWritablePath() + "notes.txt";
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeFileAtomically(file, "the player's own notes"));
  mainMenuWith("1*1$1$$http://127.0.0.1:1/notes.txt");
  Announcement* a = pictureBoard();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getPictureList(), nullptr);
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
  ASSERT_TRUE(app->tap(confirmOf(a->getBoard(), Announcement::kTagMenu, Announcement::kTagConfirm)));
  app->advance(0.3);
  EXPECT_EQ(app->find({TAG_ANNOUNCEMENT}), nullptr);
  EXPECT_TRUE(std::filesystem::exists(file));
}

namespace {

// A fresh player of the reference server in the main menu, up to the first announcement's board.
class AnnouncementsLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server));
    app = std::make_unique<AppHarness>();
    transport = installTransport<RecordingTransport>();
    rankingsAlreadySeen();
    app->advance(4.5);
    HttpManager::getInstance()->HttpSendData(
        HTTP_LOGIN, HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                             {"ch-1", "116.40", "39.90", "x", "3", "1", "notice-player"}));
    ASSERT_TRUE(waitFor(
        *app, [] { return UserManager::shareManager()->getUid() != -1; }, 10));
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(1.2);
  }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }
  Announcement* pictureBoard() const { return dynamic_cast<Announcement*>(app->find({TAG_ANNOUNCEMENT})); }
  bool closePicture() {
    Announcement* a = pictureBoard();
    return a && app->tap(confirmOf(a->getBoard(), Announcement::kTagMenu, Announcement::kTagConfirm));
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  RecordingTransport* transport = nullptr;
};

}  // namespace

TEST_F(AnnouncementsLoopback, TheWelcomePictureIsDownloadedShownAndForgottenThenTheTextFollows) {
  // The server's welcome: a text, then a picture, which is shown first.
  ASSERT_TRUE(gdm()->IsHaveAnnouncement());
  ASSERT_NE(pictureBoard(), nullptr);
  ASSERT_TRUE(waitFor(
      *app, [&] { return pictureBoard()->getPictureList() != nullptr; }, 10));
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
  EXPECT_EQ(transport->urlsTo("/pic/q_notice_1.png").size(), 1u);
  const std::string file = pictureBoard()->getPicturePath();
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  ZembaTableview* list = pictureBoard()->getPictureList();
  ASSERT_NE(list->getTable(), nullptr);
  EXPECT_EQ(list->getTable()->numberOfCells(), 1);
  const eng::Size board = pictureBoard()->getBoard()->getContentSize();
  EXPECT_FLOAT_EQ(list->getTable()->getViewSize().width, 0.91f * board.width);
  EXPECT_FLOAT_EQ(list->getTable()->getViewSize().height, 0.755f * board.height);

  ASSERT_TRUE(closePicture());
  // The board lingers a moment after the press; a second press meanwhile changes nothing.
  app->frame();
  ASSERT_NE(pictureBoard(), nullptr);
  ASSERT_TRUE(closePicture());
  app->advance(0.3);
  EXPECT_FALSE(std::filesystem::exists(file));
  auto* text = dynamic_cast<AnnountmentTextDialog*>(app->find({TAG_ANNOUNCEMENT}));
  ASSERT_NE(text, nullptr);
  ASSERT_GE(text->sectionCount(), 1);
  EXPECT_EQ(text->titleOf(0), U8(u8"欢迎来到喵星消消乐"));
  EXPECT_EQ(text->entriesOf(0).size(), 2u);
  // The second press took nothing more away.
  EXPECT_TRUE(gdm()->IsHaveAnnouncement());
}

TEST_F(AnnouncementsLoopback, APictureOnTheDeviceIsShownWithoutAskingTheServer) {
  ASSERT_TRUE(waitFor(
      *app, [&] { return pictureBoard() && pictureBoard()->getPictureList() != nullptr; }, 10));
  const std::string file = pictureBoard()->getPicturePath();
  const auto bytes = eng::FileUtils::getInstance()->getContents(file);
  ASSERT_TRUE(bytes.has_value());
  // The next login's list, with the picture kept from before.
  app->scene()->removeChildByTag(TAG_ANNOUNCEMENT);
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeFileAtomically(file, *bytes));
  gdm()->loadingAgin();
  gdm()->setAnnouncementPic("1*1$1$$" + gdm()->getAnnouncementPic().announceContent);
  SceneManager::sharedManager()->showAnnouncementDialog();
  app->advance(0.5);
  ASSERT_NE(pictureBoard(), nullptr);
  EXPECT_NE(pictureBoard()->getPictureList(), nullptr);
  EXPECT_EQ(transport->urlsTo("/pic/q_notice_1.png").size(), 1u);
}

TEST_F(AnnouncementsLoopback, APictureThatCannotBeHadReportsAndTheBoardStillCloses) {
  ASSERT_TRUE(waitFor(
      *app, [&] { return pictureBoard() && pictureBoard()->getPictureList() != nullptr; }, 10));
  app->scene()->removeChildByTag(TAG_ANNOUNCEMENT);
  // A picture the server does not have.
  gdm()->loadingAgin();
  gdm()->setAnnouncementPic("1*1$1$$" + server->baseUrl() + "/pic/none/q_gone.png");
  UserManager::shareManager()->setSignInPending(false);
  SceneManager::sharedManager()->showAnnouncementDialog();
  ASSERT_TRUE(waitFor(
      *app, [&] { return app->find({TAG_FRAME}) != nullptr; }, 10));
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
  ASSERT_NE(pictureBoard(), nullptr);
  EXPECT_EQ(pictureBoard()->getPictureList(), nullptr);
  // Trying again asks for the picture once more and reports once more.
  auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(app->tap(frame->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kOkTag)));
  ASSERT_TRUE(waitFor(
      *app, [&] { return transport->urlsTo("/pic/none/q_gone.png").size() == 2 && app->find({TAG_FRAME}); }, 10));
  ASSERT_TRUE(waitFor(
      *app, [&] { return !app->find({TAG_WAITING}); }, 10));
  // The board's button lies above the frame.
  ASSERT_TRUE(closePicture());
  app->advance(0.3);
  EXPECT_EQ(app->find({TAG_ANNOUNCEMENT}), nullptr);
  EXPECT_FALSE(gdm()->IsHaveAnnouncement());
}

TEST_F(AnnouncementsLoopback, APictureArrivingAfterItsBoardHasGoneIsSimplyStored) {
  ASSERT_TRUE(waitFor(
      *app, [&] { return pictureBoard() && app->find({TAG_WAITING}); }, 10));
  const std::string file = HttpManager::getPicNameWithUrl(gdm()->getAnnouncementPic().announceContent);
  const void* gone = pictureBoard();
  app->scene()->removeChildByTag(TAG_ANNOUNCEMENT);
  app->scene()->removeChildByTag(TAG_WAITING);
  ASSERT_TRUE(waitFor(
      *app, [&] { return std::filesystem::exists(file); }, 10));
  app->advance(0.2);
  // Nobody is left listening for it.
  EXPECT_FALSE(eng::NotificationCenter::getInstance()->hasObserver(gone, Notify::kFreshannoument));
  EXPECT_EQ(app->find({TAG_ANNOUNCEMENT}), nullptr);
  EXPECT_EQ(app->find({TAG_FRAME}), nullptr);
}
