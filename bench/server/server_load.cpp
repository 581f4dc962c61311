// A bounded load client for the game server and for a static reference responder, over loopback
// only: a fixed number of kept-alive connections, a fixed duration and a hard cap on requests.
//
//   server_load MODE HOST PORT SECONDS CONNECTIONS [PATH]
//   MODE: login | startGame | endGame | rounds | static (GET PATH)
//   server_load paths HOST PORT ROUNDS CONNECTIONS PREFIX: writes PREFIX-N.txt for run-wrk.sh
// Prints one line: mode, requests, failures, requests per second, mean, p50, p99 and max in ms.
// With QUILLET_SERVER_PID set to the server's process, a second line tells what the server's
// threads (by kind) and this client's spent a request over the timed stretches.
//
// An endGame is accepted only for a round its player opened, so endGame runs in turns: each
// connection opens a round for each of its players, untimed, then all of them end those rounds,
// timed, and so on until the timed turns add up to SECONDS. The server then has nothing but
// endGames in flight while the clock runs. Near a turn's end the connections that are through
// wait for the last ones, and fewer connections are at work than were asked for: endGame also
// reports its rate in the stretch of each turn before the first connection was through, when
// all of them were busy, as the other modes are throughout. "rounds" is one player per
// connection starting and ending rounds back to back; it counts the endGames and reports the
// starts beside them.
#include "ScoreCheck.h"
#include "quillet/server/GameServer.h"
#include "thread_watch.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kMaxRequestsPerConnection = 2'000'000;
constexpr int kPlayersPerConnection = 2000;  // endGame's rounds per connection and turn

// userInfo position n of a reply.
long userField(const std::string& body, int n) {
  size_t at = body.find("userInfo=");
  if (at == std::string::npos) return -1;
  at += 9;
  for (int i = 0; i < n; ++i) {
    at = body.find('%', at);
    if (at == std::string::npos) return -1;
    ++at;
  }
  return std::atol(body.c_str() + at);
}

struct Player {
  int uid = 0;
  long rounds = 0;  // rounds played, which the result's check values include
};

std::string endGamePath(const Player& p, long n) {
  // The client's part is kept small: one keyed hash with the key's work done once.
  static const quillet::server::ScoreKey key(quillet::server::kDefaultScoreKey);
  const int score = 1000 + static_cast<int>(n % 5000);
  std::array<uint32_t, 4> checks{};
  key.checks(p.uid, static_cast<int>(p.rounds), score, checks);
  std::string info = std::to_string(score);
  for (uint32_t v : checks) info += "/" + std::to_string(v);
  return "/logic/endGame.php?uid=" + std::to_string(p.uid) + "&scoreInfo=" + info +
         "&gameMessage=3/2/10/0/1&taskMessage=1/0/1/0";
}

std::string startPath(const Player& p) { return "/logic/startGame.php?uid=" + std::to_string(p.uid) + "&prop="; }

