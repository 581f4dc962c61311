// The libcurl transport against small servers on 127.0.0.1 that misbehave in the ways a phone
// network does: nobody listening, nobody answering, a reply cut short, an error status, a big body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "eng/Application.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Engine.h"
#include "eng/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using eng::CurlHttpSettings;
using eng::CurlHttpTransport;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

// Uses the steady clock, so a change of the system time during a run can't bend the limits the
// tests check.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Opens a listening socket on the loopback address and hands the kernel's choice of port back
// through `port`. When bind or listen fails it returns -1 and leaves `port` as it was. The caller
// owns the descriptor.
int listenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free one, so several servers, or several test runs at once,
  // don't fight over a fixed number.
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  // The number is known only after bind, so it is read back from the socket here. It comes in
  // network byte order, hence ntohs.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// A port with nobody behind it: bound for a moment to get a free number, then closed.
int closedPort() {
  int port = 0;
  int fd = listenLoopback(port);
  ::close(fd);
  return port;
}

// send() may take only part of a large buffer, so the loop goes on from `off` until every byte is
// handed over. A client that hangs up early ends it quietly, which the body limit test needs.
void sendAll(int fd, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // end the whole test program instead of returning an error.
    ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

// One thread per connection; each handler gets the socket and the request head it read.
class LoopbackServer {
 public:
  using Handler = std::function<void(int fd, const std::string& head, const std::atomic<bool>& stop)>;
  // The socket and port are set before the thread starts, so acceptLoop() sees a valid fd_ and
  // url() works as soon as the constructor returns.
  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = listenLoopback(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  // The order matters. stop_ ends the polling loops, then the acceptor is joined first because it
  // is the one thread that appends to connections_. Only then can the list be walked. A handler
  // has to return by itself or watch `stop`, or its join would block for good.
  ~LoopbackServer() {
    stop_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }
  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Atomic, so a test may read it while the acceptor is running.
  int accepted() const { return accepted_; }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 10 ms poll keeps the thread from blocking in accept(), where it would never see stop_
      // and the destructor would hang in join.
      if (::poll(&p, 1, 10) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // Counts the connection before its request is read, so even a client that sends nothing
      // shows up here.
      ++accepted_;
      // `c` is captured by value because the loop goes on to the next connection at once. `this`
      // stays valid since the destructor joins these threads before the members go away.
      connections_.emplace_back([this, c] {
        std::string head = readHead(c);
        handler_(c, head, stop_);
        ::close(c);
      });
    }
  }
  // Collects bytes until the blank line that ends a request head. The search runs over everything
  // received so far, so a head split over several recv() calls is still found. On a closed
  // connection or on stop it returns what it has, perhaps nothing.
  std::string readHead(int c) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    return head;
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

// The body of a handler that never answers: it holds the connection open, unlike a refused one,
// until the server's destructor sets the flag.
void waitForStop(const std::atomic<bool>& stop) {
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Content-Length is taken from the body, so an empty body announces 0. "Connection: close" tells
// the client not to reuse a connection that the server closes after one reply.
std::string reply(int status, const std::string& reason, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class CurlTransport : public engtest::EngineFixture {
 protected:
  // Replaces the client's transport with a fresh one. Ownership goes to HttpClient, so transport_
  // is only a borrowed pointer and must not be used once the client or its transport is replaced.
  void install(CurlHttpSettings settings = {}) {
    auto t = std::make_unique<CurlHttpTransport>(settings);
    // Taken before the move, since `t` is null afterwards.
    transport_ = t.get();
    HttpClient::getInstance()->setTransport(std::move(t));
  }
  // The tag is built from the address, so a test can tell that a response carries the tag of its
  // own request. The callback captures the fixture.
  void send(const std::string& url) {
    HttpClient::getInstance()->send(HttpRequest{url, "tag-" + url, [this](const HttpResponse& r) {
                                                  // Replies must be delivered on the thread that runs
                                                  // the test. got_ and deliveredFrames_ have no lock
                                                  // and rely on this.
                                                  EXPECT_EQ(std::this_thread::get_id(), main_);
                                                  got_.push_back(r);
                                                  deliveredFrames_.push_back(director_->getTotalFrames());
                                                }});
  }
  // Runs frames (the virtual clock moves, the wall clock is what the network sees) until `n`
  // replies have come or `limit` seconds of wall time pass. A frame that delivers nothing must
  // stay short: the network is never waited on in a frame.
  bool frameUntil(size_t n, double limit = 2.0) {
    auto start = Clock::now();
    while (got_.size() < n && secondsSince(start) < limit) {
      auto f = Clock::now();
      // Compared after the frame to tell whether it delivered something. A frame that did is
      // exempt from the 0.1 s check.
      size_t before = got_.size();
      frame();
      if (got_.size() == before) {
        EXPECT_LT(secondsSince(f), 0.1) << "a frame waited on the network";
      }
      // Gives the server and network threads real time to work and keeps the loop from racing
      // through virtual frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One frame may deliver several replies, so more than `n` also counts.
    return got_.size() >= n;
  }

  std::thread::id main_ = std::this_thread::get_id();
  CurlHttpTransport* transport_ = nullptr;
  std::vector<HttpResponse> got_;
  std::vector<unsigned long> deliveredFrames_;
};

TEST_F(CurlTransport, RefusedConnectionFailsWithCurlsReasonOnAFollowingFrame) {
  install();
  std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/logic/login.php?x=1";
  unsigned long sentAt = director_->getTotalFrames();
  send(url);
  EXPECT_TRUE(got_.empty());  // never from inside send()
  ASSERT_TRUE(frameUntil(1));
  EXPECT_FALSE(got_[0].succeeded);
  // No HTTP status was ever received, so the code stays 0.
  EXPECT_EQ(got_[0].responseCode, 0);
  EXPECT_FALSE(got_[0].error.empty());
  EXPECT_EQ(got_[0].url, url);
  EXPECT_EQ(got_[0].tag, "tag-" + url);
  EXPECT_GT(deliveredFrames_[0], sentAt);
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(CurlTransport, ServerThatNeverAnswersTimesOut) {
  LoopbackServer silent([](int, const std::string&, const std::atomic<bool>& stop) { waitForStop(stop); });
  // Time limits in milliseconds, kept short so that the test ends quickly.
  install({300, 300});
  auto start = Clock::now();
  send(silent.url("/slow"));
  ASSERT_TRUE(frameUntil(1));
  double took = secondsSince(start);
  EXPECT_FALSE(got_[0].succeeded);
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(got_[0].error.find("imed out"), std::string::npos) << got_[0].error;
  // The lower bound shows that the request really waited and didn't fail at once. It sits a little
  // under 300 ms for timer rounding, and the upper one leaves room for a busy machine.
  EXPECT_GE(took, 0.25);
  EXPECT_LT(took, 1.2);
}

TEST_F(CurlTransport, StatusRepliesSucceedWhateverTheStatusAndRedirectsAreNotFollowed) {
  // Exists to be redirected to: its connection count at the end shows whether the client followed
  // the 302.
  LoopbackServer target(
      [](int fd, const std::string&, const std::atomic<bool>&) { sendAll(fd, reply(200, "OK", "moved")); });
  std::string location = target.url("/elsewhere");
  // Holds `location` by reference, which works because the server is declared later and so is
  // destroyed, with its threads joined, first.
  LoopbackServer server([&location](int fd, const std::string& head, const std::atomic<bool>&) {
    if (head.find("GET /boom") == 0)
      sendAll(fd, reply(500, "Internal Server Error", "oops"));
    else if (head.find("GET /move") == 0)
      sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    else
      sendAll(fd, reply(404, "Not Found", ""));
  });
  install();
  send(server.url("/boom"));
  send(server.url("/move"));
  send(server.url("/nothing"));
  ASSERT_TRUE(frameUntil(3));
  // The three requests run side by side and may finish in any order, so replies are looked up by
  // address and not by position.
  std::map<std::string, HttpResponse> byUrl;
  for (auto& r : got_) byUrl[r.url] = r;
  const HttpResponse& boom = byUrl[server.url("/boom")];
  // `succeeded` means a complete reply came back, whatever its status. Callers have to look at
  // responseCode to spot a 500.
  EXPECT_TRUE(boom.succeeded);
  EXPECT_EQ(boom.responseCode, 500);
  EXPECT_EQ(boom.body, "oops");
  EXPECT_TRUE(boom.error.empty());
  const HttpResponse& moved = byUrl[server.url("/move")];
  EXPECT_TRUE(moved.succeeded);
  EXPECT_EQ(moved.responseCode, 302);
  EXPECT_EQ(byUrl[server.url("/nothing")].responseCode, 404);
  EXPECT_EQ(target.accepted(), 0);
}

TEST_F(CurlTransport, ReplyCutShortFails) {
  // Announces 1000 bytes, sends 11 and returns, which closes the connection. The client can notice
  // the gap only by comparing with Content-Length.
  LoopbackServer server([](int fd, const std::string&, const std::atomic<bool>&) {
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part");
  });
  install();
  send(server.url("/short"));
  ASSERT_TRUE(frameUntil(1));
  EXPECT_FALSE(got_[0].succeeded);
  EXPECT_FALSE(got_[0].error.empty());
  // The part that did arrive is not passed on, so a caller can't mistake it for the full body.
  EXPECT_TRUE(got_[0].body.empty());
}

// Fills `n` bytes with letters that shift by one more step in each 4096-byte block, so a lost or
// swapped piece shows up. At i = 4096 the sum is 28673, which gives 'v', where i * 7 alone would
// give 'u'.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return s;
}

TEST_F(CurlTransport, BodyOfSeveralMegabytesArrivesWhole) {
  // The extra 17 bytes keep the size off a round block, so the last piece received is a partial
  // one.
  const std::string body = pattern(6u * 1024 * 1024 + 17);
  LoopbackServer server(
      [&body](int fd, const std::string&, const std::atomic<bool>&) { sendAll(fd, reply(200, "OK", body)); });
  install();
  send(server.url("/big"));
  ASSERT_TRUE(frameUntil(1));
  ASSERT_TRUE(got_[0].succeeded) << got_[0].error;
  EXPECT_EQ(got_[0].body.size(), body.size());
  // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on
  // failure.
  EXPECT_TRUE(got_[0].body == body);
}

TEST_F(CurlTransport, BodyOverTheLimitFailsWithAnErrorWhetherAnnouncedOrNot) {
  const std::string body = pattern(3u * 1024 * 1024);
  // The first reply can be refused from its Content-Length. The second has no length, so the limit
  // has to be checked as the bytes come in.
  LoopbackServer server([&body](int fd, const std::string& head, const std::atomic<bool>&) {
    if (head.find("GET /announced") == 0)
      sendAll(fd, reply(200, "OK", body));
    else
      sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);  // length known only at the end
  });
  CurlHttpSettings s;
  // 1048576 bytes, the number the error text is expected to name. The body is three times that.
  s.maxBodyBytes = 1024 * 1024;
  install(s);
  send(server.url("/announced"));
  send(server.url("/unannounced"));
  ASSERT_TRUE(frameUntil(2));
  for (auto& r : got_) {
    EXPECT_FALSE(r.succeeded) << r.url;
    EXPECT_NE(r.error.find("larger than 1048576"), std::string::npos) << r.url << ": " << r.error;
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(CurlTransport, OnlyHttpAddressesAreFetched) {
  install();
  const std::vector<std::string> refused = {"ftp://127.0.0.1/file",
                                            "file:///etc/hostname",
                                            "gopher://127.0.0.1/",
                                            "127.0.0.1/logic/login.php",
                                            "",
                                            "http://"};
  for (auto& url : refused) send(url);
  // Half a second is enough, as these addresses should fail without any network traffic.
  ASSERT_TRUE(frameUntil(refused.size(), 0.5));
  for (size_t i = 0; i < refused.size(); ++i) {
    EXPECT_FALSE(got_[i].succeeded) << refused[i];
    // Compared by index: the failures are expected in the order the requests were sent.
    EXPECT_EQ(got_[i].url, refused[i]);
    EXPECT_FALSE(got_[i].error.empty());
  }
}

TEST_F(CurlTransport, EightRequestsRunAtOnceWithoutHoldingFrames) {
  // Answers with the path it was asked for. In "GET /n3 HTTP/1.1" the path starts at index 4 and
  // the next space is at 7, so the body is "/n3".
  LoopbackServer server([](int fd, const std::string& head, const std::atomic<bool>&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sendAll(fd, reply(200, "OK", head.substr(4, head.find(' ', 4) - 4)));
  });
  install();
  auto start = Clock::now();
  for (int i = 0; i < 8; ++i) send(server.url("/n" + std::to_string(i)));
  ASSERT_TRUE(frameUntil(8));
  EXPECT_LT(secondsSince(start), 0.9);  // one after another would take 1.6 s
  for (auto& r : got_) {
    EXPECT_TRUE(r.succeeded);
    // Rebuilding the address from the body proves that each request got its own reply and not a
    // neighbour's.
    EXPECT_EQ(server.url(r.body), r.url);
  }
}

TEST_F(CurlTransport, ShutdownCancelsInFlightRequestsPromptly) {
  LoopbackServer silent([](int, const std::string&, const std::atomic<bool>& stop) { waitForStop(stop); });
  install();
  // The requests go straight to the transport, past HttpClient's delivery in frames, so the
  // callbacks may come on another thread and need a lock.
  std::mutex m;
  std::vector<HttpResponse> direct;
  for (int i = 0; i < 3; ++i) {
    transport_->perform(HttpRequest{silent.url("/" + std::to_string(i)), "", nullptr}, [&](HttpResponse r) {
      std::lock_guard<std::mutex> lock(m);
      direct.push_back(std::move(r));
    });
  }
  auto connected = Clock::now();
  // Waits until the server has all three connections, so shutdown() meets requests that are truly
  // in flight. The one-second cap keeps a failure from hanging the test.
  while (silent.accepted() < 3 && secondsSince(connected) < 1)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  auto start = Clock::now();
  transport_->shutdown();
  EXPECT_LT(secondsSince(start), 0.3);
  // Read without the lock: each callback must have run by the time shutdown() returns.
  ASSERT_EQ(direct.size(), 3u);
  for (auto& r : direct) {
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.error, "cancelled");
  }
  EXPECT_EQ(transport_->activeCount(), 0u);
  // After shutdown nothing waits: the request fails at once.
  bool failed = false;
  // `failed` is a plain local checked right after the call, so the callback has to run inside
  // perform() itself.
  transport_->perform(HttpRequest{silent.url("/late"), "", nullptr}, [&](HttpResponse r) { failed = !r.succeeded; });
  EXPECT_TRUE(failed);
}

TEST_F(CurlTransport, DestroyingTheClientWithRequestsInFlightIsSafe) {
  LoopbackServer silent([](int, const std::string&, const std::atomic<bool>& stop) { waitForStop(stop); });
  install();
  for (int i = 0; i < 4; ++i) send(silent.url("/" + std::to_string(i)));
  auto start = Clock::now();
  HttpClient::destroyInstance();
  EXPECT_LT(secondsSince(start), 0.3);
  // A frame after the client is destroyed would bring out any reply still queued for the old
  // callbacks.
  frame();
  EXPECT_TRUE(got_.empty());  // the client is gone: its callbacks never run
}

// ---- the headless loop waits for replies ------------------------------------------------------

// A headless run is a replay of its inputs: however long the server takes in real time (within the
// client's time-outs), its reply lands in the frame right after the one that sent the request.
TEST_F(CurlTransport, OnAHeadlessBackendAReplyLandsOneFrameLaterHoweverSlowTheServer) {
  for (int delayMs : {0, 300, 700}) {
    LoopbackServer server([delayMs](int fd, const std::string&, const std::atomic<bool>&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      sendAll(fd, reply(200, "OK", "late"));
    });
    // Both limits lie well above the longest delay of 700 ms, so no round ends in a time-out.
    install({2000, 3000});
    got_.clear();
    const double before = backend_->virtualClock().monotonicSeconds();
    const auto start = Clock::now();
    send(server.url("/slow"));
    eng::runOneFrame(kFrame);
    ASSERT_EQ(got_.size(), 1u) << delayMs << " ms";
    EXPECT_TRUE(got_[0].succeeded) << got_[0].error;
    EXPECT_EQ(got_[0].body, "late");
    // Virtual time moves by exactly one frame even when the real wait was 700 ms. That is what
    // makes a run repeatable.
    EXPECT_NEAR(backend_->virtualClock().monotonicSeconds() - before, kFrame, 1e-6) << delayMs << " ms";
    // Shows that the frame did wait in real time, with 10 ms of slack: at least 0.69 s for the 700
    // ms round.
    EXPECT_GE(secondsSince(start), delayMs / 1000.0 - 0.01);
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
  }
}

TEST_F(CurlTransport, OnAHeadlessBackendAServerThatNeverAnswersGivesTheTimeOutNotAHang) {
  LoopbackServer silent([](int, const std::string&, const std::atomic<bool>& stop) { waitForStop(stop); });
  install({300, 400});
  const auto start = Clock::now();
  send(silent.url("/never"));
  eng::runOneFrame(kFrame);
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_FALSE(got_[0].succeeded);
  EXPECT_NE(got_[0].error.find("imed out"), std::string::npos) << got_[0].error;
  // More than 300 ms, so it was the second limit, 400 ms, that ended the request. The server
  // accepts the connection and then stays silent.
  EXPECT_GE(secondsSince(start), 0.35);
  EXPECT_LT(secondsSince(start), 1.5);
}

// A transport that drops a request is waited for up to its own limit once, then never again.
TEST_F(CurlTransport, ARequestItsTransportLostIsWaitedForOnlyUntilItsLimit) {
  // Takes each request and never calls back, so only timeLimitSeconds() can end a wait for it.
  struct Lossy : eng::HttpTransport {
    void perform(const HttpRequest&, std::function<void(HttpResponse)>) override {}
    double timeLimitSeconds() const override { return 0.2; }
  };
  HttpClient::getInstance()->setTransport(std::make_unique<Lossy>());
  send("http://127.0.0.1/lost");
  auto start = Clock::now();
  EXPECT_FALSE(HttpClient::getInstance()->waitForReplies());
  EXPECT_GE(secondsSince(start), 0.19);
  // Two more frames must together stay under 0.1 s, half of one 0.2 s wait, which shows that the
  // lost request is not waited for again.
  start = Clock::now();
  eng::runOneFrame(kFrame);
  eng::runOneFrame(kFrame);
  EXPECT_LT(secondsSince(start), 0.1);
  EXPECT_TRUE(got_.empty());
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);
}

// The window runs on the real clock: a frame never waits for the network there.
TEST_F(CurlTransport, ARealTimeBackendNeverWaitsForAReply) {
  // Differs from the headless backend only in what isHeadless() returns, so that answer alone
  // decides whether a frame waits.
  struct RealTime : eng::HeadlessBackend {
    bool isHeadless() const override { return false; }
  };
  // The fixture has already started an engine on a headless backend, so it is shut down before
  // another one is set up.
  eng::Engine::shutdown();
  eng::EngineConfig cfg;
  cfg.writablePath = tempDir_ + "/writable";
  ASSERT_TRUE(eng::Engine::init(std::make_unique<RealTime>(), cfg));
  // Fetched again after the restart, because the callback in send() reads the frame count through
  // director_.
  director_ = eng::Director::getInstance();
  LoopbackServer server([](int fd, const std::string&, const std::atomic<bool>&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sendAll(fd, reply(200, "OK", "late"));
  });
  install();
  send(server.url("/slow"));
  const auto start = Clock::now();
  eng::runOneFrame(kFrame);
  EXPECT_LT(secondsSince(start), 0.1);
  EXPECT_TRUE(got_.empty());
  // The reply still arrives, just in a later frame. The loop gives up after 3 s.
  while (got_.empty() && secondsSince(start) < 3) {
    eng::runOneFrame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_TRUE(got_[0].succeeded);
}

}  // namespace
