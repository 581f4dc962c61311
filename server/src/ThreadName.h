// Names the server's threads, so that top -H, perf and a debugger tell a loop from a writer.
#pragma once

#include <pthread.h>

#include <string>
#include <thread>

namespace quillet::server {

// Named by the thread that started it, before anyone else is told it is there.
inline void nameThread(std::thread& thread, const std::string& name) {
  // The kernel keeps 15 characters; a longer name would be refused whole.
  pthread_setname_np(thread.native_handle(), name.substr(0, 15).c_str());
}

}  // namespace quillet::server
