// The mailbox and the ranking panel against the reference game server on a loopback port, used
// through touches: a new player's welcome mails answered one by one and all at once, and the
// rankings of the same city, the world and friends with the detail card and the heart gift.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TableView.h"
#include "lobby/MainBeginBoard.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "net/JavaHost.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"
#include "social/Emailbox.h"
#include "social/RankView.h"
#include "social/RankingMain.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

UserManager* user() { return UserManager::shareManager(); }

// The Java part's location service: answers "getCity" with `answer`, or is not there at all.
class CityHost : public JavaHost {
 public:
  // The flags give three kinds of service: not present, present with an answer, and present but
  // silent, which takes the question and never answers.
  explicit CityHost(std::string answer, bool present = true, bool silent = false)
      : answer_(std::move(answer)), present_(present), silent_(silent) {}
  // The answer is given inside the call itself, before the caller gets its true. Only "getCity"
  // questions to a service that is present are counted.
  bool callStatic(const std::string&, const std::string& method, const std::vector<std::string>&) override {
    if (method != "getCity" || !present_) return false;
    ++calls;
    if (!silent_) JavaBridge::getCitySuccess(answer_.c_str());
    return true;
  }
  int calls = 0;

 private:
  std::string answer_;
  bool present_, silent_;
};

// Each test runs the whole app against a server of its own and looks up board, mailbox and ranking
// afresh through their tags, because the screens are replaced while the test goes on. Requests are
// counted by the recording transport over the whole test, so the expected numbers grow from step
// to step.
class MailRankLoopback : public ::testing::Test {
 protected:
  // The order matters: the server has to listen before anything is sent, and transport and host
  // have to be in place before the login, or its request would be missed in the record. It returns
  // void because the fatal assertions inside need that.
  void boot(std::shared_ptr<JavaHost> host = nullptr) {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server));
    app = std::make_unique<AppHarness>();
    transport = installTransport<RecordingTransport>();
    JavaBridge::setHost(std::move(host));
    app->advance(4.5);
    HttpManager::getInstance()->HttpSendData(
        HTTP_LOGIN, HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                             {"ch-1", "116.40", "39.90", "x", "3", "1", "mail-player"}));
    // A uid of -1 stands for nobody logged in; the main menu is entered only with a real one,
    // since its panels ask the server by uid.
    ASSERT_TRUE(waitFor(
        *app, [] { return user()->getUid() != -1; }, 10));
    // The weekly login box that opens by itself is not what these cases are about.
    UserManager::shareManager()->setSignInPending(false);
    announcementsAlreadyRead();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(1.2);
    ASSERT_NE(board(), nullptr);
  }
  // The app goes while the server is still up. It has to bear being run twice, as one test calls
  // it by hand after each case and gtest calls it once more at the end.
  void TearDown() override {
    JavaBridge::setHost(nullptr);
    app.reset();
    setServerBaseUrl("");
  }
  MainBeginBoard* board() const { return dynamic_cast<MainBeginBoard*>(app->find({1, MainMenuScene::kTagMainBoard})); }
  RankingMain* ranking() const {
    return board() ? dynamic_cast<RankingMain*>(board()->getChildByTag(MainBeginBoard::kTagRanking)) : nullptr;
  }
  Emailbox* mailbox() const { return dynamic_cast<Emailbox*>(app->find({TAG_EMAILBOX})); }
  // Having no frame at all is fine, and so is a reward frame; only the server message and the
  // network failure count as errors.
  void expectNoErrorFrame() {
    if (auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}))) {
      EXPECT_NE(frame->getFrameType(), FRAME_SERVERMSG);
      EXPECT_NE(frame->getFrameType(), FRAME_NETFAIL);
    }
  }
  // The waits below look for a frame by its tag, so an old frame left standing would end the next
  // wait too early.
  void closeFrame() {
    if (auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}))) frame->removeFromParent();
    app->frame();
  }
  // Waits until the open tab shows a list of its own.
  RankView* waitForList() {
    RankView* list = nullptr;
    // Node and list are read again at each try, because changing the tab or reloading replaces
    // them. After 10 seconds the result is null, so callers check it.
    waitFor(
        *app,
        [&] {
          list = ranking() && ranking()->getNode() ? ranking()->getNode()->getList() : nullptr;
          return list != nullptr;
        },
        10);
    return list;
  }
  std::vector<std::string> shownTexts(RankView* list) const {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(list->getEntries().size()); ++i) {
      // Only cells that the table has drawn can be read; an entry without a cell or without labels
      // is skipped, so the result may be shorter than the list.
      eng::TableViewCell* cell = list->getTable()->cellAtIndex(i);
      eng::Node* labels = cell ? cell->getChildByTag(ZembaTableview::kLabelGroupTag) : nullptr;
      if (!labels) continue;
      for (const auto& child : labels->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child.get())) out.push_back(l->getString());
    }
    return out;
  }

  // Members are destroyed in reverse order, so the server, declared first, outlives the app even
  // if TearDown was not reached.
  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  RecordingTransport* transport = nullptr;
};

}  // namespace

