// The request catalogue: addresses, query texts, waiting indicators, resending by address and
// the heart request of the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GlobalSchedule.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Layer.h"
#include "eng/LayerColor.h"
#include "eng/Node.h"
#include "net/HttpManager.h"
#include "ui/WaitingProgress.h"

namespace {

// An empty log gives an empty text, so a case where nothing was sent fails on a comparison and
// back() never runs on an empty list.
std::string lastSent() {
  const auto& log = eng::HttpClient::getInstance()->sentLog();
  return log.empty() ? std::string() : log.back();
}

size_t sentCount() { return eng::HttpClient::getInstance()->sentLog().size(); }

// The address every request of the catalogue starts with.
std::string base() {
  // The login path is cut off by its length, 16 characters, so the login address has to end in
  // exactly that path. Taking the rest from the address itself keeps the host out of the expected
  // values below.
  return HttpManager::getRequestAddress(HTTP_LOGIN)
      .substr(0, HttpManager::getRequestAddress(HTTP_LOGIN).size() - std::string("/logic/login.php").size());
}

}  // namespace

TEST(RequestAddress, EveryAddressIsHttpAndTheBaseAddressAndThePath) {
  AppHarness app;
  std::string address = HttpManager::getRequestAddress(HTTP_GIFTMESSAGE);
  EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
  EXPECT_EQ(address, base() + "/logic/getGiftMessage.php");
  EXPECT_EQ(HttpManager::getRequestAddress(3), "");
  EXPECT_EQ(HttpManager::getRequestAddress(99), "");
}

// Every type of the catalogue: its path and its waiting indicator.
TEST(RequestCatalogue, EveryTypeWithItsPathAndWaitingIndicator) {
  struct Row {
    int type;
    const char* path;
    int opacity;          // -1: no indicator
    const char8_t* text;  // the indicator's text, empty for the spinner
  };
  // The numbering has gaps, so the type is written out and is not the row's index. Types 13 and 21
  // share one path. An opacity of 0 still means an indicator, only with an invisible cover.
  const Row rows[] = {
      {0, "/logic/login.php", 0, u8"数据获取中"},
      {1, "/logic/buyProp.php", 140, u8""},
      {2, "/logic/getReward.php", 140, u8""},
      {4, "/logic/getGiftMessage.php", 0, u8""},
      {5, "/logic/getRank.php", 0, u8""},
      {6, "/logic/editName.php", 0, u8"数据提交中"},
      {7, "/logic/rechargeInfo.php", 140, u8""},
      {9, "/logic/sendGift.php", 140, u8""},
      {10, "/logic/updateCoordinate.php", -1, u8""},
      {13, "/logic/buyPetInfo.php", 140, u8""},
      {14, "/logic/endGame.php", 140, u8""},
      {15, "/logic/startGame.php", 140, u8""},
      {16, "/logic/thewReplay.php", -1, u8""},
      {17, "/logic/turnTable.php", 140, u8""},
      {20, "/logic/scoreMultiplier.php", 140, u8""},
      {21, "/logic/buyPetInfo.php", 140, u8""},
      {22, "/logic/petJoin.php", 140, u8""},
  };
  AppHarness app;
  auto* http = HttpManager::getInstance();
  auto* scenes = SceneManager::sharedManager();
  eng::Rect visible = VisibleRect::getVisibleRect();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    // The indicator of the previous row would otherwise still be found, and the rows that expect
    // none would fail.
    scenes->removeWaitingProgress();
    http->HttpSendData(row.type, "uid=5");
    EXPECT_EQ(lastSent(), base() + row.path + "?uid=5");
    EXPECT_EQ(http->getLastType(), row.type);
    EXPECT_EQ(http->getLastQuery(), "uid=5");
    auto* waiting = dynamic_cast<WaitingProgress*>(app.find({TAG_WAITING}));
    if (row.opacity < 0) {
      EXPECT_EQ(waiting, nullptr);
      continue;
    }
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getZOrder(), 200);
    auto* cover = waiting->getChildByTag<eng::LayerColor>(WaitingProgress::kCoverTag);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getOpacity(), row.opacity);
    std::string text = U8(row.text);
    EXPECT_EQ(waiting->getText(), text);
    eng::Vec2 at = waiting->getPosition();
    EXPECT_FLOAT_EQ(at.x, VisibleRect::center().x);
    // An indicator with text stands a tenth of the visible height above the bottom, 128 for a
    // height of 1280; the one with the spinner stands in the centre.
    if (text.empty())
      EXPECT_FLOAT_EQ(at.y, VisibleRect::center().y);
    else
      EXPECT_FLOAT_EQ(at.y, VisibleRect::bottom().y + visible.size.height * 0.1f);
  }
}

