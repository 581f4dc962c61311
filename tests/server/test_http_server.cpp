// The server's HTTP layer: what a client sends in pieces or several requests at once, a reply
// larger than a socket's buffer, and what a hostile client can try (slow headers, idle sockets
// by the hundred, oversized lines, headers, targets and bodies, more connections than allowed),
// each at small counts and with short limits so that the same code paths run in a moment.
#include "HttpServer.h"
#include "quillet/server/GameServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillet::server;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

ConnectionLimits shortLimits() {
  ConnectionLimits l;
  l.requestDeadlineMs = 400;
  l.idleTimeoutMs = 5000;  // longer than any test: a stop must not wait for it
  l.maxHeaderBytes = 2048;
  l.maxHeaderCount = 12;
  l.maxTargetBytes = 512;
  l.maxBodyBytes = 64;
  return l;
}

int connectTo(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int yes = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return s;
}

bool sendAll(int s, const std::string& bytes) {
  return ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Everything until the peer closes (or 5 s of silence).
std::string readToClose(int s) {
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
  return all;
}

int statusOf(const std::string& reply) {
  return reply.rfind("HTTP/1.1 ", 0) == 0 && reply.size() >= 12 ? std::atoi(reply.c_str() + 9) : 0;
}

// True when the server has closed s (within waitMs); false while it is open and silent.
bool closedByServer(int s, int waitMs) {
  pollfd p{s, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return false;
  char b;
  return ::recv(s, &b, 1, MSG_DONTWAIT) <= 0;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void start(ConnectionLimits limits = shortLimits(), int threads = 2) {
    server_ = std::make_unique<HttpServer>(limits, [](const HttpRequest& req, HttpReply& res) {
      if (req.path == "/echo") {
        auto v = req.params.find("v");
        res.body = (v == req.params.end() ? std::string() : v->second) + "@" + std::string(req.host);
      } else if (req.path == "/big") {
        res.body.resize(300 * 1024);
        for (size_t i = 0; i < res.body.size(); ++i) res.body[i] = static_cast<char>('a' + i % 26);
      } else if (req.path == "/thread") {
        res.body = std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
      } else if (req.path == "/slow") {
        std::this_thread::sleep_for(milliseconds(300));
        res.body = "slow";
      } else {
        res.status = 404;
      }
    });
    port_ = server_->bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    server_->start(threads);
  }
  void TearDown() override {
    if (server_) server_->stopNow();
  }
  // A request's reply on a connection of its own that asks to close.
  std::string ask(const std::string& target) {
    const int s = connectTo(port_);
    sendAll(s, "GET " + target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    std::string reply = readToClose(s);
    ::close(s);
    return reply;
  }
  bool servesOn() { return ask("/echo?v=fine").find("fine@h") != std::string::npos; }

  std::unique_ptr<HttpServer> server_;
  int port_ = 0;
};

TEST_F(HttpServerTest, RequestsInPiecesAndInOneWriteAreEachAnsweredInOrder) {
  start();
  const int s = connectTo(port_);
  // One request in three pieces with pauses between them, then two in one write; the last asks
  // to close, so the connection ends after its reply.
  sendAll(s, "GET /echo?v=one HT");
  std::this_thread::sleep_for(milliseconds(80));
  sendAll(s, "TP/1.1\r\nHost: x\r\n");
  std::this_thread::sleep_for(milliseconds(20));
  sendAll(s, "\r\n");
  sendAll(s,
          "GET /echo?v=two HTTP/1.1\r\nHost: x\r\n\r\nGET /echo?v=three HTTP/1.1\r\nHost: x\r\nConnection: "
          "close\r\n\r\n");
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 3) << replies;
  const size_t one = replies.find("one@x"), two = replies.find("two@x"), three = replies.find("three@x");
  ASSERT_NE(one, std::string::npos) << replies;
  ASSERT_NE(two, std::string::npos) << replies;
  ASSERT_NE(three, std::string::npos) << replies;
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  EXPECT_EQ(count(replies, "Connection: close"), 1);
}

TEST_F(HttpServerTest, AConnectionEndsAfterItsLastRequestAndTheClientComesBackOnAnotherThread) {
  ConnectionLimits limits = shortLimits();
  limits.maxRequestsPerConnection = 3;
  start(limits, 4);
  const std::string get = "GET /thread HTTP/1.1\r\nHost: h\r\n\r\n";
  const int s = connectTo(port_);
  ASSERT_TRUE(sendAll(s, get + get + get + get));
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 3) << replies;
  EXPECT_EQ(count(replies, "Connection: close"), 1);
  EXPECT_GT(replies.rfind("Connection: close"), replies.rfind("HTTP/1.1 200 OK")) << "the third reply ends it";
  // Each client after it comes on a thread other than the last ones', each connection gone
  // before the next comes (a loop that still counted one would be passed over anyway).
  std::set<std::string> threads{replies.substr(replies.rfind("\r\n\r\n") + 4)};
  for (int client = 0; client < 2; ++client) {
    for (int i = 0; i < 200 && server_->connectionCount() > 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(server_->connectionCount(), 0u);
    httplib::Client again("127.0.0.1", port_);
    auto res = again.Get("/thread");
    ASSERT_TRUE(res);
    threads.insert(res->body);
  }
  EXPECT_EQ(threads.size(), 3u) << "a client came back on a thread it had before";
}

TEST_F(HttpServerTest, WithNoLimitOnRequestsAConnectionServesOn) {
  ConnectionLimits limits = shortLimits();
  limits.maxRequestsPerConnection = 0;
  start(limits);
  httplib::Client client("127.0.0.1", port_);
  client.set_keep_alive(true);
  for (int i = 0; i < 1100; ++i) {
    auto res = client.Get("/echo?v=" + std::to_string(i));
    ASSERT_TRUE(res) << i;
    ASSERT_EQ(res->get_header_value("Connection"), "") << i;
  }
  EXPECT_EQ(server_->connectionCount(), 1u);
}

TEST_F(HttpServerTest, AKeptAliveConnectionMovesToAnotherThreadAfterItsShareOfRequests) {
  ConnectionLimits limits = shortLimits();
  limits.requestsPerThread = 3;
  start(limits, 4);
  httplib::Client client("127.0.0.1", port_);
  client.set_keep_alive(true);
  std::vector<std::string> threads;
  for (int i = 0; i < 9; ++i) {
    auto res = client.Get("/thread");
    ASSERT_TRUE(res) << i;
    ASSERT_EQ(res->get_header_value("Connection"), "") << i;
    threads.push_back(res->body);
  }
  EXPECT_EQ(server_->connectionCount(), 1u);
  for (int i = 1; i < 9; ++i) {
    if (i % 3 == 0) {
      EXPECT_NE(threads[i], threads[i - 1]) << "request " << i << " was still on the old thread";
    } else {
      EXPECT_EQ(threads[i], threads[i - 1]) << "request " << i << " moved early";
    }
  }

  // Requests sent together go along with the connection and are answered in order.
  const int s = connectTo(port_);
  std::string pipelined;
  for (int i = 1; i <= 7; ++i)
    pipelined += "GET /echo?v=r" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n" +
                 (i == 7 ? "Connection: close\r\n" : "") + "\r\n";
  ASSERT_TRUE(sendAll(s, pipelined));
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 7) << replies;
  size_t at = 0;
  for (int i = 1; i <= 7; ++i) {
    const size_t found = replies.find("r" + std::to_string(i) + "@x", at);
    ASSERT_NE(found, std::string::npos) << "reply " << i << " missing or out of order: " << replies;
    at = found;
  }
}

TEST_F(HttpServerTest, AStopWhileConnectionsMoveBetweenThreadsEndsCleanly) {
  ConnectionLimits limits = shortLimits();
  limits.requestsPerThread = 1;  // every request moves its connection
  // A stop that comes while a connection is on its way to a loop is a matter of timing: a few
  // rounds make it near certain.
  for (int round = 0; round < 10; ++round) {
    start(limits, 4);
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 6; ++i)
      clients.emplace_back([&] {
        httplib::Client client("127.0.0.1", port_);
        client.set_keep_alive(true);
        while (!done.load()) {
          auto res = client.Get("/echo?v=x");
          if (!res) break;
          ++answered;
        }
      });
    std::this_thread::sleep_for(milliseconds(50));
    // A connection left on a loop that has already stopped would hold the stop for ever.
    std::promise<void> stopped;
    std::thread stopper([&] {
      server_->stopNow();
      stopped.set_value();
    });
    if (stopped.get_future().wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      std::fprintf(stderr, "the stop did not end\n");
      std::_Exit(1);
    }
    stopper.join();
    done.store(true);
    for (auto& t : clients) t.join();
    EXPECT_GT(answered.load(), 6) << round;
    EXPECT_EQ(server_->connectionCount(), 0u) << round;
    server_.reset();  // what a moving connection left posted goes with its loop, after the list
  }
}

