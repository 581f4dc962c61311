#pragma once
// The engine's log: one line per call, to stderr unless a sink is installed (tests capture it).
#include <functional>
#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Logs a message only the first time `key` is seen, for repeating failures such as a missing picture.
void logOnce(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void setLogSink(std::function<void(const std::string&)> sink);  // empty restores stderr
void resetLogOnce();

}  // namespace eng