// Type 8 has an empty address, so all that is sent is the question mark and the query. The request
// is still logged, no indicator comes up, and the failure ends in a frame on the scene.
TEST(RequestCatalogue, TypeOutsideTheCatalogueGoesNowhereAndFailsAsANetworkError) {
  AppHarness app;
  HttpManager::getInstance()->HttpSendData(8, "uid=5");
  EXPECT_EQ(lastSent(), "?uid=5");
  EXPECT_EQ(app.find({TAG_WAITING}), nullptr);
  app.advance(0.1);
  auto* frame = app.find({TAG_FRAME});
  ASSERT_NE(frame, nullptr);
}

TEST(RequestCatalogue, QueryGoesAfterAQuestionMarkOnlyWhenThereIsOne) {
  AppHarness app;
  auto* http = HttpManager::getInstance();
  http->HttpSendData(HTTP_GIFTMESSAGE, "uid=77");
  EXPECT_EQ(lastSent(), HttpManager::getRequestAddress(HTTP_GIFTMESSAGE) + "?uid=77");
  // The overload for a whole address takes it as it stands. An empty query adds nothing, not even
  // a lone question mark.
  http->HttpSendData("http://127.0.0.1:9/pic/a.png", "", nullptr, true);
  EXPECT_EQ(lastSent(), "http://127.0.0.1:9/pic/a.png");
  http->HttpSendData(HTTP_RANK, "");
  EXPECT_EQ(lastSent(), HttpManager::getRequestAddress(HTTP_RANK));
}

// Letters, digits and - . _ ~ stay; other bytes become a percent sign and two capital hex digits.
// A Chinese character here is three UTF-8 bytes and grows to nine characters: 张 becomes %E5%BC%A0.
// A space becomes %20, not a plus, and the percent sign itself %25, so encoding a value twice
// changes it.
TEST(QueryText, PercentEncodingOfValues) {
  struct Case {
    const char8_t* in;
    const char* out;
  };
  const Case cases[] = {
      {u8"AZaz09-._~", "AZaz09-._~"},         {u8"张三", "%E5%BC%A0%E4%B8%89"},
      {u8"喵 星", "%E5%96%B5%20%E6%98%9F"},   {u8" &=;/?#+%", "%20%26%3D%3B%2F%3F%23%2B%25"},
      {u8"a\"b'<c>\\", "a%22b%27%3Cc%3E%5C"}, {u8"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpManager::encodeQueryValue(U8(c.in)), c.out) << U8(c.in);
  // Bytes that are not UTF-8 go byte by byte.
  EXPECT_EQ(HttpManager::encodeQueryValue(std::string("\xff\x01", 2)), "%FF%01");
}

// Values fill the %s and %d places in order, and only they are encoded. The semicolons between the
// three coordinate parts belong to the format and stay, while the & in the user name becomes %26
// and cannot start a parameter of its own.
TEST(QueryText, FormatsFillNumbersAndEncodedTextsAndKeepTheirOwnSeparators) {
  EXPECT_EQ(
      HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                               {"ch-1", "116.4", "39.9", U8(u8"北京"), "http://h/p a.png", "1", U8(u8"小明&x=1")}),
      "channelId=ch-1&coordinate=116.4;39.9;%E5%8C%97%E4%BA%AC&img=http%3A%2F%2Fh%2Fp%20a.png&sex=1&username="
      "%E5%B0%8F%E6%98%8E%26x%3D1");
  EXPECT_EQ(HttpManager::formatQuery("uid=%d&uname=%s&img=%d", {12, U8(u8"喵;"), 3}),
            "uid=12&uname=%E5%96%B5%3B&img=3");
  EXPECT_EQ(HttpManager::formatQuery("uid=%d&type=%d", {-1, 4}), "uid=-1&type=4");
  // Missing values are empty; a text where a number goes reads as a number.
  EXPECT_EQ(HttpManager::formatQuery("a=%d&b=%s&c=%d", {"12x"}), "a=12&b=&c=");
  EXPECT_EQ(HttpManager::formatQuery("openid=%s&orderid=%s&prop=%s&type=set", {"o/1", "2", "p 3"}),
            "openid=o%2F1&orderid=2&prop=p%203&type=set");
  // A percent sign at the very end has no letter after it and is copied through; the formatter
  // must not read past the text here.
  EXPECT_EQ(HttpManager::formatQuery("100%", {}), "100%");
}

// The prop ids come first in the order given, then 111 for the first flag and 112 for the second,
// joined by slashes with none at either end. {21, 22, 28} with only the second flag gives
// 21/22/28/112.
TEST(QueryText, StartOfARoundPropText) {
  EXPECT_EQ(HttpManager::startGamePropText({21, 23}, true, false), "21/23/111");
  EXPECT_EQ(HttpManager::startGamePropText({}, true, true), "111/112");
  EXPECT_EQ(HttpManager::startGamePropText({}, false, false), "");
  EXPECT_EQ(HttpManager::startGamePropText({}, false, true), "112");
  EXPECT_EQ(HttpManager::startGamePropText({22}, false, false), "22");
  EXPECT_EQ(HttpManager::startGamePropText({21, 22, 28}, false, true), "21/22/28/112");
}

// The type is worked out from the address, and the query is sent on unchanged. For types 13, 20,
// 21 and 22 the call returns false and sends nothing. The start of a round is left to the next
// case because resending it takes a heart, while here the hearts must stay the same.
TEST(Resend, ByAddressSendsTheMatchingTypeAgain) {
  struct Case {
    int type;
    bool resent;
  };
  const Case cases[] = {{0, true},   {1, true},   {2, true},   {4, true},  {5, true},  {6, true},
                        {7, true},   {9, true},   {10, true},  {14, true}, {16, true}, {17, true},
                        {13, false}, {20, false}, {21, false}, {22, false}};
  AppHarness app;
  auto* http = HttpManager::getInstance();
  auto* user = UserManager::shareManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SceneManager::sharedManager()->removeWaitingProgress();
    std::string full = HttpManager::getRequestAddress(c.type) + "?uid=3&petId=2&site=1&changePetId=";
    size_t before = sentCount();
    int hearts = user->getUserOwnLoveHeartNums();
    EXPECT_EQ(http->resendByUrl(full, false), c.resent);
    EXPECT_EQ(user->getUserOwnLoveHeartNums(), hearts);
    if (c.resent) {
      EXPECT_EQ(sentCount(), before + 1);
      EXPECT_EQ(lastSent(), full);
      EXPECT_EQ(http->getLastType(), c.type);
    } else {
      EXPECT_EQ(sentCount(), before);
    }
  }
  // Somewhere else, or nothing at all.
  size_t before = sentCount();
  // The path is that of the login, so it is the different host that makes this address unknown.
  EXPECT_FALSE(http->HttpSendData("http://elsewhere.invalid/logic/login.php?x=1", false));
  EXPECT_FALSE(http->HttpSendData("", false));
  EXPECT_EQ(sentCount(), before);
}

