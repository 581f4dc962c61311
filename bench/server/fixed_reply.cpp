// The game server's HTTP layer, answering every GET with a file's bytes and doing
// nothing else: what the HTTP layer alone costs, beside nginx and the game server.
//   fixed_reply PORT FILE THREADS
#include "HttpServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fixed_reply PORT FILE THREADS\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fixed_reply: cannot read %s\n", argv[2]);
    return 2;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string body = bytes.str();
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // The game server's own settings, so that only the work behind the reply differs.
  quillet::server::HttpServer server(
      quillet::server::ConnectionLimits{},
      [&body](const quillet::server::HttpRequest&, quillet::server::HttpReply& res) { res.body = body; });
  std::string error;
  if (server.bind("127.0.0.1", std::atoi(argv[1]), &error) <= 0) {
    std::fprintf(stderr, "fixed_reply: %s\n", error.c_str());
    return 1;
  }
  server.start(std::atoi(argv[3]));
  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.stopNow();
  return 0;
}
