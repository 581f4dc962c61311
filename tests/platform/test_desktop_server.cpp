// The desktop host's identity and sandbox payments as the reference server sees them, over the
// libcurl transport on loopback: the login it produces is accepted, and so are its orders.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DesktopHost.h"
#include "DesktopTestSupport.h"
#include "EngineFixture.h"
#include "eng/CurlHttpTransport.h"
#include "eng/HttpClient.h"
#include "eng/NotificationCenter.h"
#include "net/JavaBridge.h"
#include "quillet/server/GameServer.h"

namespace {

using eng::NotificationCenter;

// Keeps ASCII letters, digits and "-_.~" and writes every other byte as '%' and two hex digits, so
// the three UTF-8 bytes of "上" become "%E4%B8%8A". The bytes are taken as unsigned because
// isalnum() must not be given a negative value, and a sign-extended one would print more than two
// digits.
std::string percent(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

// "result=N" of the reply envelope; -99 when there is none.
int result(const std::string& body) {
  // The first piece that begins with "result=" decides, and 7 is the length of that prefix. A
  // piece with no number after it gives 0, not -99.
  for (auto& piece : split(body, '?'))
    if (piece.rfind("result=", 0) == 0) return std::atoi(piece.c_str() + 7);
  return -99;
}

class DesktopOnServer : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    quillet::server::ServerOptions o;
    // SQLite's name for a database in memory: each test starts without accounts or orders and
    // leaves no file behind.
    o.databasePath = ":memory:";
    o.threads = 2;
    server_ = std::make_unique<quillet::server::GameServer>(o);
    std::string error;
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(server_->start(&error)) << error;
    eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>());
    host_ = std::make_shared<DesktopHost>(tempDir_ + "/data");
    JavaBridge::setHost(host_);
  }
  void TearDown() override {
    JavaBridge::setHost(nullptr);
    // The client goes before the server, so its transport is gone by the time the server stops.
    eng::HttpClient::destroyInstance();
    server_.reset();
    EngineFixture::TearDown();
  }
  // The one text posted under `name` by the bridge call just made, after a frame.
  std::string answer(const std::string& name) {
    // Clearing after the bridge call loses nothing only because the host posts on the next frame;
    // a text posted during the call would be wiped here.
    NotificationCenter::getInstance()->clearPostLog();
    frame();
    for (auto& p : NotificationCenter::getInstance()->postLog())
      if (p.name == name) return p.payload.asText();
    ADD_FAILURE() << "nothing posted under " << name;
    return "";
  }
  std::string get(const std::string& pathAndQuery) {
    std::string body;
    bool done = false;
    // The callback writes to this function's locals by reference, so the loop below keeps running
    // frames until it has fired. After three seconds without a reply the check on `done` fails.
    eng::HttpClient::getInstance()->send(
        eng::HttpRequest{server_->baseUrl() + pathAndQuery, "", [&](const eng::HttpResponse& r) {
                           EXPECT_TRUE(r.succeeded) << r.error;
                           body = r.body;
                           done = true;
                         }});
    auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done) << pathAndQuery;
    return body;
  }

  std::unique_ptr<quillet::server::GameServer> server_;
  std::shared_ptr<DesktopHost> host_;
};

TEST_F(DesktopOnServer, ItsLoginAndItsSandboxOrdersAreAccepted) {
  ASSERT_TRUE(JavaBridge::call("Login", {"1"}));
  auto f = split(answer("sendhttp_loading"), '$');
  ASSERT_EQ(f.size(), 7u);
  // Each part is encoded separately and the ';' between coordinates stays bare, so only real
  // separators reach the server as such.
  std::string login = "/logic/login.php?channelId=" + percent(f[0]) + "&coordinate=" + percent(f[1]) + ";" +
                      percent(f[2]) + ";" + percent(f[3]) + "&img=" + percent(f[6]) + "&sex=" + percent(f[5]) +
                      "&username=" + percent(f[4]);
  std::string reply = get(login);
  ASSERT_EQ(result(reply), 1) << reply;

  std::vector<std::string> orders;
  // The same goods are bought twice, so the order id is what tells the two payments apart, and the
  // server must answer 1 to both.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(JavaBridge::call("Recharge", {"0"}));
    auto p = split(answer("sendhttp_rechargeSucc"), '/');
    ASSERT_EQ(p.size(), 3u);
    orders.push_back(p[1]);
    std::string paid = get("/logic/rechargeInfo.php?openid=" + percent(p[0]) + "&orderid=" + percent(p[1]) +
                           "&prop=" + percent(p[2]) + "&type=set");
    EXPECT_EQ(result(paid), 1) << paid;
  }
  EXPECT_NE(orders[0], orders[1]);
}

}  // namespace
