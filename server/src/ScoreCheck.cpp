/*
 * Turns a player, a round number and a score into four check numbers, taken from an HMAC-SHA256
 * under a shared key. scoreChecks() computes the HMAC in one call and returns text, while ScoreKey
 * prepares the key once and keeps the two hash states for many calls. Both build their message
 * with roundMessage() and cut the digest with fromDigest(), so the same key gives the same numbers
 * either way, and a change to one path must be made in the other.
 */
#include "ScoreCheck.h"
#include "quillet/server/GameServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace quillet::server {

const char* const kDefaultScoreKey = "quillet-round-check-2024";

namespace {

// The query carries each value with %d, so keep it a non-negative 32-bit int.
void fromDigest(const unsigned char* digest, std::array<uint32_t, 4>& out) {
  for (int i = 0; i < 4; ++i) {
    const unsigned char* p = digest + 4 * i;
    // Bytes are joined highest first, whatever the machine's own order, and the top bit is
    // dropped: ff 00 00 01 becomes 0x7f000001.
    out[i] = (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])) & 0x7fffffffu;
  }
}

// "uid:roundsPlayed:score" without a heap allocation; returns its length.
size_t roundMessage(char (&buffer)[48], int uid, int roundsPlayed, int score) {
  // Three ints of at most 11 characters and two colons make 35, so 48 always suffices. No
  // terminating zero is written; callers use the length.
  char* at = buffer;
  char* const end = buffer + sizeof buffer;
  at = std::to_chars(at, end, uid).ptr;
  *at++ = ':';
  at = std::to_chars(at, end, roundsPlayed).ptr;
  *at++ = ':';
  at = std::to_chars(at, end, score).ptr;
  return static_cast<size_t>(at - buffer);
}

}  // namespace

std::array<std::string, 4> scoreChecks(const std::string& key, int uid, int roundsPlayed, int score) {
  // These stay the answer when the HMAC fails.
  std::array<std::string, 4> out{"0", "0", "0", "0"};
  char message[48];
  const size_t size = roundMessage(message, uid, roundsPlayed, score);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message),
            size, digest, &length) ||
      length < 16) {
    return out;
  }
  std::array<uint32_t, 4> values{};
  fromDigest(digest, values);
  for (int i = 0; i < 4; ++i) out[i] = std::to_string(values[i]);
  return out;
}

std::string scoreCheck(const std::string& key, int uid, int roundsPlayed, int score, int index) {
  if (index < 0 || index > 3) return "0";
  return scoreChecks(key, uid, roundsPlayed, score)[index];
}

ScoreKey::ScoreKey(const std::string& key) {
  const EVP_MD* md = EVP_sha256();
  constexpr size_t kBlock = 64;  // SHA-256's block size
  unsigned char block[kBlock] = {};
  // As HMAC prescribes, a key longer than a block is replaced by its digest, and a shorter one is
  // padded with the zeros already in block.
  if (key.size() > kBlock) {
    unsigned int n = 0;
    EVP_Digest(key.data(), key.size(), block, &n, md, nullptr);
  } else {
    std::memcpy(block, key.data(), key.size());
  }
  unsigned char ipad[kBlock], opad[kBlock];
  for (size_t i = 0; i < kBlock; ++i) {
    ipad[i] = block[i] ^ 0x36;
    opad[i] = block[i] ^ 0x5c;
  }
  inner_ = EVP_MD_CTX_new();
  outer_ = EVP_MD_CTX_new();
  if (!inner_ || !outer_ || !EVP_DigestInit_ex(inner_, md, nullptr) || !EVP_DigestUpdate(inner_, ipad, kBlock) ||
      !EVP_DigestInit_ex(outer_, md, nullptr) || !EVP_DigestUpdate(outer_, opad, kBlock)) {
    EVP_MD_CTX_free(inner_);
    EVP_MD_CTX_free(outer_);
    // Null states make checks() return false, and the destructor may still free them.
    inner_ = outer_ = nullptr;
  }
  // The pads give the key away as surely as the block does, so all three are wiped, by a call the
  // compiler will not drop as a dead store.
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(ipad, sizeof ipad);
  OPENSSL_cleanse(opad, sizeof opad);
}

ScoreKey::~ScoreKey() {
  EVP_MD_CTX_free(inner_);
  EVP_MD_CTX_free(outer_);
}

bool ScoreKey::checks(int uid, int roundsPlayed, int score, std::array<uint32_t, 4>& out) const {
  if (!inner_) return false;
  // Each call works on copies, so the prepared states are only ever read.
  struct Ctx {
    EVP_MD_CTX* p = EVP_MD_CTX_new();
    ~Ctx() { EVP_MD_CTX_free(p); }
  };
  // One context for each thread, reused from call to call, saves an allocation and needs no lock.
  thread_local Ctx ctx;
  if (!ctx.p) return false;
  char message[48];
  const size_t size = roundMessage(message, uid, roundsPlayed, score);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_MD_CTX_copy_ex(ctx.p, inner_) || !EVP_DigestUpdate(ctx.p, message, size) ||
      !EVP_DigestFinal_ex(ctx.p, digest, &length))
    return false;
  // The outer hash runs over the inner digest, and its result then replaces that digest in the
  // same buffer.
  if (!EVP_MD_CTX_copy_ex(ctx.p, outer_) || !EVP_DigestUpdate(ctx.p, digest, length) ||
      !EVP_DigestFinal_ex(ctx.p, digest, &length) || length < 16)
    return false;
  fromDigest(digest, out);
  return true;
}

}  // namespace quillet::server
