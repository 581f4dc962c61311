#pragma once
// What the desktop host suites read its texts with: every separator starts a new piece, empty
// pieces kept, so a missing field shows as a wrong count.
#include <string>
#include <vector>

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}