TEST_F(MailRankLoopback, TheWelcomeMailsAreAnsweredOnceEachAndThenAllAtOnce) {
  boot();
  ASSERT_TRUE(app->tap(board()->getButton(MainBeginBoard::kTagEmail)));
  ASSERT_NE(mailbox(), nullptr);
  ASSERT_TRUE(waitFor(
      *app, [this] { return mailbox()->getView() != nullptr; }, 10));
  EmailView* view = mailbox()->getView();
  // A copy, because the claim below changes the view's own list while the old positions and
  // contents are still needed.
  const std::vector<EmailInfo> mails = view->getMails();
  ASSERT_EQ(mails.size(), 9u);
  EXPECT_TRUE(mailbox()->getButton(Emailbox::kTagAllGet)->isVisible());
  EXPECT_EQ(mailbox()->getPosition().y, Emailbox::kRestY);

  // The mint gift, pressed three times before its answer: one request.
  auto gift = std::find_if(mails.begin(), mails.end(), [](const EmailInfo& m) { return m.mailType == 2; });
  ASSERT_NE(gift, mails.end());
  const int giftIndex = static_cast<int>(gift - mails.begin());
  const int mintBefore = user()->getTotalMints();
  // The cell has to be in the visible part before it has a button that can be touched; the frame
  // after it lets the table draw.
  view->getTable()->scrollToIndex(giftIndex);
  app->frame();
  eng::MenuItem* button = view->buttonOfCell(giftIndex);
  ASSERT_NE(button, nullptr);
  // Where the finger lands: the answer may rebuild the list, and the button with it, between taps.
  const eng::Rect place = button->worldBoundingBox();
  ASSERT_TRUE(app->tap(button));
  app->tapPoint({place.midX(), place.midY()});
  app->tapPoint({place.midX(), place.midY()});
  // Eight of nine mails left is the sign that the answer has been worked in; only then do the
  // number of requests and the mints mean anything.
  ASSERT_TRUE(waitFor(
      *app, [this] { return mailbox()->getView() && mailbox()->getView()->getMails().size() == 8; }, 10));
  EXPECT_EQ(transport->urlsTo("/logic/getReward.php").size(), 1u);
  // The mail's content is the amount as text, and it has to be added once in spite of the three
  // taps.
  EXPECT_EQ(user()->getTotalMints(), mintBefore + std::atoi(gift->mailContent.c_str()));
  auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_MINT);
  closeFrame();

  // The login mail: its own bundle is what the reward list shows.
  {
    // The list is taken again, since the answered mail is gone and the positions behind it have
    // moved up.
    const std::vector<EmailInfo> now = mailbox()->getView()->getMails();
    auto login = std::find_if(now.begin(), now.end(), [](const EmailInfo& m) { return m.mailType == -3; });
    ASSERT_NE(login, now.end());
    const int index = static_cast<int>(login - now.begin());
    mailbox()->getView()->getTable()->scrollToIndex(index);
    app->frame();
    ASSERT_TRUE(app->tap(mailbox()->getView()->buttonOfCell(index)));
    // Two requests in all, this one and the gift's. The frame is waited for as well, because the
    // request is recorded before its answer arrives.
    ASSERT_TRUE(waitFor(
        *app, [this] { return transport->urlsTo("/logic/getReward.php").size() == 2 && app->find({TAG_FRAME}); }, 10));
    app->advance(0.2);
    auto* reward = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->getFrameType(), FRAME_LOGINMAIL);
    // Hearts 2, an alarm clock and a bomb, in the frame's line order.
    EXPECT_EQ(SceneManager::sharedManager()->getRewardType(),
              (std::vector<int>{GIVE_HEART, GIVE_PROP_22, GIVE_PROP_23}));
    EXPECT_EQ(SceneManager::sharedManager()->getRewardNum(), (std::vector<int>{2, 1, 1}));
    closeFrame();
  }

  // Claim all: one request with the claimable ids in list order; what is left cannot be claimed.
  const std::vector<EmailInfo> left = mailbox()->getView()->getMails();
  // Worked out from the list shown just before the tap; afterwards the claimed mails are gone and
  // the query could not be rebuilt.
  const std::string query = Emailbox::claimAllQuery(user()->getUid(), left);
  ASSERT_TRUE(app->tap(mailbox()->getButton(Emailbox::kTagAllGet)));
  // Hidden at the tap itself, before any answer, so that claim all cannot be pressed twice.
  EXPECT_FALSE(mailbox()->getButton(Emailbox::kTagAllGet)->isVisible());
  ASSERT_TRUE(waitFor(
      *app, [this] { return transport->urlsTo("/logic/getReward.php").size() == 3 && app->find({TAG_FRAME}); }, 10));
  // The address holds more than the query, so it is searched for and not compared.
  EXPECT_NE(transport->urlsTo("/logic/getReward.php").back().find(query), std::string::npos);
  EXPECT_EQ(transport->urlsTo("/logic/getReward.php").size(), 3u);
  expectNoErrorFrame();
  // Gives the box time to show the list as it stands after the claim, where no claimable mail may
  // be left and the button stays hidden.
  app->advance(1.1);
  for (const EmailInfo& m : mailbox()->getView()->getMails()) EXPECT_FALSE(Emailbox::isClaimable(m)) << m.messageId;
  EXPECT_FALSE(mailbox()->getButton(Emailbox::kTagAllGet)->isVisible());
  closeFrame();

  // Closing gives the board its touches back and asks it for its badges again.
  ASSERT_TRUE(app->tap(mailbox()->getButton(Emailbox::kTagClose)));
  EXPECT_EQ(mailbox(), nullptr);
  EXPECT_TRUE(board()->getButton(MainBeginBoard::kTagEmail)->isEnabled());
}

