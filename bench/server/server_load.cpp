// A bounded load client for the game server and for a static reference responder, over loopback
// only: a fixed number of kept-alive connections, a fixed duration and a hard cap on requests.
//
//   server_load MODE HOST PORT SECONDS CONNECTIONS [PATH]
//   MODE: login | startGame | endGame | static (GET PATH)
// Prints one line: mode, requests, failures, requests per second, p50, p99 and max in ms.
#include "quillet/server/GameServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kMaxRequestsPerConnection = 2'000'000;

std::string field(const std::string& body, const std::string& key) {
  size_t at = body.find(key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 1;
  size_t end = body.find_first_of("&%?", at);
  return body.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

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
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  std::atomic<long> failures{0};
  std::atomic<long> starts{0};  // the uncounted starts of endGame's rounds
  std::vector<std::vector<float>> latencies(connections);
  std::vector<std::thread> workers;
  for (int w = 0; w < connections; ++w) {
    workers.emplace_back([&, w] {
      httplib::Client c(host, port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(5);
      auto& lat = latencies[w];
      lat.reserve(1 << 20);
      int uid = 0;
      long rounds = 0;
      const std::string user = "load" + std::to_string(w) + "-" + std::to_string(::getpid());
      if (mode != "static") {
        auto r = c.Get(("/logic/login.php?channelId=bench&username=" + user).c_str());
        if (!r) { ++failures; return; }
        uid = static_cast<int>(userField(r->body, 0));
        rounds = userField(r->body, 11);
      }
      for (long n = 0; n < kMaxRequestsPerConnection && Clock::now() < deadline; ++n) {
        std::string path;
        if (mode == "static") path = staticPath;
        else if (mode == "login") path = "/logic/login.php?channelId=bench&coordinate=116.4;39.9;x&img=1&sex=0&username=" + user;
        else if (mode == "startGame") path = "/logic/startGame.php?uid=" + std::to_string(uid) + "&prop=";
        else {
          // endGame needs its own round: the start is sent first and not counted.
          auto s = c.Get(("/logic/startGame.php?uid=" + std::to_string(uid) + "&prop=").c_str());
          if (!s || field(s->body, "result") != "1") { ++failures; continue; }
          ++rounds;
          ++starts;
          const int score = 1000 + static_cast<int>(n % 5000);
          std::string info = std::to_string(score);
          for (int i = 0; i < 4; ++i)
            info += "/" + quillet::server::scoreCheck(quillet::server::kDefaultScoreKey, uid, static_cast<int>(rounds), score, i);
          path = "/logic/endGame.php?uid=" + std::to_string(uid) + "&scoreInfo=" + info +
                 "&gameMessage=3/2/10/0/1&taskMessage=1/0/1/0";
        }
        const auto t0 = Clock::now();
        auto r = c.Get(path.c_str());
        const auto t1 = Clock::now();
        if (!r || r->status != 200 || (mode != "static" && r->body.find("?result=1?") == std::string::npos)) {
          ++failures;
          continue;
        }
        lat.push_back(std::chrono::duration<float, std::milli>(t1 - t0).count());
      }
    });
  }
  const auto start = Clock::now();
  for (auto& t : workers) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<float> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))]; };
  std::printf("%-10s requests=%zu failures=%ld rps=%.0f p50=%.2fms p99=%.2fms max=%.2fms", mode.c_str(), all.size(),
              failures.load(), all.size() / elapsed, pct(0.50), pct(0.99), all.empty() ? 0.0 : all.back());
  if (starts > 0) std::printf(" (with its starts: %.0f requests/s served)", (all.size() + starts.load()) / elapsed);
  std::printf("\n");
  return failures.load() > 0 && all.empty() ? 1 : 0;
}
