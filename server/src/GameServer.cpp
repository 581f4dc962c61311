/*
 * Joins the economy, the storage, the game rules and the HTTP server into one server that can be
 * started and stopped. Starting prepares the database before the port is bound, so no request
 * arrives ahead of the rivals. The HTTP handler gives known paths to Game::handle and "/pic/"
 * names to Game::picture, and answers 404 to the rest. It runs on several threads and refers to
 * Impl, which therefore has to outlive them; stop joins them first.
 */
#include "quillet/server/GameServer.h"

#include "Economy.h"
#include "Game.h"
#include "HttpServer.h"
#include "Storage.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>
#include <thread>
#include <unordered_set>

namespace quillet::server {
// Members are destroyed in reverse order, so http goes before game, to which its handler holds a
// plain pointer.
struct GameServer::Impl {
  ServerOptions options;
  std::unique_ptr<Game> game;
  std::unique_ptr<HttpServer> http;
  int port = 0;
  bool running = false;

  int64_t now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // "localhost:8080" is returned as sent; an empty header, one over 100 characters or one with a
  // '/' gives the bound address.
  std::string hostFor(std::string_view sent) const {
    // Picture addresses must reach us the way the client did; a Host header with anything but
    // host-name characters is not trusted and the bound address is used instead.
    std::string host(sent);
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

// Returns true at once when already running. A failure leaves running false, so start may be
// called again.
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
  // Kept within 1 to 256, so 0 becomes 1; the storage and the HTTP loops get the same number.
  const int threads = std::clamp(d.options.threads, 1, 256);
  std::optional<CoreShare> cores;
  auto storage = openSqliteStorage(d.options.databasePath, threads, &message, d.options.parts,
                                   d.options.writerCores ? &cores : nullptr);
  if (!storage) return fail(message);
  d.game = std::make_unique<Game>(std::move(economy), std::move(storage),
                                  d.options.scoreKey.empty() ? std::string(kDefaultScoreKey) : d.options.scoreKey,
                                  d.options.randomSeed);
  // Checked before seeding, so that a rival's name with a reserved character never reaches the
  // database.
  if (!d.game->validate(&message)) return fail(message);
  const int64_t now = d.now();
  try {
    d.game->seed(now);
  } catch (const std::exception& e) {
    return fail(std::string("cannot prepare the database: ") + e.what());
  }

  Game* game = d.game.get();
  // The request paths are found in a hash table; anything else is a picture or not ours.
  auto paths = std::make_shared<std::unordered_set<std::string>>(Game::paths().begin(), Game::paths().end());
  // The set of paths is not changed after this, so the threads read it without a lock.
  d.http = std::make_unique<HttpServer>(d.options.limits, [game, paths, &d](const HttpRequest& req, HttpReply& res) {
    if (paths->count(req.path)) {
      Request r;
      r.path = req.path;
      r.params = &req.params;
      r.host = d.hostFor(req.host);
      r.now = d.now();
      res.body = game->handle(r);
      return;
    }
    // A picture is always sent whole: a Range header is not looked at, so no list of ranges
    // can make its reply larger than the picture.
    static constexpr std::string_view kPictures = "/pic/";
    if (req.path.rfind(kPictures, 0) == 0) {
      std::string png = game->picture(req.path.substr(kPictures.size()));
      if (!png.empty()) {
        res.contentType = "image/png";
        res.body = std::move(png);
        return;
      }
    }
    res.status = 404;
    res.body = "Not Found\n";
  });
  const int port = d.http->bind(d.options.bindAddress, d.options.port, &message);
  if (port <= 0) {
    d.http.reset();
    return fail("cannot bind " + d.options.bindAddress +
                (d.options.port == 0 ? std::string() : ":" + std::to_string(d.options.port)) + ": " + message);
  }
  // Set before the loops start, because hostFor reads it on their threads. With port 0 in the
  // options this is the one the system chose.
  d.port = port;
  d.http->start(threads, cores ? &cores->others : nullptr);
  d.running = true;
  return true;
}

// stopNow joins the threads, so no handler is running when http is destroyed. The game and the
// last port number stay.
void GameServer::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  d.http->stopNow();
  d.http.reset();
  d.running = false;
}

int GameServer::port() const { return impl_->port; }

std::string GameServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

}  // namespace quillet::server
