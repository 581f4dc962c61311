// The account record arrives in almost every server reply: whatever its bytes, reading it must
// neither crash nor hang, and what it stores must keep the record's own limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/UserSelf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  UserSelf u;
  // A need that grows by one per level makes the longest climb the parse can meet.
  u.readUserInfo(text, [](int level) { return level; });
  if (u.grade < 1) __builtin_trap();
  if (u.bestLevel > 30 || u.weekBestLevel > 30) __builtin_trap();
  (void)u.propsUsedSum();
  for (int type = 20; type <= 29; ++type) (void)u.propOwned(type);
  // The same bytes as the other records the profile reads.
  u.readBulletInfo(text);
  u.readLocation(text);
  if (UserSelf::levelForExperience(static_cast<int>(size) - 100, [](int) { return 0; }) != 1) __builtin_trap();
  return 0;
}