TEST_F(MailRankLoopback, ARefusedClaimChangesNothingShownAndMayBeSentAgain) {
  boot();
  ASSERT_TRUE(app->tap(board()->getButton(MainBeginBoard::kTagEmail)));
  ASSERT_TRUE(waitFor(
      *app, [this] { return mailbox() && mailbox()->getView(); }, 10));
  // The server forgets the mails (another device answered them): claim all is refused.
  const std::vector<EmailInfo> mails = mailbox()->getView()->getMails();
  std::vector<EmailInfo> gone = mails;
  // Moves the ids to numbers the server does not know. Kinds and contents stay, so the box still
  // offers claim all as before.
  for (EmailInfo& m : gone) m.messageId += 100000;
  mailbox()->getView()->setMails(gone, {});
  ASSERT_TRUE(app->tap(mailbox()->getButton(Emailbox::kTagAllGet)));
  ASSERT_TRUE(waitFor(
      *app, [this] { return app->find({TAG_FRAME}) != nullptr; }, 10));
  auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_SERVERMSG);
  // A refusal takes no mail off the list, ends the waiting and brings the button back. If the
  // waiting stayed on, no later answer could be sent from this view.
  EXPECT_EQ(mailbox()->getView()->getMails().size(), mails.size());
  EXPECT_FALSE(mailbox()->getView()->isWaiting());
  EXPECT_TRUE(mailbox()->getButton(Emailbox::kTagAllGet)->isVisible());
  // The board under the box keeps still.
  app->frame();
  // Either one is enough to keep touches away: the button itself switched off, or the menu that
  // holds it.
  EXPECT_FALSE(board()->getButton(MainBeginBoard::kTagStart)->isEnabled() &&
               board()->getChildByTag<eng::Menu>(MainBeginBoard::kTagStartMenu)->isEnabled());
}

