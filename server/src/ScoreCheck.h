#pragma once
// The four check values of a round from one keyed hash (scoreCheck computes the hash per value).
#include <array>
#include <string>

namespace quillet::server {

std::array<std::string, 4> scoreChecks(const std::string& key, int uid, int roundsPlayed, int score);

}  // namespace quillet::server