TEST_F(HttpServerTest, AReplyLargerThanASocketBufferArrivesWholeAndTheConnectionServesOn) {
  start();
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get("/big");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->body.size(), 300u * 1024);
  bool intact = true;
  for (size_t i = 0; i < res->body.size(); ++i) intact = intact && res->body[i] == static_cast<char>('a' + i % 26);
  EXPECT_TRUE(intact);
  auto again = client.Get("/echo?v=after");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "after@127.0.0.1:" + std::to_string(port_));
}

TEST_F(HttpServerTest, HeadGetsTheHeadersAloneAndHttp10KeepsAliveOnlyWhenAsked) {
  start();
  const int s = connectTo(port_);
  sendAll(s,
          "HEAD /echo?v=abc HTTP/1.1\r\nHost: h\r\n\r\nGET /echo?v=ten HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"
          "GET /echo?v=last HTTP/1.0\r\n\r\n");
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 3) << replies;
  EXPECT_NE(replies.find("Content-Length: 5\r\n\r\nHTTP/1.1"), std::string::npos)
      << "HEAD carried no body: " << replies;
  EXPECT_EQ(replies.find("abc@h"), std::string::npos);
  EXPECT_NE(replies.find("Connection: keep-alive\r\n\r\nten@"), std::string::npos) << replies;
  EXPECT_NE(replies.find("Connection: close\r\n\r\nlast@"), std::string::npos) << replies;
}