TEST_F(MailRankLoopback, TheCityTabAsksForTheLocationOnceAndShowsDistances) {
  // The answer is longitude$latitude$city, parted by dollar signs.
  auto host = std::make_shared<CityHost>("116.40$39.90$" + U8(u8"北京"));
  // The city tab is the one that opens with the main menu, so the question for the location is
  // asked during boot() and the host has to be given to it.
  boot(host);
  ASSERT_NE(ranking(), nullptr);
  EXPECT_EQ(ranking()->getOpenTab(), RANKING_CITY);
  RankView* list = waitForList();
  ASSERT_NE(list, nullptr);
  // One question and one update of the coordinates, and the waiting sign gone again once the list
  // is there.
  EXPECT_EQ(host->calls, 1);
  EXPECT_EQ(transport->urlsTo("/logic/updateCoordinate.php").size(), 1u);
  EXPECT_EQ(app->find({TAG_RANKWAITING}), nullptr);
  const std::vector<Friend>& entries = list->getEntries();
  ASSERT_FALSE(entries.empty());
  // The city list is ordered by the week score, highest first; equal scores are allowed.
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_GE(entries[i - 1].score, entries[i].score);
  const std::vector<std::string> texts = shownTexts(list);
  EXPECT_NE(std::find(texts.begin(), texts.end(), U8(u8"正在看手机")), texts.end());

  // A head picture downloaded after the list was drawn shows up in its cell, in its place.
  auto far = std::find_if(entries.begin(), entries.end(),
                          [](const Friend& f) { return f.img.find("http") != std::string::npos; });
  ASSERT_NE(far, entries.end());
  const int farIndex = static_cast<int>(far - entries.begin());
  // The stored entry starts with the default head and gets another file name when the download is
  // done. It is found again by its position, which relies on the list keeping its order meanwhile.
  ASSERT_TRUE(waitFor(
      *app,
      [&] {
        const std::vector<Friend> now = gdm()->getRankingInfo(RANKING_CITY);
        return now[static_cast<size_t>(farIndex)].headFile != "touxiang_1.png";
      },
      10));
  // The list looks for finished downloads at intervals of kHeadCheck, so a little more than one
  // interval has to pass before the cell can show the new picture.
  app->advance(RankingNode::kHeadCheck + 0.1);
  // Scrolled only now, so that the cell read below is one drawn after that check.
  list->getTable()->scrollToIndex(farIndex);
  app->frame();
  eng::TableViewCell* farCell = list->getTable()->cellAtIndex(farIndex);
  ASSERT_NE(farCell, nullptr);
  auto* farHead = farCell->getChildByTag(ZembaTableview::kPictureGroupTag)
                      ->getChildByTag<eng::Sprite>(ZembaTableview::kFirstPictureTag + RankView::kSlotHead);
  ASSERT_NE(farHead, nullptr);
  EXPECT_EQ(farHead->getPictureName(), gdm()->getRankingInfo(RANKING_CITY)[static_cast<size_t>(farIndex)].headFile);
  // Whatever size the downloaded picture has, it is scaled to a width of 100.
  EXPECT_FLOAT_EQ(farHead->getContentSize().width * farHead->getScaleX(), 100);
  const eng::Vec2 headAt = farHead->getPosition();
  // A picture swapped in without its position would sit in the corner of the cell; these bounds
  // catch that.
  EXPECT_GT(headAt.x, 100);
  EXPECT_GT(headAt.y, 30);

  // Back on the city tab after the world: no second location request, the stored list at once.
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_WORLD)));
  RankView* world = waitForList();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->getType(), RANKING_WORLD);
  // The world list goes by the best score, not by the week score as the city list does.
  for (size_t i = 1; i < world->getEntries().size(); ++i)
    EXPECT_GE(world->getEntries()[i - 1].max_score, world->getEntries()[i].max_score);
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_CITY)));
  // Checked right after the tap and without waiting, since the list is already stored; a null here
  // would mean that it was asked for anew.
  EXPECT_NE(ranking()->getNode()->getList(), nullptr);
  EXPECT_EQ(host->calls, 1);
  EXPECT_EQ(transport->urlsTo("/logic/updateCoordinate.php").size(), 1u);
}

