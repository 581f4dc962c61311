// What it costs on this machine to wake a thread that sleeps on a futex, the server's every
// hand-off between threads: two threads wake each other in turn, each then sleeping until woken.
// Printed for the two on one core, on two cores, and on two cores each shared with a thread that
// never sleeps (the way a busy server's cores are): the round trip by the wall clock, the waking
// system call alone, and the processor time each thread spends a round trip.
//   wake_cost [ROUND_TRIPS] [FIRST_CORE SECOND_CORE]
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

void sleepWhile(std::atomic<int>& word, int value) {
  while (word.load() == value)
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void wake(std::atomic<int>& word) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

double nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

bool keepTo(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

struct Result {
  double roundTripUs = 0, wakeCallUs = 0, firstCpuUs = 0, secondCpuUs = 0;
};

Result measure(int rounds, int first, int second, bool busyCores) {
  std::atomic<int> ping{0}, pong{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> spinners;
  if (busyCores)
    for (int core : {first, second})
      spinners.emplace_back([core, &stop] {
        keepTo(core);
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);  // gives way to the pair
        while (!stop.load(std::memory_order_relaxed)) {
        }
      });
  Result r;
  std::thread answering([&] {
    keepTo(second);
    const double cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < rounds; ++i) {
      sleepWhile(ping, 0);
      ping.store(0);
      pong.store(1);
      const double before = nanoseconds(CLOCK_MONOTONIC);
      wake(pong);
      r.wakeCallUs += (nanoseconds(CLOCK_MONOTONIC) - before) / 1e3;
    }
    r.secondCpuUs = (nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpu) / 1e3 / rounds;
  });
  std::thread asking([&] {
    keepTo(first);
    const double cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    const double start = nanoseconds(CLOCK_MONOTONIC);
    for (int i = 0; i < rounds; ++i) {
      ping.store(1);
      wake(ping);
      sleepWhile(pong, 0);
      pong.store(0);
    }
    r.roundTripUs = (nanoseconds(CLOCK_MONOTONIC) - start) / 1e3 / rounds;
    r.firstCpuUs = (nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpu) / 1e3 / rounds;
  });
  asking.join();
  answering.join();
  stop.store(true);
  for (auto& s : spinners) s.join();
  r.wakeCallUs /= rounds;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int first = argc > 3 ? std::atoi(argv[2]) : 0;
  const int second = argc > 3 ? std::atoi(argv[3]) : cores / 2;
  if (first < 0 || second < 0 || first >= cores || second >= cores) {
    std::fprintf(stderr, "wake_cost: cores 0 to %d only\n", cores - 1);
    return 2;
  }
  std::printf("%d round trips; microseconds: round trip, the waking call, processor time of each thread\n", rounds);
  struct Case {
    const char* name;
    int a, b;
    bool busy;
  };
  for (const Case& c : {Case{"one core", first, first, false}, Case{"two cores", first, second, false},
                        Case{"two busy cores", first, second, true}}) {
    if (c.busy && first == second) continue;
    const Result r = measure(rounds, c.a, c.b, c.busy);
    std::printf("%-15s %7.2f %7.2f %7.2f %7.2f\n", c.name, r.roundTripUs, r.wakeCallUs, r.firstCpuUs, r.secondCpuUs);
  }
  return 0;
}
