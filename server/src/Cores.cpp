#include "Cores.h"

#include <pthread.h>

namespace quillet::server {

std::optional<CoreShare> shareCores(const cpu_set_t& allowed, int writers) {
  const int count = CPU_COUNT(&allowed);
  if (writers < 1 || count < kCoresPerWriter * writers) return std::nullopt;
  CoreShare share;
  share.others = allowed;
  // The lowest-numbered ones. The system puts a device's interrupts on a core of its choosing,
  // often the last: where the disk's were (every sync's completion), a writer lost a sixth of
  // its rate with 8 connections against one on the first cores.
  for (int core = 0; core < CPU_SETSIZE && static_cast<int>(share.writerCores.size()) < writers; ++core) {
    if (!CPU_ISSET(core, &allowed)) continue;
    share.writerCores.push_back(core);
    CPU_CLR(core, &share.others);
  }
  return share;
}

std::optional<CoreShare> shareCores(int writers) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::nullopt;
  return shareCores(allowed, writers);
}

bool keepToCores(std::thread& thread, const cpu_set_t& cores) {
  return pthread_setaffinity_np(thread.native_handle(), sizeof cores, &cores) == 0;
}

bool keepToCore(std::thread& thread, int core) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  return keepToCores(thread, one);
}

}  // namespace quillet::server
