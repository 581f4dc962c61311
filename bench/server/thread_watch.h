// What the server's threads and the load client's own spent over the timed stretches of a run,
// by kind of thread: time on a core, time runnable but waiting for one, and context switches,
// read off /proc (the load is loopback only, so the server runs on this machine). A request's
// time that is neither its own work nor the writer's is mostly the waits for a core that show
// here.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace bench {

class ThreadWatch {
 public:
  // pid 0 watches nothing and prints nothing.
  explicit ThreadWatch(long pid) : pid_(pid) {}

  void begin() {
    if (pid_) at_ = read();
  }
  void end() {
    if (!pid_) return;
    for (const auto& [tid, now] : read()) {
      // A thread begun since the stretch began counts from nothing.
      const auto before = at_.find(tid);
      const Spent was = before == at_.end() ? Spent{} : before->second.spent;
      Spent& sum = sums_[now.kind];
      sum.run += now.spent.run - was.run;
      sum.wait += now.spent.wait - was.wait;
      sum.switches += now.spent.switches - was.switches;
    }
  }

  void print(long requests, double seconds) const {
    if (!pid_ || requests <= 0 || seconds <= 0) return;
    std::printf("threads, a request's microseconds on a core / waiting for one (cores):");
    double switches = 0;
    for (const auto& [kind, s] : sums_) {
      if (s.run < 0.01 * seconds) continue;  // the acceptor, the main thread
      std::printf(" %s %.1f / %.1f (%.2f);", kind.c_str(), s.run * 1e6 / requests, s.wait * 1e6 / requests,
                  s.run / seconds);
      if (kind != "client") switches += s.switches;
    }
    std::printf(" the server's context switches a request: %.2f\n", switches / requests);
  }

 private:
  struct Spent {
    double run = 0, wait = 0, switches = 0;  // seconds, seconds, count
  };
  struct Thread {
    std::string kind;
    Spent spent;
  };

  // Keyed by "server/tid" and "client/tid", so that a thread that ends or begins between two
  // readings is counted for the stretch it was there.
  std::map<std::string, Thread> read() const {
    std::map<std::string, Thread> threads;
    readTasks("/proc/" + std::to_string(pid_) + "/task", "server/", "", threads);
    readTasks("/proc/self/task", "client/", "client", threads);
    return threads;
  }

  static void readTasks(const std::string& dir, const std::string& prefix, const std::string& kind,
                        std::map<std::string, Thread>& out) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      Thread t;
      t.kind = kind;
      if (t.kind.empty()) {
        // The server names its threads "loop 3", "writer 0" and so on: the kind is the first word.
        std::ifstream comm(entry.path() / "comm");
        std::getline(comm, t.kind);
        t.kind = t.kind.substr(0, t.kind.find(' '));
      }
      std::ifstream sched(entry.path() / "schedstat");
      double runNs = 0, waitNs = 0;
      if (!(sched >> runNs >> waitNs)) continue;  // gone meanwhile
      t.spent.run = runNs / 1e9;
      t.spent.wait = waitNs / 1e9;
      std::ifstream status(entry.path() / "status");
      for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos)
          t.spent.switches += std::atof(line.c_str() + line.find(':') + 1);
      out[prefix + entry.path().filename().string()] = t;
    }
  }

  long pid_;
  std::map<std::string, Thread> at_;
  std::map<std::string, Spent> sums_;
};

}  // namespace bench
