#pragma once
// The reference game server: every request the client sends, answered over plain HTTP from a
// SQLite database. The desktop game runs it in-process; quillet-server runs it on its own.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace quillet::server {

// What one client may cost the server. Each limit is refused before the work it would cause: a
// request past one is answered with its status and the connection closed, without reading on.
struct ConnectionLimits {
  // A request's line and headers must be in within this long of its first byte; a byte at a
  // time does not buy more (408).
  int requestDeadlineMs = 10000;
  // A kept-alive connection with no request under way is closed after this long.
  int idleTimeoutMs = 60000;
  // A client that does not take its reply within this long is dropped.
  int sendTimeoutMs = 10000;
  size_t maxHeaderBytes = 16 * 1024;  // the request line and headers together (431)
  size_t maxHeaderCount = 100;        // header lines (431)
  size_t maxTargetBytes = 4096;       // the request's path and query (414)
  // The protocol sends everything in the query; a body past this is refused unread (413).
  size_t maxBodyBytes = 4096;
  // Open connections in all; past it the oldest idle one is closed to make room, then the
  // oldest still sending its request, and a newcomer is turned away only when every connection
  // is being answered. Lowered to what the process may open.
  int maxConnections = 10000;
  // Open connections from one address; 0 = no limit (behind a proxy every client shares one).
  int maxConnectionsPerAddress = 0;
  // Requests on one kept-alive connection; the last reply says "Connection: close" and the
  // client opens another. 0 = no limit.
  int maxRequestsPerConnection = 0;
  // Requests a kept-alive connection is served on one thread before it is handed, still open,
  // to the least busy other one (see HttpServer). 0 = never.
  int requestsPerThread = 1000;
};

struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;              // 0 = pick a free port
  std::string databasePath;  // SQLite file; ":memory:" allowed for tests
  std::string configPath;    // optional JSON economy file; empty = built-in defaults
  std::string configJson;    // optional JSON economy entries applied after the file's
  std::string scoreKey;      // HMAC key shared with the client; empty = the built-in default setting value
  // Threads that serve the connections; a connection holds one only while its request is
  // answered, so this is how many requests are answered at once, not how many clients.
  int threads = 8;
  // Files the database is split into, each with a writer of its own, so that requests of players
  // in different files commit side by side. Fixed when the database is made: 0 takes what it was
  // made with (one file for a new one), and another number than that is refused.
  int parts = 0;
  // Each file's writer on a core of its own and the server's other threads on the rest, when the
  // process may run on at least three cores a writer. Off for a server inside another program:
  // that program's own threads would still run on the writers' cores.
  bool writerCores = false;
  // Seeds the server's own draws (the lucky wheel's turns and prizes); 0 takes a seed from the
  // system. A bot run that must repeat passes its own.
  unsigned long long randomSeed = 0;
  // The server's clock, seconds since the epoch (hearts by time, days and weeks); empty: the
  // system's. A game on a virtual clock that runs its own server passes that clock, so the
  // server's hearts come back on the game's time. Called from the HTTP workers.
  std::function<long long()> clock;
  ConnectionLimits limits;
};

class GameServer {
 public:
  explicit GameServer(ServerOptions options);
  ~GameServer();  // stops and joins
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  bool start(std::string* error = nullptr);  // binds, starts serving on a background thread
  void stop();
  int port() const;             // the bound port after start()
  std::string baseUrl() const;  // "http://127.0.0.1:PORT"

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The default of the score key setting; the client's setting carries the same default.
extern const char* const kDefaultScoreKey;

// One of the four check values that travel with a round's score: the decimal text of 31 bits of
// HMAC-SHA256(key, "uid:roundsPlayed:score"), bits 32*index .. 32*index+30 of the digest.
// The client computes the same (it links this function).
std::string scoreCheck(const std::string& key, int uid, int roundsPlayed, int score, int index /*0..3*/);

}  // namespace quillet::server
