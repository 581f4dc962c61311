// quillet-server: the reference game server on its own.
#include "quillet/server/GameServer.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

namespace {

// Goes to stderr and only prints: each caller then ends the process with status 2 itself.
void usage() {
  std::cerr << "usage: quillet-server --port N --db FILE [--config FILE] [--bind ADDR] [--threads N] [--parts N]\n"
               "                      [--writer-cores auto|off] [LIMIT N]...\n"
               "  --threads N: requests answered at once (default 64); idle and slow clients hold none\n"
               "  --parts N: a new database is split into N files (FILE, FILE.part1, ...), each with a writer\n"
               "             of its own (default 1); an existing one keeps what it was made with, and\n"
               "             another number than that is refused\n"
               "  --writer-cores auto|off: auto (the default) gives each file's writer a core to itself and\n"
               "             keeps the other threads off those cores, when at least three cores a writer\n"
               "             are there to run on\n"
               "  limits on what one client may cost (defaults in brackets):\n"
               "    --request-deadline-ms N  a request's line and headers, from its first byte [10000] (408)\n"
               "    --idle-timeout-ms N      a kept-alive connection with no request under way [60000]\n"
               "    --send-timeout-ms N      a client that does not take its reply [10000]\n"
               "    --max-header-bytes N     the request line and headers together [16384] (431)\n"
               "    --max-header-count N     header lines [100] (431)\n"
               "    --max-target-bytes N     the path and query [4096] (414)\n"
               "    --max-body-bytes N       a body, refused unread past it [4096] (413)\n"
               "    --max-connections N      open connections; the oldest idle ones make room [10000]\n"
               "    --max-connections-per-address N  [0: no limit]\n"
               "    --max-requests-per-connection N  a kept-alive connection is closed after them [0: no limit]\n"
               "    --requests-per-thread N  a kept-alive connection moves to another thread after them\n"
               "                             [1000; 0: never]\n"
               "  the score key is read from QUILLET_SCORE_KEY when set\n";
}

// The limits' options, each a number of at least its minimum.
struct LimitOption {
  const char* name;
  // The lowest value main() accepts. It is 0 for options where zero has a meaning of its own, such
  // as "no limit".
  long long minimum;
  // Stores the checked value in its field. The casts to int lose nothing, because main() refuses
  // anything above 1,000,000,000, which a 32-bit int still holds.
  std::function<void(quillet::server::ConnectionLimits&, long long)> set;
};

// main() searches this table for any argument it does not handle by name, so a new limit needs a
// row here and a line in usage(), but no new branch in the parser.
const LimitOption kLimitOptions[] = {
    {"--request-deadline-ms", 1, [](auto& l, long long v) { l.requestDeadlineMs = static_cast<int>(v); }},
    {"--idle-timeout-ms", 1, [](auto& l, long long v) { l.idleTimeoutMs = static_cast<int>(v); }},
    {"--send-timeout-ms", 1, [](auto& l, long long v) { l.sendTimeoutMs = static_cast<int>(v); }},
    {"--max-header-bytes", 256, [](auto& l, long long v) { l.maxHeaderBytes = static_cast<size_t>(v); }},
    {"--max-header-count", 1, [](auto& l, long long v) { l.maxHeaderCount = static_cast<size_t>(v); }},
    {"--max-target-bytes", 16, [](auto& l, long long v) { l.maxTargetBytes = static_cast<size_t>(v); }},
    {"--max-body-bytes", 0, [](auto& l, long long v) { l.maxBodyBytes = static_cast<size_t>(v); }},
    {"--max-connections", 1, [](auto& l, long long v) { l.maxConnections = static_cast<int>(v); }},
    {"--max-connections-per-address", 0,
     [](auto& l, long long v) { l.maxConnectionsPerAddress = static_cast<int>(v); }},
    {"--max-requests-per-connection", 0,
     [](auto& l, long long v) { l.maxRequestsPerConnection = static_cast<int>(v); }},
    {"--requests-per-thread", 0, [](auto& l, long long v) { l.requestsPerThread = static_cast<int>(v); }},
};

}  // namespace

// Reads the options, prepares signals and descriptors, then runs the server until a stop signal
// comes. The exit status is 2 for a bad command line, 1 when the server cannot start and 0 after
// an orderly stop.
int main(int argc, char** argv) {
  quillet::server::ServerOptions options;
  options.threads = 64;  // a worker per kept-alive client; an idle worker costs next to nothing
  options.writerCores = true;
  // Port 0 passes the range check below, so the port's value alone cannot tell whether --port was
  // given.
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the option and moves i onto it, so the loop goes on behind it: for
    // "--port 8080" at the start, i goes from 1 to 2 here and to 3 in the loop. An option that
    // comes last without a value ends the process with status 2.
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
    } else if (arg == "--writer-cores") {
      const std::string choice = value();
      if (choice != "auto" && choice != "off") {
        usage();
        return 2;
      }
      options.writerCores = choice == "auto";
    } else {
      // Stays null when no row has this name, which makes the argument an unknown option.
      const LimitOption* limit = nullptr;
      for (const auto& o : kLimitOptions)
        if (arg == o.name) limit = &o;
      if (!limit) {
        usage();
        return 2;
      }
      const std::string text = value();
      char* end = nullptr;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      // strtoll stops at the first character it cannot use, so "10s" leaves end on the "s" and is
      // refused. An empty text would read as 0 and pass where the minimum is 0, hence its own
      // test. A number too large for long long comes back as the largest one and fails the upper
      // bound.
      if (text.empty() || *end != '\0' || v < limit->minimum || v > 1'000'000'000) {
        std::cerr << "quillet-server: " << arg << " wants a number of at least " << limit->minimum << "\n";
        return 2;
      }
      limit->set(options.limits, v);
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
  // Threads started later inherit this mask, so SIGINT and SIGTERM stay pending for the sigwait()
  // below instead of ending the process in the middle of its work.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed would otherwise end the whole process; ignored,
  // the signal becomes an ordinary write error.
  std::signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor: take all the system allows this process, so that the
  // connection cap, not the default of 1024 descriptors, is what holds.
  rlimit files{};
  // A process may raise its soft limit up to the hard one without special rights. If either call
  // fails, the server still starts with the limit it has.
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  // Built only now, after the signal mask and the descriptor limit are in place.
  quillet::server::GameServer server(options);
  std::string error;
  if (!server.start(&error)) {
    std::cerr << "quillet-server: " << error << "\n";
    return 1;
  }
  std::cerr << "quillet-server: serving on " << options.bindAddress << ":" << server.port() << " with database "
            << options.databasePath << "\n";
  int sig = 0;
  // Sleeps until one of the two blocked signals arrives and takes it, so no handler runs and
  // stop() is called from ordinary code.
  sigwait(&stopSignals, &sig);
  std::cerr << "quillet-server: " << (sig == SIGINT ? "SIGINT" : "SIGTERM") << ", stopping\n";
  server.stop();
  return 0;
}
