#include "HttpServer.h"

#include "Cores.h"
#include "ThreadName.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quillet::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Idle: waiting for a request's first byte. Reading: its line, headers or small body are coming
// in. Answering: in the handler. Sending: the reply is going out. Closing: a refusal is out and
// what the client still sends is read and dropped for a moment, so that closing on unread bytes
// (a reset) does not destroy the refusal before the client has read it.
enum Phase : int { kIdle, kReading, kAnswering, kSending, kClosing };

// Small enough that thousands of idle connections cost a few megabytes; a request's headers
// beyond it make it grow, up to the header limit, until the connection is idle again.
constexpr size_t kInitialBuffer = 2048;
// After a refusal: read and dropped, at most this much and for at most this long.
constexpr size_t kLingerBytes = 256 * 1024;
constexpr int kLingerMs = 2000;
constexpr int kSweepMs = 100;
// File descriptors kept back from the connection cap for the database files and the listener.
constexpr int kReservedDescriptors = 128;

const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Error";
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decodeUrl(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

void parseQuery(std::string_view query, Params& params) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = piece.find('=');
    const std::string_view key = piece.substr(0, eq);
    if (key.empty()) continue;
    params.emplace(decodeUrl(key, true),
                   eq == std::string_view::npos ? std::string() : decodeUrl(piece.substr(eq + 1), true));
  }
}

namespace {
struct Connection;
}

struct HttpServer::Impl {
  ConnectionLimits limits;
  Handler handler;
  int maxConnections = 0;
  // The listener and the sweeper run on a loop of their own, the connections on `threads` loops
  // of one thread each, so that no two threads share a loop's queue (a shared one, tried first,
  // served a fixed reply to 32 connections at a tenth of the rate of loops of their own).
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  asio::steady_timer acceptRetry{ioc};
  asio::steady_timer sweeper{ioc};
  struct Loop {
    asio::io_context ioc{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    std::atomic<int> connections{0};
  };
  std::vector<std::unique_ptr<Loop>> loops;
  std::atomic<size_t> nextLoop{0};
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};

  // Every open connection, in the order they came; a connection is in it from its accept until
  // its destructor, so its socket is open while it is here: the sweeper and the cap may shut a
  // socket down from another thread under this lock without hitting a reused descriptor.
  mutable std::mutex mutex;
  std::list<Connection*> connections;
  std::unordered_map<std::string, int> perAddress;

  Impl(ConnectionLimits l, Handler h) : limits(l), handler(std::move(h)) {}

  void accept();
  void onAccepted(const boost::system::error_code& ec, tcp::socket socket, Loop& loop);
  void sweep();
  void forget(Connection* c);
  // The loop with the fewest connections other than except, the search starting one loop
  // further each time, so that ties go round; null when there is no other.
  Loop* quietestLoop(Loop* except);
};

namespace {

struct Connection : std::enable_shared_from_this<Connection> {
  HttpServer::Impl& server;
  tcp::socket socket;
  std::string address;
  std::list<Connection*>::iterator self;
  const int fd;
  HttpServer::Impl::Loop* loop;

  // Written by the connection's own handlers, read by the sweeper and the cap under the lock.
  std::atomic<int> phase{kIdle};
  std::atomic<int64_t> phaseSince{0};
  std::atomic<int64_t> deadline{0};  // 0: none
  std::atomic<bool> timedOut{false};
  std::atomic<bool> doomed{false};

  std::unique_ptr<char[]> buf;
  size_t cap = 0, start = 0, end = 0;  // unparsed bytes are buf[start, end)
  std::optional<http::request_parser<http::string_body>> parser;
  bool headerChecked = false;
  size_t consumed = 0;  // of the request under way, by the parser
  std::string out;
  bool closeAfter = false;
  bool moveAfter = false;
  int served = 0;   // requests answered on this connection
  int orphan = -1;  // a descriptor that its new loop could not take
  size_t lingerLeft = 0;

