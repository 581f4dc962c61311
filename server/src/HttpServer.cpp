#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace quillet::server {
namespace {

std::string addressText(const sockaddr_storage& addr, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  port = -1;
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  return text;
}

// One kept-alive connection. Reads go through a buffer, filled by a blocking receive rather than
// a readiness check and a receive; writes are held until the request is done (or until a read,
// so that an interim reply such as "100 Continue" is out before the body it asks for is
// awaited) and then sent together.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, int readTimeoutMs) : sock_(sock), readTimeoutMs_(readTimeoutMs) {}

  bool is_readable() const override { return inStart_ < inEnd_ || waitFor(POLLIN, readTimeoutMs_); }
  bool is_writable() const override { return !failed_; }

  ssize_t read(char* ptr, size_t size) override {
    if (!flush()) return -1;
    if (inStart_ == inEnd_) {
      if (size >= sizeof in_) return receive(ptr, size, readTimeoutMs_);
      const ssize_t n = receive(in_, sizeof in_, readTimeoutMs_);
      if (n <= 0) return n;
      inStart_ = 0;
      inEnd_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, inEnd_ - inStart_);
    std::memcpy(ptr, in_ + inStart_, n);
    inStart_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (failed_) return -1;
    out_.append(ptr, size);
    // A large reply (a picture) goes out as it is written rather than held whole.
    if (out_.size() >= kHoldAtMost && !flush()) return -1;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    lookUpAddresses();
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    lookUpAddresses();
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return sock_; }

  // Sends what is held. The socket's send timeout (set when it was accepted) bounds each send.
  bool flush() {
    size_t sent = 0;
    while (!failed_ && sent < out_.size()) {
      const ssize_t n = ::send(sock_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (n > 0)
        sent += static_cast<size_t>(n);
      else if (n < 0 && errno == EINTR)
        continue;
      else
        failed_ = true;
    }
    out_.clear();
    return !failed_;
  }

  // Waits until the next request has begun to arrive: false when the peer closed, the wait
  // passed timeoutMs, or stopWanted() turned true.
  template <class StopWanted>
  bool awaitRequest(int timeoutMs, StopWanted stopWanted) {
    if (inStart_ < inEnd_) return true;
    const ssize_t n = receive(in_, sizeof in_, timeoutMs, stopWanted);
    if (n <= 0) return false;
    inStart_ = 0;
    inEnd_ = static_cast<size_t>(n);
    return true;
  }

  // A blocking receive wakes the moment data arrives, one system call where asking first would
  // take two; the socket's receive timeout is a short slice (see process_and_close_socket), after
  // which the wait goes on until its end unless a stop is wanted.
  static constexpr int kSliceMs = 50;

 private:
  static constexpr size_t kHoldAtMost = 64 * 1024;

  // What has arrived, or after waiting up to timeoutMs for something to: 0 when the peer closed,
  // -1 on an error, when nothing came in time or when stopWanted() turned true meanwhile.
  template <class StopWanted>
  ssize_t receive(char* into, size_t size, int timeoutMs, StopWanted stopWanted) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const ssize_t n = ::recv(sock_, into, size, 0);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (stopWanted() || std::chrono::steady_clock::now() >= until) return -1;
    }
  }
  ssize_t receive(char* into, size_t size, int timeoutMs) {
    return receive(into, size, timeoutMs, [] { return false; });
  }
  bool waitFor(short events, int timeoutMs) const {
    pollfd p{sock_, events, 0};
    for (;;) {
      const int r = ::poll(&p, 1, timeoutMs);
      if (r >= 0 || errno != EINTR) return r > 0;
    }
  }
  void lookUpAddresses() const {
    if (looked_) return;
    looked_ = true;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) remoteIp_ = addressText(addr, remotePort_);
    addr = {};
    len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) localIp_ = addressText(addr, localPort_);
  }

  socket_t sock_;
  int readTimeoutMs_;
  char in_[CPPHTTPLIB_RECV_BUFSIZ];
  size_t inStart_ = 0, inEnd_ = 0;
  std::string out_;
  bool failed_ = false;
  mutable bool looked_ = false;
  mutable std::string remoteIp_, localIp_;
  mutable int remotePort_ = -1, localPort_ = -1;
};

}  // namespace

void HttpServer::stopNow() {
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    stopping_ = true;
    // Only connections waiting for their next request are in the set: a request under way is
    // answered first.
    for (socket_t s : connections_) ::shutdown(s, SHUT_RDWR);
  }
  stop();
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  const int readTimeoutMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
  const int keepAliveMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);
  ConnectionStream strm(sock, readTimeoutMs);
  timeval slice{0, ConnectionStream::kSliceMs * 1000};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
  bool ok = false;
  auto stopWanted = [this] { return svr_sock_ == INVALID_SOCKET; };
  for (size_t count = keep_alive_max_count_; count > 0; --count) {
    {
      std::lock_guard<std::mutex> lock(connectionsMutex_);
      if (stopping_ || stopWanted()) break;
      connections_.insert(sock);
    }
    const bool arrived = strm.awaitRequest(keepAliveMs, stopWanted);
    {
      std::lock_guard<std::mutex> lock(connectionsMutex_);
      connections_.erase(sock);
      if (stopping_) break;
    }
    if (!arrived) break;
    bool closed = false;
    ok = process_request(strm, count == 1, closed, nullptr);
    // A refused request (a malformed one gets its 400) is answered before the connection ends.
    if (!strm.flush()) ok = false;
    if (!ok || closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace quillet::server