TEST_F(MailRankLoopback, ACityTabWithoutTheJavaPartStillGetsItsList) {
  struct Case {
    const char* name;
    std::shared_ptr<CityHost> host;
    double silence;
  };
  // Four ways to get no usable location: the call is turned down, the answer is empty, the answer
  // cannot be taken apart, or no answer comes. Only the last one needs a time limit,
  // kLocationWait.
  for (const Case& c :
       {Case{"no location service", std::make_shared<CityHost>("", false), 0},
        Case{"an empty answer", std::make_shared<CityHost>(""), 0},
        Case{"a malformed answer", std::make_shared<CityHost>("abc"), 0},
        Case{"no answer at all", std::make_shared<CityHost>("", true, true), RankingNode::kLocationWait}}) {
    SCOPED_TRACE(c.name);
    boot(c.host);
    // Until the limit is reached the waiting sign has to stand; a tenth of a second past it the
    // panel goes on without a location.
    if (c.silence > 0) {
      EXPECT_NE(app->find({TAG_RANKWAITING}), nullptr);
      app->advance(c.silence + 0.1);
    }
    EXPECT_NE(waitForList(), nullptr);
    // Without a usable place there are no coordinates to send, but the list is asked for all the
    // same.
    EXPECT_EQ(transport->urlsTo("/logic/updateCoordinate.php").size(), 0u);
    EXPECT_EQ(app->find({TAG_RANKWAITING}), nullptr);
    EXPECT_TRUE(ranking()->getTab(RANKING_WORLD)->isEnabled());
    // Every case gets a new app and a new server. The app is taken down first, so it never runs
    // against a server that is gone.
    TearDown();
    server.reset();
  }
}