  Connection(HttpServer::Impl& s, tcp::socket sock, std::string addr, HttpServer::Impl::Loop& onLoop)
      : server(s), socket(std::move(sock)), address(std::move(addr)), fd(socket.native_handle()), loop(&onLoop) {
    ++loop->connections;
    // Idle from its accept on, not from when its loop gets to it: a newcomer is never the oldest.
    phaseSince.store(nowMs());
  }
  ~Connection() {
    server.forget(this);
    if (orphan >= 0) ::close(orphan);
    --loop->connections;
  }

  const ConnectionLimits& limits() const { return server.limits; }

  void enter(Phase p, int timeoutMs) {
    const int64_t now = nowMs();
    phaseSince.store(now);
    deadline.store(timeoutMs > 0 ? now + timeoutMs : 0);
    phase.store(p);
  }

  void begin() {
    buf.reset(new char[kInitialBuffer]);
    cap = kInitialBuffer;
    goIdle();
  }

  void goIdle() {
    enter(kIdle, limits().idleTimeoutMs);
    // Seen after the phase is stored: either the stop sees this connection idle, or this sees
    // the stop.
    if (server.stopping.load()) return;  // dropped: nothing is waiting on it
    if (cap > kInitialBuffer) {
      buf.reset(new char[kInitialBuffer]);
      cap = kInitialBuffer;
    }
    start = end = 0;
    read();
  }

  void read() {
    if (start > 0 && end == cap) {
      std::memmove(buf.get(), buf.get() + start, end - start);
      end -= start;
      start = 0;
    }
    if (end == cap) {
      const size_t most = limits().maxHeaderBytes + 1024;
      if (cap >= most) return refuse(headerRefusal());
      const size_t grown = std::min(most, cap * 2);
      std::unique_ptr<char[]> bigger(new char[grown]);
      std::memcpy(bigger.get(), buf.get() + start, end - start);
      end -= start;
      start = 0;
      buf = std::move(bigger);
      cap = grown;
    }
    socket.async_read_some(
        asio::buffer(buf.get() + end, cap - end),
        [self = shared_from_this()](const boost::system::error_code& ec, size_t n) { self->onRead(ec, n); });
  }

  void onRead(const boost::system::error_code& ec, size_t n) {
    const int p = phase.load();
    if (p == kClosing) {
      if (ec || n == 0 || n >= lingerLeft) return;  // done: the socket closes with this
      lingerLeft -= n;
      start = end = 0;
      return read();
    }
    if (ec || n == 0) {
      // The sweeper shuts the reading side of a request past its deadline: it gets its 408.
      if (p == kReading && timedOut.load() && !doomed.load()) refuse(408);
      return;
    }
    // Bytes that came in after the deadline buy nothing either.
    if (p == kReading && timedOut.load()) return refuse(408);
    if (p == kIdle) startRequest();
    end += n;
    parse();
  }

  void startRequest() {
    enter(kReading, limits().requestDeadlineMs);
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(std::min<size_t>(limits().maxHeaderBytes, UINT32_MAX)));
    parser->body_limit(limits().maxBodyBytes);
    headerChecked = false;
    consumed = 0;
  }

  // A request line that does not fit is a target too long; otherwise it is the headers. The
  // parser takes the request line, and then each whole header line, as they come in, so what
  // is left in the buffer is the line it waits for the end of.
  int headerRefusal() const {
    if (consumed > 0) return parser->get().target().size() > limits().maxTargetBytes ? 414 : 431;
    const std::string_view seen(buf.get() + start, end - start);
    const size_t lineEnd = seen.find("\r\n");
    const size_t lineLength = lineEnd == std::string_view::npos ? seen.size() : lineEnd;
    return lineLength > limits().maxTargetBytes + 16 ? 414 : 431;
  }