TEST(Resend, StartOfARoundTakesItsHeartAgain) {
  AppHarness app;
  auto* user = UserManager::shareManager();
  // Adding the difference sets the hearts to exactly 4 whatever the account started with; from 5
  // it adds -1.
  user->addLoveHeartNums(4 - user->getUserOwnLoveHeartNums());
  std::string full = HttpManager::getRequestAddress(HTTP_STARTGAME) + "?uid=3&prop=21/111";
  EXPECT_TRUE(HttpManager::getInstance()->HttpSendData(full, false));
  EXPECT_EQ(lastSent(), full);
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 3);
  // Without a query the address alone is resent.
  EXPECT_TRUE(HttpManager::getInstance()->HttpSendData(HttpManager::getRequestAddress(HTTP_STARTGAME), false));
  EXPECT_EQ(lastSent(), HttpManager::getRequestAddress(HTTP_STARTGAME));
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 2);
}

TEST(Resend, FailedPictureIsFetchedAgain) {
  AppHarness app;
  size_t before = sentCount();
  // With true, an address outside the catalogue is sent as well; with false such an address is
  // refused, as the first case of this group shows.
  EXPECT_TRUE(HttpManager::getInstance()->resendByUrl("http://127.0.0.1:9/pic/ann.png", true));
  EXPECT_EQ(sentCount(), before + 1);
  EXPECT_EQ(lastSent(), "http://127.0.0.1:9/pic/ann.png");
  EXPECT_EQ(app.find({TAG_WAITING}), nullptr);
}

TEST(HeartClock, ItsRequestGoesThroughTheServerLayerWithoutIndicator) {
  AppHarness app;
  // The fields of the user text are separated by percent signs, and the first, 42, is the uid the
  // request must carry.
  UserManager::shareManager()->freshUserData("42%cat%3");
  ASSERT_NE(GlobalSchedule::getInstance(), nullptr);
  size_t before = sentCount();
  GlobalSchedule::getInstance()->sendHeartRequest();
  ASSERT_EQ(sentCount(), before + 1);
  EXPECT_EQ(lastSent(), HttpManager::getRequestAddress(HTTP_THEWREPLAY) + "?uid=42");
  EXPECT_EQ(app.find({TAG_WAITING}), nullptr);
}

// The file name is what follows the last slash, or the whole address when it has none, and it is
// put behind the writable directory. An empty name or .. gives an empty path, so a caller must be
// ready for no path at all.
TEST(PictureFile, WritableDirectoryAndTheNameAfterTheLastSlash) {
  AppHarness app;
  std::string dir = eng::FileUtils::getInstance()->getWritablePath();
  EXPECT_EQ(HttpManager::getPicNameWithUrl("http://h/a/b/head_7.png"), dir + "head_7.png");
  EXPECT_EQ(HttpManager::getPicNameWithUrl("plain.png"), dir + "plain.png");
  // Nothing that climbs out of the directory or names the directory itself.
  EXPECT_EQ(HttpManager::getPicNameWithUrl("http://h/pic/"), "");
  EXPECT_EQ(HttpManager::getPicNameWithUrl("http://h/.."), "");
  std::string buffer;
  HttpManager::getFilePathth("http://h/x.png", buffer);
  EXPECT_EQ(buffer, dir + "x.png");
}
