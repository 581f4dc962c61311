// Names the server's threads, so that top -H, perf and a debugger tell a loop from a writer.
#pragma once

#include <pthread.h>

#include <string>

namespace quillet::server {

inline void nameThisThread(const std::string& name) {
  // The kernel keeps 15 characters; a longer name would be refused whole.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace quillet::server