  void parse() {
    for (;;) {
      if (!parser) {
        if (start == end) return goIdle();
        startRequest();  // the next request was sent along with the last
      }
      beast::error_code ec;
      const size_t used = parser->put(asio::buffer(buf.get() + start, end - start), ec);
      if (ec == http::error::header_limit) return refuse(headerRefusal());
      start += used;
      consumed += used;
      if (ec == http::error::need_more) break;
      if (ec == http::error::body_limit) return refuse(413);
      if (ec) return refuse(400);
      if (parser->is_header_done() && !headerChecked) {
        headerChecked = true;
        if (const int status = checkHeader()) return refuse(status);
      }
      if (parser->is_done()) return answer();
      if (start == end || used == 0) break;
    }
    if (start == end) start = end = 0;
    read();
  }

  int checkHeader() {
    const auto& req = parser->get();
    if (req.target().size() > limits().maxTargetBytes) return 414;
    if (static_cast<size_t>(std::distance(req.begin(), req.end())) > limits().maxHeaderCount) return 431;
    if (req.method() != http::verb::get && req.method() != http::verb::head) return 405;
    return 0;
  }

  void answer() {
    enter(kAnswering, 0);
    const auto& req = parser->get();
    HttpRequest request;
    request.method = req.method() == http::verb::head ? "HEAD" : "GET";
    const std::string_view target(req.target().data(), req.target().size());
    const size_t q = target.find('?');
    request.path = decodeUrl(target.substr(0, q), false);
    if (q != std::string_view::npos) {
      std::string_view query = target.substr(q + 1);
      query = query.substr(0, query.find('#'));
      parseQuery(query, request.params);
    }
    const auto host = req[http::field::host];
    request.host = std::string_view(host.data(), host.size());
    HttpReply reply;
    try {
      server.handler(request, reply);
    } catch (...) {
      reply = HttpReply{};
      reply.status = 500;
      reply.body = reasonOf(500);
    }
    const int most = limits().maxRequestsPerConnection, perLoop = limits().requestsPerThread;
    ++served;
    const bool keepAlive = parser->keep_alive() && !server.stopping.load() && (most <= 0 || served < most);
    moveAfter = perLoop > 0 && served % perLoop == 0;
    write(reply, req.version(), keepAlive, req.method() == http::verb::head);
    parser.reset();
    send();
  }

  void write(HttpReply& reply, unsigned version, bool keepAlive, bool headOnly) {
    out.clear();
    out.reserve(160 + reply.contentType.size() + reply.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    out += reasonOf(reply.status);
    out += "\r\nContent-Type: ";
    out += reply.contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(reply.body.size());
    if (!keepAlive)
      out += "\r\nConnection: close";
    else if (version == 10)
      out += "\r\nConnection: keep-alive";
    out += "\r\n\r\n";
    if (!headOnly) out += reply.body;
    closeAfter = !keepAlive;
  }

  void refuse(int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = reasonOf(status);
    reply.body += '\n';
    write(reply, 11, false, false);
    parser.reset();
    send();
  }

  void send() {
    enter(kSending, limits().sendTimeoutMs);
    asio::async_write(socket, asio::buffer(out),
                      [self = shared_from_this()](const boost::system::error_code& ec, size_t) { self->onSent(ec); });
  }

  void onSent(const boost::system::error_code& ec) {
    if (ec) return;
    if (out.capacity() > 64 * 1024) std::string().swap(out);  // a picture: not kept for the next reply
    if (!closeAfter) return moveAfter ? move() : parse();
    if (server.stopping.load()) return;  // a stop does not wait for the client to finish sending
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    enter(kClosing, kLingerMs);
    lingerLeft = kLingerBytes;
    start = end = 0;
    read();
  }

  // Hands the connection, between two requests, to the loop with the fewest connections other
  // than its own: a thread kept busy for long by one steady client is served far worse than one
  // that has slept (bench/server/RESULTS.md), and closing the connection to move it costs the
  // client a reconnect. What is in the buffer goes along and is answered there.
  void move() {
    moveAfter = false;
    HttpServer::Impl::Loop* to = server.quietestLoop(loop);
    if (!to) return parse();
    boost::system::error_code ec;
    const auto protocol = socket.local_endpoint(ec).protocol();
    if (ec) return parse();
    {
      // Under the lock a stop either has not begun, and then waits for the loop to have this
      // posted before it lets the loops run dry, or it is seen here.
      std::lock_guard<std::mutex> lock(server.mutex);
      if (!server.stopping.load()) {
        // Nothing is pending on the socket here, and the descriptor stays open throughout.
        const int handle = socket.release(ec);
        if (ec) return;  // the descriptor is still the socket's, which closes it
        --loop->connections;
        loop = to;
        ++loop->connections;
        asio::post(to->ioc, [self = shared_from_this(), protocol, handle] { self->arrive(protocol, handle); });
        return;
      }
    }
    parse();
  }

  void arrive(tcp::socket::protocol_type protocol, int handle) {
    socket = tcp::socket(loop->ioc);
    boost::system::error_code ec;
    socket.assign(protocol, handle, ec);
    // Closed only once the connection is out of the list (its destructor), like a socket.
    if (ec) return void(orphan = handle);
    parse();
  }
};

}  // namespace