TEST_F(MailRankLoopback, TheFriendsHeartGoesOnceAndTheDetailCardOpensOnAnEntry) {
  boot();
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_FRIEND)));
  // Nothing is sent for friends: their list came with nothing yet.
  EXPECT_EQ(transport->urlsTo("type=1").size(), 0u);
  EXPECT_NE(ranking()->getNode()->getChildByTag(RankingNode::kTagComingPicture), nullptr);

  // The friends list as a pull-down reload asks for it.
  GameDataManager::sharedManager()->setRankingType(RANKING_FRIEND);
  // The type is set before this request, as the ranking data goes into the list of the type set
  // last.
  HttpManager::getInstance()->HttpSendData(
      HTTP_RANK, HttpManager::formatQuery("type=%d&uid=%d", {RANKING_FRIEND, user()->getUid()}));
  RankView* list = waitForList();
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->getEntries().size(), 2u);
  // Takes the last entry that is not the player's own.
  int other = -1;
  for (int i = 0; i < static_cast<int>(list->getEntries().size()); ++i)
    if (list->getEntries()[i].uid != user()->getUid()) other = i;
  ASSERT_GE(other, 0);
  // The second call is turned down at once, while the first request may still be on its way, so
  // the guard does not wait for the server's answer.
  EXPECT_TRUE(list->sendHeart(other));
  EXPECT_FALSE(list->sendHeart(other));
  ASSERT_TRUE(waitFor(
      *app, [this] { return transport->urlsTo("/logic/sendGift.php").size() == 1; }, 10));
  // Half a second more, so that a second request sent late would still be counted.
  app->advance(0.5);
  EXPECT_EQ(transport->urlsTo("/logic/sendGift.php").size(), 1u);

  // Touches on entries wait for the announcements and the tutorial; then they open the card.
  {
    // One announcement of the login still to be read, its board not up yet.
    const int type = gdm()->getRankingType();
    // These calls stand between reading the ranking type and writing it back, so the friends list
    // stays the current one for the rest of the test.
    gdm()->loadingAgin();
    gdm()->setAnnouncementPic("1*0$1$$t$c");
    gdm()->setRankingType(type);
  }
  // Here the announcement and the tutorial both hold the card back. After the next call the
  // announcement alone still does, and with that gone too the card opens.
  EXPECT_FALSE(list->openDetail(other));
  user()->initUserProNums(21, 1, 1);
  EXPECT_FALSE(list->openDetail(other));
  while (gdm()->IsHaveAnnouncement()) gdm()->removeAnnouncement();
  ASSERT_TRUE(list->openDetail(other));
  auto* card = dynamic_cast<RankTKNode*>(app->find({RankView::kTagDetailCard}));
  ASSERT_NE(card, nullptr);
  auto* tabs = ranking()->getChildByTag<eng::Menu>(RankingMain::kTagTabMenu);
  // The tabs are switched off while the card is open, so the list that it belongs to cannot be
  // changed under it.
  EXPECT_FALSE(tabs->isEnabled());
  auto* name = card->getChildByTag<eng::Label>(RankTKNode::kTagName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), list->getEntries()[static_cast<size_t>(other)].uname);
  // A new player's card stays until the tutorial is done.
  eng::Node* confirm = card->getChildByTag(RankTKNode::kTagMenu)->getChildByTag(RankTKNode::kTagConfirm);
  // The tap reaches the button, yet the card stays, as the next check shows. The same tap closes
  // it once the player is no longer new.
  ASSERT_TRUE(app->tap(confirm));
  EXPECT_NE(app->find({RankView::kTagDetailCard}), nullptr);
  user()->setIsFreshMan(false);
  ASSERT_TRUE(app->tap(confirm));
  EXPECT_EQ(app->find({RankView::kTagDetailCard}), nullptr);
  EXPECT_TRUE(tabs->isEnabled());
}

TEST_F(MailRankLoopback, PullingTheWorldListDownPastItsTopReloadsIt) {
  boot();
  while (gdm()->IsHaveAnnouncement()) gdm()->removeAnnouncement();
  // Together with the loop above this clears what holds touches on the list back, so the drags
  // below are not swallowed.
  user()->initUserProNums(21, 1, 1);
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_WORLD)));
  RankView* list = waitForList();
  ASSERT_NE(list, nullptr);
  // The starting number for the cases below: opening the tab has asked once.
  ASSERT_EQ(transport->urlsTo("type=3").size(), 1u);
  // Near the top of the list's window (its content reaches far above it).
  const eng::Vec2 start = list->getTable()->convertToWorldSpace({RankView::kCellWidth / 2, 480});
  struct Case {
    float pull;
    size_t requests;
  };
  // A pull of 60 is too short and leaves the count at 1; one of 320 adds the second request. A
  // request sent late by the short pull would make the long one end at 3 and fail there.
  for (const Case& c : {Case{60, 1}, Case{320, 2}}) {
    SCOPED_TRACE(c.pull);
    app->backend().queue(finger(eng::ScriptedInput::Began, start));
    app->frame();
    ASSERT_TRUE(list->getTable()->isDragging());
    // The finger moves in steps of 20 with a frame for each, 3 steps for 60 and 16 for 320, so the
    // table sees a drag and not a jump. World y grows upwards, so pulling down takes y away.
    for (float y = 20; y <= c.pull; y += 20) {
      app->backend().queue(finger(eng::ScriptedInput::Moved, start - eng::Vec2(0, y)));
      app->frame();
    }
    app->backend().queue(finger(eng::ScriptedInput::Ended, start - eng::Vec2(0, c.pull)));
    app->frame();
    // The reload is asked for on letting go, and the flag has to tell the two pulls apart.
    EXPECT_EQ(list->isReloadAsked(), c.requests == 2);
    ASSERT_TRUE(waitFor(
        *app, [&] { return transport->urlsTo("type=3").size() == c.requests; }, 5));
    // Lets the list settle after the release before the next drag starts from the same point.
    app->advance(0.8);
  }
  auto* arrow = list->getTable()->getContainer()->getChildByTag<eng::Sprite>(RankView::kTagPullArrow);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->getPictureName(), "h_upfresh.png");
  // The reloaded list replaces the pulled one a second after it came.
  app->advance(1.2);
  // The old list may be gone by now, so it is looked up again and the earlier pointer is not used.
  EXPECT_NE(waitForList(), nullptr);
}

