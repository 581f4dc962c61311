// The splitting helpers every server record goes through: any text, any separator.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/GameUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char sep = static_cast<char>(data[0]);
  // The name is the text's own start, one byte or three, so the lookup has something to find; with
  // size at least 2, and above 4 for three bytes, it stays inside the input.
  const std::string name(reinterpret_cast<const char*>(data + 1), size > 4 ? 3 : 1);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int n = GetCount(text, sep);
  // Capped at 64 indexes, so a long run of separators stays quick.
  for (int i = 0; i < n && i < 64; ++i) (void)GetStrByIndex(text, i, sep);
  (void)GetStrByIndex(text, n, sep);
  (void)GetStrByValue(text, name, sep);
  auto all = GetAllStr(text, sep);
  if (static_cast<int>(all.size()) > kSplitSlots) __builtin_trap();
  (void)strAddComma(text);
  (void)strDeleteComma(text);
  return 0;
}
