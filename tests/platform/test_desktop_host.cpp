// The desktop's Java part, driven through the bridge as the game drives it, on the headless engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "DesktopTestSupport.h"
#include "EngineFixture.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "net/JavaBridge.h"

namespace {

using eng::NotificationCenter;

// Each test puts a real DesktopHost behind JavaBridge and reads what comes back from
// NotificationCenter's post log. The usual path is an optional writeSettings(), then start(), then
// bridge calls, then frame(), because answers are posted on a later frame and not during the call.
// The log gathers posts until it is cleared, so counts run from start() or the last
// clearPostLog(). Log lines go to log_ through a sink that lasts as long as the test.
class Desktop : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    dataDir_ = tempDir_ + "/data";
    // The sink holds `this`, so TearDown has to remove it before the test object goes; a later log
    // line would otherwise append to a destroyed log_.
    eng::setLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    JavaBridge::setHost(nullptr);
    eng::setLogSink(nullptr);
    EngineFixture::TearDown();
  }
  // The host takes its settings while it is being constructed, so writeSettings() has to come
  // first. Calling this again replaces the host, and a reference from an earlier call must not be
  // used after that.
  DesktopHost& start() {
    host_ = std::make_shared<DesktopHost>(dataDir_);
    JavaBridge::setHost(host_);
    NotificationCenter::getInstance()->clearPostLog();
    return *host_;
  }
  void writeSettings(const std::string& text) {
    // No host has run yet at this point, so the folder may not exist, and the stream would not
    // create it. The temporary stream closes at the end of its statement, which leaves the file
    // complete for start().
    std::filesystem::create_directories(dataDir_);
    std::ofstream(dataDir_ + "/desktop.json") << text;
  }
  // The texts posted under `name` since the last call.
  std::vector<std::string> posted(const std::string& name) {
    // Reading does not empty the log, so texts already returned are returned again until
    // clearPostLog() is called.
    std::vector<std::string> out;
    for (auto& p : NotificationCenter::getInstance()->postLog())
      if (p.name == name) out.push_back(p.payload.asText());
    return out;
  }
  size_t postCount() const { return NotificationCenter::getInstance()->postLog().size(); }

  std::string dataDir_;
  std::shared_ptr<DesktopHost> host_;
  std::vector<std::string> log_;
};

TEST_F(Desktop, FirstRunWritesTheSettingsWithDefaults) {
  DesktopHost& host = start();
  std::ifstream in(dataDir_ + "/desktop.json");
  ASSERT_TRUE(in.good());
  auto j = nlohmann::json::parse(in);
  EXPECT_EQ(j.at("longitude"), "116.40");
  EXPECT_EQ(j.at("latitude"), "39.90");
  EXPECT_EQ(j.at("city"), host.settings().city);
  EXPECT_FALSE(host.settings().city.empty());
  EXPECT_EQ(j.at("server"), "");
  EXPECT_EQ(j.at("connectTimeoutSeconds"), 5);
  EXPECT_EQ(j.at("requestTimeoutSeconds"), 15);
}

// A time-out must be a whole JSON number in range: 0, 601, 2.5 and the quoted "30" all give the
// defaults 5 and 15. A server needs a port, and 99999 is above the highest one, 65535, so that
// address becomes empty.
TEST_F(Desktop, ServerAndTimeOutsAreReadAndCheckedLikeTheCommandLine) {
  struct Case {
    const char* file;
    std::string server;
    int connect, request;
  } cases[] = {
      {R"({"server": "127.0.0.1:9000", "connectTimeoutSeconds": 2, "requestTimeoutSeconds": 30})", "127.0.0.1:9000", 2,
       30},
      {R"({"server": "no port here", "connectTimeoutSeconds": 0, "requestTimeoutSeconds": "30"})", "", 5, 15},
      {R"({"server": "h:99999", "connectTimeoutSeconds": 2.5, "requestTimeoutSeconds": 601})", "", 5, 15},
      {R"({"longitude": "10"})", "", 5, 15},
  };
  for (const Case& c : cases) {
    writeSettings(c.file);
    DesktopHost& host = start();
    EXPECT_EQ(host.settings().server, c.server) << c.file;
    EXPECT_EQ(host.settings().connectTimeoutSeconds, c.connect) << c.file;
    EXPECT_EQ(host.settings().requestTimeoutSeconds, c.request) << c.file;
  }
}

TEST_F(Desktop, LoginAnswersNextFrameWithTheLocalIdentity) {
  writeSettings(R"({"longitude": 121.47, "latitude": "31.23", "city": "上海", "server": "127.0.0.1:9000"})");
  DesktopHost& host = start();
  EXPECT_EQ(host.settings().server, "127.0.0.1:9000");
  ASSERT_TRUE(JavaBridge::call("Login", {"1"}));
  // Nothing may be posted inside the call itself; the answer is due only once a frame has run.
  EXPECT_EQ(postCount(), 0u);
  frame();
  auto texts = posted("sendhttp_loading");
  ASSERT_EQ(texts.size(), 1u);
  auto f = split(texts[0], '$');
  // The seventh field is empty, so the text ends in '$'; split() keeps that last empty piece, and
  // the count is still 7.
  ASSERT_EQ(f.size(), 7u) << texts[0];
  EXPECT_EQ(f[0], "desktop-" + DesktopHost::osUserName());
  EXPECT_EQ(f[1], "121.47");
  EXPECT_EQ(f[2], "31.23");
  EXPECT_EQ(f[3], "上海");
  EXPECT_EQ(f[4], DesktopHost::osUserName());
  EXPECT_EQ(f[5], "0");
  EXPECT_EQ(f[6], "");
  // Logging in again ("2") answers the same way.
  NotificationCenter::getInstance()->clearPostLog();
  ASSERT_TRUE(JavaBridge::call("Login", {"2"}));
  frame();
  EXPECT_EQ(posted("sendhttp_loading"), texts);
}

