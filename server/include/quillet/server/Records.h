#pragma once
// The records of the reply formats are pieces between one-character separators. The server reads
// requests with this, and its tests read its replies the same way.
#include <string>
#include <vector>

namespace quillet::server {

// Every separator starts a new piece and empty pieces are kept: "a%%b" is three pieces and ""
// is one, so a missing field shows as a wrong count.
std::vector<std::string> split(const std::string& text, char sep);

}  // namespace quillet::server
