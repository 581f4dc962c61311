// Picture headers decide layout sizes; a damaged or hostile file must give false, never a crash
// or an absurd size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "eng/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int w = -1, h = -1;
  if (eng::readPngSizeFromMemory(bytes, w, h)) {
    if (w <= 0 || h <= 0 || w > 65536 || h > 65536) __builtin_trap();
  } else if (w != -1 || h != -1) {
    __builtin_trap();  // a refusal leaves the outputs alone
  }
  return 0;
}