TEST_F(MailRankLoopback, ScreensClosedBeforeTheirRepliesAreSimplyGone) {
  boot();
  ASSERT_TRUE(app->tap(board()->getButton(MainBeginBoard::kTagEmail)));
  app->advance(0.3);  // slid in: the list is asked for
  ASSERT_EQ(transport->urlsTo("/logic/getGiftMessage.php").size(), 1u);
  ASSERT_TRUE(app->tap(mailbox()->getButton(Emailbox::kTagClose)));
  // The reply is still stored although its box is closed: all nine mails arrive in the shared
  // data.
  ASSERT_TRUE(waitFor(
      *app, [] { return gdm()->getEmailInfo().size() == 9; }, 10));
  // Time for anything that the reply might still set off; neither the box nor its hold on the
  // board may come back.
  app->advance(0.5);
  EXPECT_EQ(mailbox(), nullptr);
  EXPECT_TRUE(board()->getButton(MainBeginBoard::kTagEmail)->isEnabled());
  // The world list's reply comes a second before its list is drawn; the tab is left meanwhile.
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_WORLD)));
  // Waits for the data only, not for the drawn list, to hit the second between the two.
  ASSERT_TRUE(waitFor(
      *app, [] { return !gdm()->getRankingInfo(RANKING_WORLD).empty(); }, 10));
  app->frame();
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_FRIEND)));
  // Longer than that second, so the delayed drawing would have happened by now. The friends tab
  // must not get the world's list.
  app->advance(1.5);
  EXPECT_EQ(ranking()->getOpenTab(), RANKING_FRIEND);
  EXPECT_EQ(ranking()->getNode()->getList(), nullptr);
  expectNoErrorFrame();
}

TEST_F(MailRankLoopback, AHeadPictureThatCannotBeDownloadedLeavesTheDefaultHead) {
  boot();
  // The city's reply has to be in before the type is changed below, or it could be stored as the
  // world list.
  ASSERT_NE(waitForList(), nullptr);  // the city list is in
  gdm()->setRankingType(RANKING_WORLD);
  // The address lies on the test's own server, so the download fails quickly and without leaving
  // the machine.
  const std::string missing = server->baseUrl() + "/pic/no_such_head.png";
  gdm()->setRankingInfo(
      ("2%uid=900001;uname=a;img=" + missing + ";max_score=50%uid=900002;uname=b;img=4;max_score=9").c_str());
  app->advance(0.5);
  ASSERT_TRUE(app->tap(ranking()->getTab(RANKING_WORLD)));
  RankView* list = waitForList();
  ASSERT_NE(list, nullptr);
  // Gives the failed download and the check for finished heads time to pass.
  app->advance(1.5);
  // The list may have been built anew meanwhile, so it is taken from the node again.
  list = ranking()->getNode()->getList();
  // The first player's picture could not be had and falls back to head 1; the second one's img=4
  // names a built-in head and needs no download.
  const std::string heads[] = {"touxiang_1.png", "touxiang_4.png"};
  for (int i = 0; i < 2; ++i) {
    eng::TableViewCell* cell = list->getTable()->cellAtIndex(i);
    ASSERT_NE(cell, nullptr);
    auto* head = cell->getChildByTag(ZembaTableview::kPictureGroupTag)
                     ->getChildByTag<eng::Sprite>(ZembaTableview::kFirstPictureTag + RankView::kSlotHead);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getPictureName(), heads[i]);
    EXPECT_FLOAT_EQ(head->getContentSize().width * head->getScaleX(), 100);
  }
  // A missing picture is no reason to disturb the player with a message.
  EXPECT_EQ(app->find({TAG_FRAME}), nullptr);
}