bool accepted(const httplib::Result& r) {
  return r && r->status == 200 && r->body.find("?result=1?") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: server_load MODE HOST PORT SECONDS CONNECTIONS [PATH]\n");
    return 2;
  }
  const std::string mode = argv[1], host = argv[2];
  const int port = std::atoi(argv[3]);
  const double seconds = std::clamp(std::atof(argv[4]), 1.0, 60.0);
  const int connections = std::clamp(std::atoi(argv[5]), 1, 64);
  const std::string staticPath = argc > 6 ? argv[6] : "/reply.txt";
  if (host != "127.0.0.1" && host != "localhost" && host != "::1") {
    std::fprintf(stderr, "server_load only talks to loopback\n");
    return 2;
  }
  if (mode == "paths") {
    // For a load client we did not write (run-wrk.sh): one player per connection, logged in
    // here, and his rounds as a file of paths, a start and its end in turn.
    const long rounds = std::atol(argv[4]);
    for (int w = 0; w < connections; ++w) {
      httplib::Client c(host, port);
      auto r =
          c.Get(("/logic/login.php?channelId=wrk&username=w" + std::to_string(w) + "-" + std::to_string(port)).c_str());
      if (!r || r->status != 200) return 1;
      Player p{static_cast<int>(userField(r->body, 0)), userField(r->body, 11)};
      std::FILE* out = std::fopen((staticPath + "-" + std::to_string(w + 1) + ".txt").c_str(), "w");
      if (!out) return 1;
      // A start counts the round: its end is checked with the count after it.
      for (long n = 0; n < rounds; ++n) {
        std::fprintf(out, "%s\n", startPath(p).c_str());
        ++p.rounds;
        std::fprintf(out, "%s\n", endGamePath(p, n).c_str());
      }
      std::fclose(out);
    }
    return 0;
  }
  if (mode != "static" && mode != "login" && mode != "startGame" && mode != "endGame" && mode != "rounds") {
    std::fprintf(stderr, "server_load: unknown mode %s\n", mode.c_str());
    return 2;
  }
  std::atomic<long> failures{0};
  std::atomic<long> starts{0};    // the uncounted starts of the rounds
  std::atomic<long> answered{0};  // the timed requests answered so far
  std::vector<std::vector<float>> latencies(connections);
  auto timed = [&](httplib::Client& c, const std::string& path, std::vector<float>& lat) {
    const auto t0 = Clock::now();
    auto r = c.Get(path.c_str());
    const auto t1 = Clock::now();
    if (!(mode == "static" ? r && r->status == 200 : accepted(r))) return void(++failures);
    lat.push_back(std::chrono::duration<float, std::milli>(t1 - t0).count());
    answered.fetch_add(1, std::memory_order_relaxed);
  };

  // endGame's turns: the clock runs only while the connections end rounds. The barrier's
  // completion step runs once per turn boundary, alternately starting and stopping the clock.
  Clock::time_point turnStart;
  double timedSeconds = 0;
  long turns = 0;
  bool enough = false;
  // The stretches of the turns with every connection busy, and what was answered in them: set by
  // the first connection through its part of a turn.
  std::atomic<bool> oneThrough{false};
  long answeredAtStart = 0, busyAnswered = 0;
  double busySeconds = 0;
  auto through = [&] {
    if (oneThrough.exchange(true)) return;
    busySeconds += std::chrono::duration<double>(Clock::now() - turnStart).count();
    busyAnswered += answered.load(std::memory_order_relaxed) - answeredAtStart;
  };
  const char* watched = std::getenv("QUILLET_SERVER_PID");
  bench::ThreadWatch threads(watched ? std::atol(watched) : 0);
  std::barrier turn(connections, [&]() noexcept {
    if (turns++ % 2 == 0) {
      oneThrough = false;
      answeredAtStart = answered.load(std::memory_order_relaxed);
      threads.begin();
      turnStart = Clock::now();
    } else {
      timedSeconds += std::chrono::duration<double>(Clock::now() - turnStart).count();
      threads.end();
      enough = timedSeconds >= seconds;
    }
  });

  if (mode != "endGame") threads.begin();
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  std::latch finished(connections), read(1);
  for (int w = 0; w < connections; ++w) {
    workers.emplace_back([&, w] {
      struct Done {
        std::latch &finished, &read;
        ~Done() {
          finished.count_down();
          read.wait();
        }
      } done{finished, read};
      httplib::Client c(host, port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(5);
      auto& lat = latencies[w];
      lat.reserve(1 << 20);
      auto login = [&](const std::string& user) {
        Player p;
        auto r = c.Get(("/logic/login.php?channelId=bench&username=" + user).c_str());
        if (!accepted(r)) return ++failures, p;
        p.uid = static_cast<int>(userField(r->body, 0));
        p.rounds = userField(r->body, 11);
        return p;
      };
      const std::string user = "load" + std::to_string(w) + "-" + std::to_string(::getpid());
      if (mode == "endGame") {
        std::vector<Player> players;
        for (int i = 0; i < kPlayersPerConnection; ++i) players.push_back(login(user + "-" + std::to_string(i)));
        for (long n = 0; !enough && n < kMaxRequestsPerConnection; n += kPlayersPerConnection) {
          for (auto& p : players) {
            if (accepted(c.Get(startPath(p).c_str())))
              ++p.rounds, ++starts;
            else
              ++failures;
          }
          turn.arrive_and_wait();
          for (size_t i = 0; i < players.size(); ++i) timed(c, endGamePath(players[i], n + i), lat);
          through();
          turn.arrive_and_wait();
        }
        return;
      }
      Player p = mode == "static" ? Player{} : login(user);
      for (long n = 0; n < kMaxRequestsPerConnection && Clock::now() < deadline; ++n) {
        if (mode == "static")
          timed(c, staticPath, lat);
        else if (mode == "login")
          timed(c, "/logic/login.php?channelId=bench&coordinate=116.4;39.9;x&img=1&sex=0&username=" + user, lat);
        else if (mode == "startGame")
          timed(c, startPath(p), lat);
        else {
          if (!accepted(c.Get(startPath(p).c_str()))) {
            ++failures;
            continue;
          }
          ++p.rounds;
          ++starts;
          timed(c, endGamePath(p, n), lat);
        }
      }
    });
  }
  // The client's threads are read for the timed stretch while they are still there: each waits
  // for that once through.
  finished.wait();
  if (mode != "endGame") threads.end();
  read.count_down();
  for (auto& t : workers) t.join();
  const double elapsed = mode == "endGame" ? timedSeconds : std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<float> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
  };
  double sum = 0;
  for (float v : all) sum += v;
  std::printf("%-10s requests=%zu failures=%ld rps=%.0f mean=%.3fms p50=%.2fms p99=%.2fms max=%.2fms", mode.c_str(),
              all.size(), failures.load(), all.size() / elapsed, all.empty() ? 0.0 : sum / all.size(), pct(0.50),
              pct(0.99), all.empty() ? 0.0 : all.back());
  if (mode == "endGame")
    std::printf(
        " (%.1f s of endGames alone in %ld turns; their %ld starts ran untimed between them; with all %d"
        " connections busy: %.0f requests/s)",
        elapsed, turns / 2, starts.load(), connections, busySeconds > 0 ? busyAnswered / busySeconds : 0.0);
  if (mode == "rounds")
    std::printf(" (with its starts: %.0f requests/s served)", (all.size() + starts.load()) / elapsed);
  std::printf("\n");
  threads.print(static_cast<long>(all.size()) + (mode == "rounds" ? starts.load() : 0), elapsed);
  return failures.load() > 0 && all.empty() ? 1 : 0;
}
