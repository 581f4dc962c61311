#include "ScoreCheck.h"
#include "quillet/server/GameServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <string>

namespace quillet::server {

const char* const kDefaultScoreKey = "quillet-round-check-2024";

std::array<std::string, 4> scoreChecks(const std::string& key, int uid, int roundsPlayed, int score) {
  std::array<std::string, 4> out{"0", "0", "0", "0"};
  const std::string message = std::to_string(uid) + ":" + std::to_string(roundsPlayed) + ":" + std::to_string(score);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length) ||
      length < 16) {
    return out;
  }
  // The query carries each value with %d, so keep it a non-negative 32-bit int.
  for (int i = 0; i < 4; ++i) {
    const unsigned char* p = digest + 4 * i;
    const uint32_t value = (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])) & 0x7fffffffu;
    out[i] = std::to_string(value);
  }
  return out;
}

std::string scoreCheck(const std::string& key, int uid, int roundsPlayed, int score, int index) {
  if (index < 0 || index > 3) return "0";
  return scoreChecks(key, uid, roundsPlayed, score)[index];
}

}  // namespace quillet::server
