/*
 * Holds the server's base address and the score key, both in function-local statics built on first
 * use.
 */
#include "net/ServerAddress.h"

#include <cstdlib>

namespace {

// The same default as the game server's score key setting.
constexpr const char* kDefaultScoreKey = "quillet-round-check-2024";

std::string& baseUrl() {
  static std::string url;
  return url;
}

}  // namespace

void setServerBaseUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  baseUrl() = std::move(url);
}

const std::string& serverBaseUrl() { return baseUrl(); }

const std::string& serverScoreKey() {
  // The environment is read once, on the first call; later changes to the variable go unnoticed,
  // and an empty one counts as unset.
  static const std::string key = [] {
    const char* env = std::getenv("QUILLET_SCORE_KEY");
    return std::string(env && *env ? env : kDefaultScoreKey);
  }();
  return key;
}
