#include "quillet/server/GameServer.h"

#include "Economy.h"
#include "Game.h"
#include "HttpServer.h"
#include "Storage.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <unordered_set>

namespace quillet::server {

struct GameServer::Impl {
  ServerOptions options;
  std::unique_ptr<Game> game;
  HttpServer http;
  std::thread thread;
  int port = 0;
  bool running = false;

  int64_t now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  std::string hostFor(const httplib::Request& req) const {
    // Picture addresses must reach us the way the client did; a Host header with anything but
    // host-name characters is not trusted and the bound address is used instead.
    std::string host = req.get_header_value("Host");
    bool ok = !host.empty() && host.size() <= 100;
    for (unsigned char ch : host)
      if (!std::isalnum(ch) && ch != '.' && ch != '-' && ch != ':' && ch != '[' && ch != ']') ok = false;
    if (ok) return host;
    const std::string bind = options.bindAddress == "0.0.0.0" ? "127.0.0.1" : options.bindAddress;
    return bind + ":" + std::to_string(port);
  }
};

GameServer::GameServer(ServerOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

GameServer::~GameServer() { stop(); }

bool GameServer::start(std::string* error) {
  Impl& d = *impl_;
  if (d.running) return true;
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  Economy economy;
  std::string message;
  if (!Economy::load(d.options.configPath, d.options.configJson, economy, &message)) return fail(message);
  const int threads = std::clamp(d.options.threads, 1, 256);
  auto storage = openSqliteStorage(d.options.databasePath, threads, &message, d.options.parts);
  if (!storage) return fail(message);
  d.game = std::make_unique<Game>(std::move(economy), std::move(storage),
                                  d.options.scoreKey.empty() ? std::string(kDefaultScoreKey) : d.options.scoreKey,
                                  d.options.randomSeed);
  if (!d.game->validate(&message)) return fail(message);
  const int64_t now = d.now();
  try {
    d.game->seed(now);
  } catch (const std::exception& e) {
    return fail(std::string("cannot prepare the database: ") + e.what());
  }

  d.http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // A busy kept-alive connection keeps its worker; after this many requests it is closed (the
  // client reconnects at once), so a client waiting for a worker waits a bounded time.
  d.http.set_keep_alive_max_count(1000);
  // An idle kept-alive connection holds a worker, and stop() waits for it: keep that wait short.
  d.http.set_keep_alive_timeout(1);
  d.http.set_tcp_nodelay(true);
  // httplib's own options for the listening socket would let another process bind the same port
  // (SO_REUSEPORT) and take a share of its clients; a quick restart on the port is all we want.
  auto listener = std::make_shared<int>(-1);
  d.http.set_socket_options([listener](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    *listener = sock;
  });
  Game* game = d.game.get();
  // The request paths are found in a hash table before httplib's routing, which would try a
  // regular expression per path on every request.
  auto paths = std::make_shared<std::unordered_set<std::string>>(Game::paths().begin(), Game::paths().end());
  d.http.set_pre_routing_handler([game, paths, &d](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET" || !paths->count(req.path)) return httplib::Server::HandlerResponse::Unhandled;
    Request r;
    r.path = req.path;
    r.params = &req.params;
    r.host = d.hostFor(req);
    r.now = d.now();
    res.body = game->handle(r);  // moved in: set_content would copy it
    res.set_header("Content-Type", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  d.http.Get(R"(/pic/([A-Za-z0-9_]+\.png))", [game](const httplib::Request& req, httplib::Response& res) {
    std::string png = game->picture(req.matches[1]);
    if (png.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(png, "image/png");
  });

  if (d.options.port == 0) {
    d.port = d.http.bind_to_any_port(d.options.bindAddress);
    if (d.port <= 0) return fail("cannot bind " + d.options.bindAddress);
  } else {
    if (!d.http.bind_to_port(d.options.bindAddress, d.options.port))
      return fail("cannot bind " + d.options.bindAddress + ":" + std::to_string(d.options.port));
    d.port = d.options.port;
  }
  // httplib listens with a queue of five: clients that connect together (a kept-alive connection
  // is closed after 1000 requests, and clients in step reconnect in the same moment) overflow it,
  // and each one dropped waits a second for TCP to try again. Listening again sets a longer one.
  if (*listener >= 0) ::listen(*listener, SOMAXCONN);
  // The socket is listening once bound, so requests sent right after start() wait in its queue.
  d.thread = std::thread([&d] { d.http.listen_after_bind(); });
  d.running = true;
  return true;
}

void GameServer::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  // stop() is a no-op until the listening loop has started; wait for it briefly.
  for (int i = 0; i < 500 && !d.http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  d.http.stopNow();
  if (d.thread.joinable()) d.thread.join();
  d.running = false;
}

int GameServer::port() const { return impl_->port; }

std::string GameServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

}  // namespace quillet::server
