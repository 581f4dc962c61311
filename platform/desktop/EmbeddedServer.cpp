/*
 * Starts a game server inside this process for a game played without a remote one. It makes the
 * server's folder, fills in the options and hands back the running server, which the caller then
 * owns.
 */
#include "EmbeddedServer.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

std::unique_ptr<quillet::server::GameServer> startEmbeddedServer(const std::string& dataDir,
                                                                 const std::string& assetDir,
                                                                 const std::string& scoreKey, std::string* error,
                                                                 unsigned long long randomSeed,
                                                                 std::function<long long()> clock) {
  const fs::path dir = fs::path(dataDir) / "server";
  std::error_code ec;
  // A folder left by an earlier run is no error. With `ec` passed, a failure comes back as a value
  // and not as an exception.
  fs::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
    return nullptr;
  }
  quillet::server::ServerOptions options;
  options.bindAddress = "127.0.0.1";
  options.port = 0;
  options.databasePath = (dir / "quillet.db").string();
  options.scoreKey = scoreKey;
  options.threads = 4;
  options.randomSeed = randomSeed;
  options.clock = std::move(clock);  // one player: a few requests at a time at most
  // Without the word list the game refuses no name, and then neither does its server.
  const fs::path words = fs::path(assetDir) / "GameFont/minggan.xml";
  // A missing list simply leaves the setting out, since `ec` takes up the error. Building the text
  // through the JSON library escapes quotes and backslashes in the path.
  if (fs::is_regular_file(words, ec)) options.configJson = nlohmann::json{{"bannedWordsFile", words.string()}}.dump();
  auto server = std::make_unique<quillet::server::GameServer>(options);
  std::string message;
  // On failure the server object is destroyed on return; `error` may be null, so the reason goes
  // through a local string.
  if (!server->start(&message)) {
    if (error) *error = message;
    return nullptr;
  }
  return server;
}

std::string serverUrlFor(const std::string& hostPort) { return "http://" + hostPort; }