HttpServer::Impl::Loop* HttpServer::Impl::quietestLoop(Loop* except) {
  const size_t first = nextLoop++ % loops.size();
  Loop* best = nullptr;
  for (size_t i = 0; i < loops.size(); ++i) {
    Loop* l = loops[(first + i) % loops.size()].get();
    if (l != except && (!best || l->connections.load() < best->connections.load())) best = l;
  }
  return best;
}

void HttpServer::Impl::forget(Connection* c) {
  std::lock_guard<std::mutex> lock(mutex);
  connections.erase(c->self);
  if (limits.maxConnectionsPerAddress > 0) {
    auto it = perAddress.find(c->address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  }
}

void HttpServer::Impl::accept() {
  // A client that comes back after its connection's last request (maxRequestsPerConnection) is
  // served by another thread, as a moved connection is (requestsPerThread).
  Loop* loop = quietestLoop(nullptr);
  acceptor.async_accept(loop->ioc.get_executor(),
                        [this, loop](const boost::system::error_code& ec, tcp::socket socket) {
                          onAccepted(ec, std::move(socket), *loop);
                        });
}

void HttpServer::Impl::onAccepted(const boost::system::error_code& ec, tcp::socket socket, Loop& loop) {
  if (stopping.load() || ec == asio::error::operation_aborted) return;
  if (ec) {
    // Out of descriptors (or another passing failure): wait a moment rather than spin.
    acceptRetry.expires_after(std::chrono::milliseconds(50));
    acceptRetry.async_wait([this](const boost::system::error_code& e) {
      if (!e) accept();
    });
    return;
  }
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::string address;
  if (limits.maxConnectionsPerAddress > 0) {
    const auto remote = socket.remote_endpoint(ignored);
    address = remote.address().to_string();
  }
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> lock(mutex);
    bool admitted = true;
    if (limits.maxConnectionsPerAddress > 0 && perAddress[address] >= limits.maxConnectionsPerAddress) admitted = false;
    if (admitted && static_cast<int>(connections.size()) >= maxConnections) {
      // Make room: the connection idle longest, else the one longest on its request; never
      // one being answered. Its slot frees when its read ends.
      Connection* victim = nullptr;
      for (const int wanted : {kIdle, kReading}) {
        for (Connection* other : connections)
          if (other->phase.load() == wanted && !other->doomed.load() &&
              (!victim || other->phaseSince.load() < victim->phaseSince.load()))
            victim = other;
        if (victim) break;
      }
      if (victim) {
        victim->doomed.store(true);
        ::shutdown(victim->fd, SHUT_RDWR);
      } else {
        admitted = false;
      }
    }
    if (admitted) {
      c = std::make_shared<Connection>(*this, std::move(socket), std::move(address), loop);
      c->self = connections.insert(connections.end(), c.get());
      if (limits.maxConnectionsPerAddress > 0) ++perAddress[c->address];
    }
  }
  if (c) asio::post(loop.ioc, [c] { c->begin(); });
  accept();
}

