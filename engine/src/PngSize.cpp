// The PNG header reader behind TextureCache.h's readPngSize: sizes without decoding, so the
// headless backend lays out scenes exactly as the real pictures would.
#include <cstdint>
#include <cstring>
#include <fstream>

#include "eng/TextureCache.h"

namespace eng {

namespace {

// Far beyond any picture the game ships; a header claiming more is damaged or hostile.
constexpr uint32_t kMaxSide = 1u << 16;
// Signature (8) + IHDR length (4) + type (4) + body (13) + CRC (4).
constexpr size_t kHeaderBytes = 33;

uint32_t be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool readPngSizeFromMemory(const std::string& bytes, int& width, int& height) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < kHeaderBytes) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (std::memcmp(p, kSignature, 8) != 0) return false;
  // IHDR must be the first chunk and exactly 13 bytes long.
  if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  uint32_t w = be32(p + 16);
  uint32_t h = be32(p + 20);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool readPngSize(const std::string& fullPath, int& width, int& height) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) return false;
  std::string head(kHeaderBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return readPngSizeFromMemory(head, width, height);
}

}  // namespace eng
