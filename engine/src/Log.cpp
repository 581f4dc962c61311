#include "eng/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace eng {

namespace {

// Worker threads (HTTP transports, audio) may log too, so the sink and the once-set share a lock;
// recursive so that a sink which itself logs does not deadlock.
std::recursive_mutex& logMutex() {
  static std::recursive_mutex m;
  return m;
}
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
std::unordered_set<std::string>& seenKeys() {
  static std::unordered_set<std::string> keys;
  return keys;
}

std::string format(const char* fmt, va_list args) {
  char stackBuf[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string(fmt);
  if (static_cast<size_t>(n) < sizeof stackBuf) return std::string(stackBuf, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Formats outside the lock, then hands the line on under it: a sink sees lines one at a time, in
// order.
void emit(const char* fmt, va_list args) {
  const std::string line = format(fmt, args);
  std::lock_guard<std::recursive_mutex> lock(logMutex());
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  emit(fmt, args);
  va_end(args);
}

void logOnce(const std::string& key, const char* fmt, ...) {
  {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    if (!seenKeys().insert(key).second) return;
  }
  va_list args;
  va_start(args, fmt);
  emit(fmt, args);
  va_end(args);
}

void setLogSink(std::function<void(const std::string&)> s) {
  std::lock_guard<std::recursive_mutex> lock(logMutex());
  sink() = std::move(s);
}

void resetLogOnce() {
  std::lock_guard<std::recursive_mutex> lock(logMutex());
  seenKeys().clear();
}

}  // namespace eng
