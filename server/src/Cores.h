#pragma once
// Cores of their own for the writers. Every request of a file waits on its writer, so a writer
// that waits for a core behind a loop holds up all of that file's callers, and a writer watching
// its queue takes a core the loops could have used. With a core each, the writers never wait and
// the loops never lose one to them; it pays only when enough cores are left for everything else.
#include <sched.h>

#include <optional>
#include <thread>
#include <vector>

namespace quillet::server {

struct CoreShare {
  std::vector<int> writerCores;  // writer k runs on writerCores[k] alone
  cpu_set_t others;              // every other thread of the server: the allowed cores less those
};

// Fewer than this many allowed cores a writer and the share is not worth it: with two a writer,
// the loops' half of the cores took startGame down by a sixth.
constexpr int kCoresPerWriter = 3;

// Gives each of `writers` writers one of the lowest-numbered allowed cores. Empty when there are
// too few cores for it.
std::optional<CoreShare> shareCores(const cpu_set_t& allowed, int writers);
// The same, for the cores this process may run on now.
std::optional<CoreShare> shareCores(int writers);

// Keeps a thread to the given cores; false if the system refused.
bool keepToCores(std::thread& thread, const cpu_set_t& cores);
bool keepToCore(std::thread& thread, int core);

}  // namespace quillet::server
