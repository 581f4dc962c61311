#pragma once
// The keyed hash that signs a round's result for the game server: HMAC-SHA-256 of
// "uid:roundsPlayed:score", whose first sixteen bytes, read as four big-endian words with the
// top bit cleared, are the four check values sent with the score.
#include <array>
#include <cstdint>
#include <string>

namespace scoresign {

std::array<uint8_t, 32> sha256(const std::string& data);
std::array<uint8_t, 32> hmacSha256(const std::string& key, const std::string& message);
std::array<int, 4> checkValues(const std::string& key, int uid, int roundsPlayed, int score);

}  // namespace scoresign