void HttpServer::Impl::sweep() {
  sweeper.expires_after(std::chrono::milliseconds(kSweepMs));
  sweeper.async_wait([this](const boost::system::error_code& ec) {
    if (ec) return;
    const int64_t now = nowMs();
    const bool stop = stopping.load();
    bool any;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (Connection* c : connections) {
        const int p = c->phase.load();
        const int64_t due = c->deadline.load();
        if (stop && p == kIdle) {
          ::shutdown(c->fd, SHUT_RDWR);
        } else if (due != 0 && now >= due && !c->timedOut.exchange(true)) {
          // A request past its deadline still gets its 408: only the reading side is shut.
          ::shutdown(c->fd, p == kReading ? SHUT_RD : SHUT_RDWR);
        }
      }
      any = !connections.empty();
    }
    if (!stop || any) sweep();
  });
}

HttpServer::HttpServer(ConnectionLimits limits, Handler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

HttpServer::~HttpServer() { stopNow(); }

int HttpServer::bind(const std::string& address, int port, std::string* error) {
  Impl& d = *impl_;
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) {
    if (error) *error = "not an address: " + address;
    return 0;
  }
  const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  d.acceptor.open(endpoint.protocol(), ec);
  // A quick restart on the port, but never a second process sharing it (no SO_REUSEPORT).
  if (!ec) d.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) d.acceptor.bind(endpoint, ec);
  // The system's longest queue: clients that reconnect together are not dropped and retried.
  if (!ec) d.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = ec.message();
    boost::system::error_code ignored;
    d.acceptor.close(ignored);
    return 0;
  }
  rlimit files{};
  int most = d.limits.maxConnections;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    most = std::min<long long>(most,
                               std::max<long long>(16, static_cast<long long>(files.rlim_cur) - kReservedDescriptors));
  d.maxConnections = std::max(1, most);
  return d.acceptor.local_endpoint().port();
}

void HttpServer::start(int threads, const cpu_set_t* cores) {
  Impl& d = *impl_;
  for (int i = 0; i < std::max(1, threads); ++i) d.loops.push_back(std::make_unique<Impl::Loop>());
  for (size_t i = 0; i < d.loops.size(); ++i) {
    d.threads.emplace_back([l = d.loops[i].get()] { l->ioc.run(); });
    nameThread(d.threads.back(), "loop " + std::to_string(i));
    if (cores) keepToCores(d.threads.back(), *cores);
  }
  asio::post(d.ioc, [&d] { d.accept(); });
  d.sweep();
  d.threads.emplace_back([&d] { d.ioc.run(); });
  nameThread(d.threads.back(), "accept");
  if (cores) keepToCores(d.threads.back(), *cores);
}

void HttpServer::stopNow() {
  Impl& d = *impl_;
  if (d.stopping.exchange(true)) {
    for (auto& t : d.threads)
      if (t.joinable()) t.join();
    return;
  }
  asio::post(d.ioc, [&d] {
    boost::system::error_code ignored;
    d.acceptor.close(ignored);
    d.acceptRetry.cancel();
  });
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    for (Connection* c : d.connections)
      if (c->phase.load() == kIdle || c->phase.load() == kClosing) ::shutdown(c->fd, SHUT_RDWR);
  }
  // Each loop ends once its last connection has.
  for (auto& loop : d.loops) loop->work.reset();
  if (d.threads.empty()) {
    // Never started: the loop runs here until what was posted is done.
    d.sweeper.cancel();
    d.ioc.run();
  }
  for (auto& t : d.threads)
    if (t.joinable()) t.join();
  d.threads.clear();
}

size_t HttpServer::connectionCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->connections.size();
}

}  // namespace quillet::server