// Each field falls back by itself: with longitude "-181" and latitude -89.5 in one file, only the
// longitude is replaced. A city holding '$' would add a field to the login text, so "a$b" would
// make eight pieces instead of seven.
TEST_F(Desktop, SettingsThatWouldBreakTheTextsFallBackToDefaults) {
  const DesktopSettings d = DesktopSettings::defaults();
  struct Case {
    const char* file;
    std::string longitude, latitude, city;
  };
  const Case cases[] = {
      {R"({"longitude": "east", "latitude": "95", "city": "a$b"})", d.longitude, d.latitude, d.city},
      {R"({"longitude": "-181", "latitude": -89.5, "city": "x;y"})", d.longitude, "-89.5", d.city},
      {R"({"longitude": "10", "latitude": "20", "city": "广州"})", "10", "20", "广州"},
      {"not json at all", d.longitude, d.latitude, d.city},
      {R"(["an", "array"])", d.longitude, d.latitude, d.city},
  };
  for (const Case& c : cases) {
    writeSettings(c.file);
    DesktopHost& host = start();
    EXPECT_EQ(host.settings().longitude, c.longitude) << c.file;
    EXPECT_EQ(host.settings().latitude, c.latitude) << c.file;
    EXPECT_EQ(host.settings().city, c.city) << c.file;
    EXPECT_EQ(split(host.loginText(), '$').size(), 7u) << c.file;
  }
}

TEST_F(Desktop, RechargeReportsASandboxOrderWithAFreshIdEachTime) {
  start();
  ASSERT_TRUE(JavaBridge::call("Recharge", {"3"}));
  // Both orders are made before a frame runs, so their ids have to differ even within the same
  // frame.
  ASSERT_TRUE(JavaBridge::call("Recharge", {"3"}));
  frame();
  auto texts = posted("sendhttp_rechargeSucc");
  ASSERT_EQ(texts.size(), 2u);
  std::set<std::string> ids;
  for (auto& t : texts) {
    auto f = split(t, '/');
    ASSERT_EQ(f.size(), 3u) << t;
    EXPECT_EQ(f[0], DesktopHost::osUserName());
    EXPECT_EQ(f[2], "3");
    // What the server takes as an order id: letters, digits and "-_.:", at most 64.
    EXPECT_LE(f[1].size(), 64u);
    EXPECT_EQ(f[1].find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:"),
              std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(f[1].rfind("sandbox-", 0), 0u);
    ids.insert(f[1]);
  }
  EXPECT_EQ(ids.size(), 2u);
  // A goods position that is not a number is a failed payment, not an order.
  ASSERT_TRUE(JavaBridge::call("Recharge", {"x/1"}));
  frame();
  EXPECT_EQ(posted("sendhttp_rechargeFail").size(), 1u);
  // The two earlier orders are still in the log; a third here would mean that "x/1" had been taken
  // as an order.
  EXPECT_EQ(posted("sendhttp_rechargeSucc").size(), 2u);
}

TEST_F(Desktop, CitySharesExitAndLoggedCalls) {
  DesktopHost& host = start();
  ASSERT_TRUE(JavaBridge::call("getCity", {"8"}));
  ASSERT_TRUE(JavaBridge::call("Achieve", {"3", "1"}));
  ASSERT_TRUE(JavaBridge::call("finalAchieve", {"0", "2", "10"}));
  frame();
  // getCity answers under the same name as Login but with three fields, not seven.
  EXPECT_EQ(posted("sendhttp_loading"),
            (std::vector<std::string>{host.settings().longitude + "$" + host.settings().latitude + "$" +
                                      host.settings().city}));
  EXPECT_EQ(posted("sendhttp_shareSucc").size(), 1u);
  EXPECT_EQ(posted("sendhttp_shareSucc1").size(), 1u);

  NotificationCenter::getInstance()->clearPostLog();
  // Lines logged by the start and the earlier calls are dropped, so the count of 3 below means one
  // line for each of the three methods.
  log_.clear();
  for (const char* m : {"feedBack", "LoginUid", "RechargeSDK"}) EXPECT_TRUE(JavaBridge::call(m, {"1"})) << m;
  frame();
  EXPECT_EQ(postCount(), 0u);
  EXPECT_EQ(log_.size(), 3u);

  EXPECT_FALSE(director_->isEndRequested());
  ASSERT_TRUE(JavaBridge::call("exit", {"1"}));
  // No frame runs between the call and this check: the end is requested during the call itself.
  EXPECT_TRUE(director_->isEndRequested());
}

TEST_F(Desktop, UnknownMethodsWrongArgumentCountsAndOtherClassesAreNotFound) {
  DesktopHost& host = start();
  EXPECT_FALSE(JavaBridge::call("openBrowser", {"1"}));
  EXPECT_FALSE(JavaBridge::call("Achieve", {"1"}));
  EXPECT_FALSE(JavaBridge::call("Login", {}));
  // This goes straight to the host because the bridge calls used here take no class name. Method
  // and argument match the login that works, so only the class can be the reason for refusal.
  EXPECT_FALSE(host.callStatic("com/orvane/Quillet/daxonSDK", "Login", {"1"}));
  // Answers arrive a frame late, so without this frame the zero count below would prove nothing.
  frame();
  EXPECT_EQ(postCount(), 0u);
  EXPECT_FALSE(director_->isEndRequested());
}

}  // namespace
