#pragma once
// Writing the texts of replies: numbers as the client reads them.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quillet::server {

inline std::string num(int64_t v) { return std::to_string(v); }

// Appends v's decimal text: the reply pieces written for every request go straight into their
// buffer instead of through a string per number.
inline void put(std::string& out, int64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

inline std::string decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() || s == "-0" ? "0" : s;
}

}  // namespace quillet::server
