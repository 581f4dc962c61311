#include "quillet/server/GameServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <string>

namespace quillet::server {

const char* const kDefaultScoreKey = "quillet-round-check-2024";

std::string scoreCheck(const std::string& key, int uid, int roundsPlayed, int score, int index) {
  if (index < 0 || index > 3) return "0";
  const std::string message = std::to_string(uid) + ":" + std::to_string(roundsPlayed) + ":" + std::to_string(score);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length) ||
      length < 16) {
    return "0";
  }
  // The query carries each value with %d, so keep it a non-negative 32-bit int.
  const unsigned char* p = digest + 4 * index;
  const uint32_t value = (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])) & 0x7fffffffu;
  return std::to_string(value);
}

}  // namespace quillet::server