TEST(HttpQueryTest, DecodesTheQueryAsTheHandlersReadIt) {
  struct Case {
    const char* query;
    std::vector<std::pair<std::string, std::string>> params;
  } cases[] = {
      {"a=1&b=two", {{"a", "1"}, {"b", "two"}}},
      {"name=%E5%96%B5+x&sp=a%20b", {{"name", "\xE5\x96\xB5 x"}, {"sp", "a b"}}},
      {"bad=%zz%4&end=%", {{"bad", "%zz%4"}, {"end", "%"}}},
      {"=x&&flag&k=v=w", {{"flag", ""}, {"k", "v=w"}}},
      {"k=1&k=2", {{"k", "1"}, {"k", "2"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    Params params;
    parseQuery(c.query, params);
    const std::vector<std::pair<std::string, std::string>> got(params.begin(), params.end());
    EXPECT_EQ(got, c.params) << c.query;
  }
  // A path keeps its "+"; an encoded slash is decoded, for the handler to refuse.
  EXPECT_EQ(decodeUrl("/pic/a+b%2F..%2e", false), "/pic/a+b/...");
}

// Each refusal comes with its status, before the request is read on, and the server serves on.
TEST_F(HttpServerTest, RequestsPastALimitAreRefusedWithTheirStatus) {
  start();
  std::string manyLines = "GET /echo HTTP/1.1\r\nHost: h\r\n";
  for (int i = 0; i < 12; ++i) manyLines += "X-" + std::to_string(i) + ": y\r\n";
  struct Case {
    std::string request;
    int status;
  } cases[] = {
      {"NONSENSE\r\n\r\n", 400},
      {"GET /echo?v=" + std::string(600, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
      {"GET /echo?v=" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},  // past the header size too
      {"GET /echo HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(2100, 'b') + "\r\n\r\n", 431},
      {"GET /echo?v=" + std::string(1000, 'a') + " HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(1500, 'b') +
           "\r\n\r\n",
       414},
      {manyLines + "\r\n", 431},
      {"GET /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 65\r\n\r\n", 413},  // refused before its body
      {"GET /echo HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" + std::string(65, 'c') + "\r\n",
       413},
      {"POST /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc", 405},
  };
  for (const auto& c : cases) {
    const int s = connectTo(port_);
    sendAll(s, c.request);
    const std::string reply = readToClose(s);
    ::close(s);
    EXPECT_EQ(statusOf(reply), c.status) << c.request.substr(0, 60) << " -> " << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos);
  }
  // A small body is read and the connection kept.
  const int s = connectTo(port_);
  sendAll(s, "GET /echo?v=body HTTP/1.1\r\nHost: h\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'd') +
                 "GET /echo?v=next HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  const std::string replies = readToClose(s);
  ::close(s);
  EXPECT_EQ(count(replies, "HTTP/1.1 200 OK"), 2) << replies;
  EXPECT_NE(replies.find("next@h"), std::string::npos);
  EXPECT_TRUE(servesOn());
}

// Endless headers and an endless body are each answered while they are still being sent: what
// went out before the refusal stays near the limit, not the size of the request.
TEST_F(HttpServerTest, AnEndlessRequestIsRefusedWhileItIsStillComing) {
  start();
  struct Case {
    std::string head, filler;
    int status;
  } cases[] = {
      {"GET /echo HTTP/1.1\r\nHost: h\r\n", "X-Line: a header line of some length\r\n", 431},
      {"GET /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 100000000\r\n\r\n", std::string(1024, 'z'), 413},
  };
  for (const auto& c : cases) {
    const int s = connectTo(port_);
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
    size_t sent = 0;
    bool answered = false;
    std::string chunk = c.head;
    while (sent < 64 * 1024 * 1024) {
      pollfd p{s, POLLIN | POLLOUT, 0};
      ASSERT_GT(::poll(&p, 1, 5000), 0);
      if (p.revents & POLLIN) {
        answered = true;
        break;
      }
      const ssize_t n = ::send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EAGAIN) continue;
      if (n < 0) {
        // The server closes once it has dropped enough of what follows a refusal, and the
        // refusal came in between the poll and this send: it is there to be read.
        pollfd in{s, POLLIN, 0};
        answered = ::poll(&in, 1, 5000) > 0;
        break;
      }
      sent += static_cast<size_t>(n);
      chunk = n == static_cast<ssize_t>(chunk.size()) ? c.filler : chunk.substr(static_cast<size_t>(n));
    }
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
    EXPECT_TRUE(answered);
    char buf[512];
    const ssize_t n = ::recv(s, buf, sizeof buf, 0);
    ::close(s);
    ASSERT_GT(n, 0);
    EXPECT_EQ(statusOf(std::string(buf, static_cast<size_t>(n))), c.status);
    // The limit plus what the sockets' buffers on both sides hold.
    EXPECT_LT(sent, 8u * 1024 * 1024);
  }
  EXPECT_TRUE(servesOn());
}

// A byte at a time does not stretch the deadline of a request's headers, and slow senders hold
// no thread: with two threads, requests on other connections are answered at once meanwhile.
TEST_F(HttpServerTest, SlowHeadersMissTheirDeadlineWithoutHoldingUpOthers) {
  start(shortLimits(), 2);
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(connectTo(port_));
    sendAll(slow.back(), "GET /echo?v=slow HTTP/1.1\r\nHost: h\r\n");
  }
  const auto began = Clock::now();
  for (int tick = 0; tick < 8; ++tick) {
    for (int s : slow) sendAll(s, "X");
    const auto asked = Clock::now();
    EXPECT_TRUE(servesOn());
    EXPECT_LT(Clock::now() - asked, milliseconds(200));
    std::this_thread::sleep_for(milliseconds(100));
  }
  for (int s : slow) {
    const std::string reply = readToClose(s);
    ::close(s);
    EXPECT_EQ(statusOf(reply), 408) << reply;
  }
  // The deadline is 400 ms from the first byte; 100 ms between bytes would have kept a
  // per-read timeout from ever running out.
  EXPECT_LT(Clock::now() - began, milliseconds(2500));
}

TEST_F(HttpServerTest, HundredsOfIdleConnectionsHoldNoThreadAndCloseAfterTheirTimeout) {
  ConnectionLimits limits = shortLimits();
  limits.idleTimeoutMs = 600;
  start(limits, 2);
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) idle.push_back(connectTo(port_));
  // One of them kept alive after a request, the rest silent from the start.
  sendAll(idle[0], "GET /echo?v=kept HTTP/1.1\r\nHost: h\r\n\r\n");
  char buf[512];
  ASSERT_GT(::recv(idle[0], buf, sizeof buf, 0), 0);
  for (int i = 0; i < 5; ++i) {
    const auto asked = Clock::now();
    EXPECT_TRUE(servesOn());
    EXPECT_LT(Clock::now() - asked, milliseconds(200));
  }
  EXPECT_FALSE(closedByServer(idle[0], 0));
  int closed = 0;
  for (int s : idle) {
    closed += closedByServer(s, 1500) ? 1 : 0;
    ::close(s);
  }
  EXPECT_EQ(closed, 300);
}

// Past the cap the idle connection that has waited longest goes first, then the oldest of those
// still sending a request; one being answered is never dropped, and with nothing else to drop a
// newcomer is turned away.
TEST_F(HttpServerTest, TheConnectionCapClosesTheOldestIdleOnesFirst) {
  ConnectionLimits limits = shortLimits();
  limits.maxConnections = 4;
  limits.requestDeadlineMs = 5000;
  start(limits, 4);
  auto settle = [] { std::this_thread::sleep_for(milliseconds(50)); };
  const int reading = connectTo(port_);
  sendAll(reading, "GET /echo?v=r HTTP/1.1\r\n");
  settle();
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(connectTo(port_));
    settle();
  }
  // A fifth: the first idle one makes room.
  const int fifth = connectTo(port_);
  EXPECT_TRUE(closedByServer(idle[0], 1000));
  EXPECT_FALSE(closedByServer(idle[1], 100));
  EXPECT_FALSE(closedByServer(reading, 0));
  // The others' turn, then the reading one's.
  const int sixth = connectTo(port_);
  EXPECT_TRUE(closedByServer(idle[1], 1000));
  const int seventh = connectTo(port_);
  EXPECT_TRUE(closedByServer(idle[2], 1000));
  EXPECT_FALSE(closedByServer(reading, 100));
  // Now fifth, sixth and seventh are idle and younger than the reading one: they go first.
  const int eighth = connectTo(port_);
  EXPECT_TRUE(closedByServer(fifth, 1000));
  EXPECT_FALSE(closedByServer(reading, 100));
  for (int s : {sixth, seventh, eighth, reading}) ::close(s);
  for (int s : idle) ::close(s);
  for (int i = 0; i < 100 && server_->connectionCount() > 0; ++i) settle();

  // Four requests being answered: a fifth connection is turned away, and they finish.
  std::vector<int> busy;
  for (int i = 0; i < 4; ++i) {
    busy.push_back(connectTo(port_));
    sendAll(busy.back(), "GET /slow HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  }
  settle();
  const int turnedAway = connectTo(port_);
  EXPECT_TRUE(closedByServer(turnedAway, 1000));
  ::close(turnedAway);
  for (int s : busy) {
    EXPECT_NE(readToClose(s).find("slow"), std::string::npos);
    ::close(s);
  }
}

TEST_F(HttpServerTest, APerAddressCapTurnsAwayTheConnectionsPastIt) {
  ConnectionLimits limits = shortLimits();
  limits.maxConnectionsPerAddress = 2;
  start(limits);
  const int a = connectTo(port_), b = connectTo(port_), c = connectTo(port_);
  EXPECT_TRUE(closedByServer(c, 1000));
  EXPECT_FALSE(closedByServer(a, 50));
  EXPECT_FALSE(closedByServer(b, 0));
  ::close(c);
  ::close(a);
  // A slot given back is free again.
  std::this_thread::sleep_for(milliseconds(50));
  const int d = connectTo(port_);
  sendAll(d, "GET /echo?v=d HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  EXPECT_NE(readToClose(d).find("d@h"), std::string::npos);
  ::close(d);
  ::close(b);
}

TEST_F(HttpServerTest, StopEndsIdleConnectionsAtOnceAndAnswersTheRequestUnderWay) {
  start();
  httplib::Client idle("127.0.0.1", port_);
  idle.set_keep_alive(true);
  ASSERT_TRUE(idle.Get("/echo?v=1"));  // now kept alive and idle, for up to 5 s
  const int s = connectTo(port_);
  sendAll(s, "GET /echo?v=half HTTP/1.1\r\n");  // a request under way when the stop comes
  std::this_thread::sleep_for(milliseconds(20));
  const auto start = Clock::now();
  std::thread stopper([this] { server_->stopNow(); });
  std::this_thread::sleep_for(milliseconds(20));
  sendAll(s, "Host: x\r\n\r\n");
  const std::string reply = readToClose(s);
  ::close(s);
  stopper.join();
  EXPECT_NE(reply.find("half@x"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos);
  EXPECT_LT(Clock::now() - start, milliseconds(1000));
}

// The game's pictures ignore a Range header: however many ranges are asked for, the reply is the
// picture once.
TEST(HttpGameServerTest, APictureIsSentOnceWhateverRangesAreAskedFor) {
  ServerOptions options;
  options.databasePath = ":memory:";
  GameServer server(options);
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  auto whole = client.Get("/pic/q_rival_1.png");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 50; ++i) ranges += ",0-";
  for (const std::string& range : {std::string("bytes=0-9"), ranges}) {
    auto res = client.Get("/pic/q_rival_1.png", {{"Range", range}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, whole->body);
  }
}

}  // namespace

// The executable takes each limit as an option, and refuses a value that is not a number of at
// least the limit's minimum before it opens anything.
TEST(HttpServerOptionsTest, TheExecutableSetsTheLimitsFromItsOptions) {
  auto run = [](std::vector<std::string> args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv{const_cast<char*>(QUILLET_SERVER_EXE)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::freopen("/dev/null", "w", stderr);
      ::execv(QUILLET_SERVER_EXE, argv.data());
      ::_exit(127);
    }
    return pid;
  };
  auto exitCode = [](pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string db = ::testing::TempDir() + "limits-" + std::to_string(::getpid()) + ".db";
  for (const char* bad : {"--max-target-bytes=8", "--max-header-count=0", "--request-deadline-ms=x",
                          "--max-body-bytes=-1", "--max-connections="}) {
    const std::string option(bad);
    const size_t eq = option.find('=');
    EXPECT_EQ(exitCode(run({"--port", "0", "--db", db, option.substr(0, eq), option.substr(eq + 1)})), 2) << bad;
  }
  // A free port for the good run.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  ::close(probe);
  const pid_t server = run({"--port", std::to_string(port), "--db", db, "--max-target-bytes", "64", "--max-body-bytes",
                            "0", "--request-deadline-ms", "300"});
  httplib::Client client("127.0.0.1", port);
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    up = static_cast<bool>(client.Get("/logic/getRank.php?type=3"));
    if (!up) std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_TRUE(up);
  auto longTarget = client.Get(("/logic/getRank.php?type=3&pad=" + std::string(64, 'p')).c_str());
  ASSERT_TRUE(longTarget);
  EXPECT_EQ(longTarget->status, 414);
  auto withBody = client.Post("/logic/getRank.php", "x", "text/plain");
  ASSERT_TRUE(withBody);
  EXPECT_EQ(withBody->status, 413);
  const int slow = connectTo(port);
  sendAll(slow, "GET /logic/getRank.php?type=3 HTTP/1.1\r\n");
  const auto began = Clock::now();
  EXPECT_EQ(statusOf(readToClose(slow)), 408);
  EXPECT_LT(Clock::now() - began, milliseconds(2000));
  ::close(slow);
  ::kill(server, SIGTERM);
  EXPECT_EQ(exitCode(server), 0);
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((db + suffix).c_str());
}
