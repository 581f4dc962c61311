// What the HTTP client costs per request: libcurl on its worker thread, the reply queue and the
// main thread's delivery, against a keep-alive server on 127.0.0.1 that answers at once.
// With 1 request in flight this is the round trip; with 8 it is the throughput.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eng/CurlHttpTransport.h"
#include "eng/HttpClient.h"

namespace {

const std::string kReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 32\r\n\r\n0?1&2$3;4%5*6/7^8?1&2$3;4%5*6/7^";

// Answers every request on a connection with the same small reply, keeping the connection open.
class KeepAliveServer {
 public:
  KeepAliveServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~KeepAliveServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard<std::mutex> lock(m_);
      for (int c : clients_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : threads_) t.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/logic/login.php?uid=1"; }
  int port() const { return port_; }

 private:
  void acceptLoop() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard<std::mutex> lock(m_);
      clients_.push_back(c);
      threads_.emplace_back([c] { serve(c); });
    }
  }
  static void serve(int c) {
    std::string buf;
    char chunk[8192];
    for (;;) {
      ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buf.append(chunk, static_cast<size_t>(n));
      size_t end;
      while ((end = buf.find("\r\n\r\n")) != std::string::npos) {
        buf.erase(0, end + 4);
        if (::send(c, kReply.data(), kReply.size(), MSG_NOSIGNAL) < 0) break;
      }
    }
    ::close(c);
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex m_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
};

KeepAliveServer& server() {
  static KeepAliveServer s;
  return s;
}

// Keeps `inFlight` requests going; each iteration waits, on this thread as the frame loop would,
// for one reply to be delivered and sends the next.
void BM_HttpClientRequests(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  const std::string url = server().url();
  auto client = std::make_unique<eng::HttpClient>();
  client->setTransport(std::make_unique<eng::CurlHttpTransport>());
  long delivered = 0, failed = 0;
  auto send = [&] {
    client->send(eng::HttpRequest{url, "", [&](const eng::HttpResponse& r) {
                                    ++delivered;
                                    if (!r.succeeded || r.responseCode != 200) ++failed;
                                  }});
  };
  for (int i = 0; i < inFlight; ++i) send();
  for (auto _ : state) {
    long before = delivered;
    while (delivered == before) {
      client->dispatchResponses();
      if (delivered == before) std::this_thread::yield();
    }
    for (long k = before; k < delivered; ++k) send();
  }
  while (client->pendingCount() > 0) {
    client->dispatchResponses();
    std::this_thread::yield();
  }
  client.reset();
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = static_cast<double>(failed);
  if (failed) state.SkipWithError("requests failed");
}
BENCHMARK(BM_HttpClientRequests)->Arg(1)->Arg(8)->UseRealTime()->MinTime(0.5);

// The floor: one request at a time over a plain blocking keep-alive socket, no client at all.
void BM_HttpRawSocketRoundTrip(benchmark::State& state) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(server().port()));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    state.SkipWithError("connect failed");
    ::close(fd);
    return;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const std::string request = "GET /logic/login.php?uid=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  char buf[4096];
  for (auto _ : state) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    size_t got = 0;
    while (got < kReply.size()) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpRawSocketRoundTrip)->UseRealTime()->MinTime(0.5);

}  // namespace
