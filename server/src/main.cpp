// quillet-server: the reference game server on its own.
#include "quillet/server/GameServer.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void usage() {
  std::cerr << "usage: quillet-server --port N --db FILE [--config FILE] [--bind ADDR] [--threads N] [--parts N]\n"
               "  --threads N: clients served at once (default 64)\n"
               "  --parts N: a new database is split into N files (FILE, FILE.part1, ...), each with a writer\n"
               "             of its own (default 1); an existing one keeps what it was made with, and\n"
               "             another number than that is refused\n"
               "  the score key is read from QUILLET_SCORE_KEY when set\n";
}

}  // namespace

int main(int argc, char** argv) {
  quillet::server::ServerOptions options;
  options.threads = 64;  // a worker per kept-alive client; an idle worker costs next to nothing
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      options.port = std::atoi(value().c_str());
      havePort = true;
    } else if (arg == "--db") {
      options.databasePath = value();
    } else if (arg == "--config") {
      options.configPath = value();
    } else if (arg == "--bind") {
      options.bindAddress = value();
    } else if (arg == "--threads") {
      options.threads = std::atoi(value().c_str());
    } else if (arg == "--parts") {
      options.parts = std::atoi(value().c_str());
      if (options.parts < 1) {
        usage();
        return 2;
      }
    } else {
      usage();
      return 2;
    }
  }
  if (!havePort || options.port < 0 || options.port > 65535 || options.databasePath.empty()) {
    usage();
    return 2;
  }
  // The key is a secret: it comes from the environment, never from the command line, where
  // every user of the machine could read it.
  if (const char* key = std::getenv("QUILLET_SCORE_KEY")) options.scoreKey = key;

  // Block the stop signals before any thread starts, then wait for one of them here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  quillet::server::GameServer server(options);
  std::string error;
  if (!server.start(&error)) {
    std::cerr << "quillet-server: " << error << "\n";
    return 1;
  }
  std::cerr << "quillet-server: serving on " << options.bindAddress << ":" << server.port() << " with database "
            << options.databasePath << "\n";
  int sig = 0;
  sigwait(&stopSignals, &sig);
  std::cerr << "quillet-server: " << (sig == SIGINT ? "SIGINT" : "SIGTERM") << ", stopping\n";
  server.stop();
  return 0;
}
