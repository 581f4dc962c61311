// The server's connection loop under httplib: what a client sends in pieces, several requests in
// one write, a reply larger than what is held back, a malformed request, and a stop while
// clients hold idle connections.
#include "HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using quillet::server::HttpServer;

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.new_task_queue = [] { return new httplib::ThreadPool(4); };
    server_.set_keep_alive_max_count(3);
    server_.set_keep_alive_timeout(5);  // longer than any test: a stop must not wait for it
    server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("v") + "@" + req.remote_addr, "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      std::string body(300 * 1024, '\0');
      for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
      res.set_content(body, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    server_.stopNow();
    if (thread_.joinable()) thread_.join();
  }

  int connect() const {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int yes = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    timeval tv{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
  }
  static void sendAll(int s, const std::string& bytes) {
    ASSERT_EQ(::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // Everything until the peer closes (or 5 s of silence).
  static std::string readToClose(int s) {
    std::string all;
    char buf[65536];
    for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
    return all;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  HttpServer server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(HttpServerTest, RequestsInPiecesAndInOneWriteAreEachAnsweredInOrder) {
  const int s = connect();
  // One request in three pieces with pauses between them, then two in one write; the last asks
  // to close, so the connection ends after its reply.
  sendAll(s, "GET /echo?v=one HT");
  std::this_thread::sleep_for(std::chrono::milliseconds(80));  // longer than the loop's wait slice
  sendAll(s, "TP/1.1\r\nHost: x\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sendAll(s, "\r\n");
  sendAll(
      s,
      "GET /echo?v=two HTTP/1.1\r\nHost: x\r\n\r\nGET /echo?v=three HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 3) << replies;
  const size_t one = replies.find("one@127.0.0.1"), two = replies.find("two@127.0.0.1"),
               three = replies.find("three@127.0.0.1");
  ASSERT_NE(one, std::string::npos) << replies;
  ASSERT_NE(two, std::string::npos) << replies;
  ASSERT_NE(three, std::string::npos) << replies;
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
}

TEST_F(HttpServerTest, TheConnectionIsClosedAfterItsLastKeptAliveRequest) {
  const int s = connect();
  std::string three;
  for (int i = 0; i < 3; ++i) three += "GET /echo?v=" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  sendAll(s, three + "GET /echo?v=late HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 3) << replies;
  EXPECT_NE(replies.find("Connection: close"), std::string::npos);
  EXPECT_EQ(replies.find("late@"), std::string::npos);
}

TEST_F(HttpServerTest, AReplyLargerThanWhatIsHeldArrivesWhole) {
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get("/big");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->body.size(), 300u * 1024);
  bool intact = true;
  for (size_t i = 0; i < res->body.size(); ++i) intact = intact && res->body[i] == static_cast<char>('a' + i % 26);
  EXPECT_TRUE(intact);
  // The same connection serves on.
  auto again = client.Get("/echo?v=after");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "after@127.0.0.1");
}

TEST_F(HttpServerTest, AMalformedRequestIsAnsweredWith400AndTheServerServesOn) {
  const int s = connect();
  sendAll(s, "NONSENSE\r\n\r\n");
  char buf[4096];
  const ssize_t n = ::recv(s, buf, sizeof buf, 0);
  ::close(s);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)).rfind("HTTP/1.1 400", 0), 0u);
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get("/echo?v=fine");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "fine@127.0.0.1");
}

TEST_F(HttpServerTest, StopEndsIdleConnectionsAtOnceAndAnswersTheRequestUnderWay) {
  httplib::Client idle("127.0.0.1", port_);
  idle.set_keep_alive(true);
  ASSERT_TRUE(idle.Get("/echo?v=1"));  // now kept alive and idle, for up to 5 s
  const int s = connect();
  sendAll(s, "GET /echo?v=half HTTP/1.1\r\n");  // a request under way when the stop comes
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = std::chrono::steady_clock::now();
  std::thread stopper([this] { server_.stopNow(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sendAll(s, "Host: x\r\n\r\n");
  const std::string reply = readToClose(s);
  ::close(s);
  stopper.join();
  if (thread_.joinable()) thread_.join();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(reply.find("half@127.0.0.1"), std::string::npos) << reply;
  EXPECT_LT(took, std::chrono::milliseconds(1000));
}

}  // namespace
