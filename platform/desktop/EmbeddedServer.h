#pragma once
// The game server inside the desktop game: the reference server's library on a free loopback
// port, with its database in the game's data directory.
#include <functional>
#include <memory>
#include <string>

#include "quillet/server/GameServer.h"

// Starts the server on 127.0.0.1 and a port the system picks, with its database in
// <dataDir>/server/quillet.db and the nickname word list of the asset pack ("GameFont/minggan.xml"),
// so that it refuses exactly the names the game refuses. scoreKey is the game's score key
// setting. `randomSeed` seeds the server's draws (0: the system picks); `clock`, when set, is the
// server's time (seconds since the epoch). Null, with the reason in `error`, when it cannot start.
std::unique_ptr<quillet::server::GameServer> startEmbeddedServer(const std::string& dataDir,
                                                                 const std::string& assetDir,
                                                                 const std::string& scoreKey, std::string* error,
                                                                 unsigned long long randomSeed = 0,
                                                                 std::function<long long()> clock = {});

// The base address of a server given as HOST:PORT on the command line.
std::string serverUrlFor(const std::string& hostPort);
