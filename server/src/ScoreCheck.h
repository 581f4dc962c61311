#pragma once
// The four check values of a round from one keyed hash (scoreCheck computes the hash per value).
#include <array>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace quillet::server {

std::array<std::string, 4> scoreChecks(const std::string& key, int uid, int roundsPlayed, int score);

// The same keyed hash with the key's part of the work done once: HMAC starts from two hash
// states that depend on the key alone, and the server checks every round with the same key.
class ScoreKey {
 public:
  explicit ScoreKey(const std::string& key);
  ~ScoreKey();
  ScoreKey(const ScoreKey&) = delete;
  ScoreKey& operator=(const ScoreKey&) = delete;

  // The four values as numbers; false only when the hash itself failed. Safe from any thread.
  bool checks(int uid, int roundsPlayed, int score, std::array<uint32_t, 4>& out) const;

 private:
  evp_md_ctx_st* inner_ = nullptr;  // after the key xor ipad
  evp_md_ctx_st* outer_ = nullptr;  // after the key xor opad
};

}  // namespace quillet::server
