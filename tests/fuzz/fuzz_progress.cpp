// The task and achievement lists arrive with every reward reply: whatever the bytes of a value,
// or of the content it is found in, reading them must neither crash nor hang, a counted list holds
// exactly as many entries as its count says (within the split table), and the reward table of the
// achievements always has its eight entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Base/GameUtils.h"
#include "data/GameDataParser.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

size_t expectedCount(const std::string& v) {
  const int n = std::atoi(v.c_str());
  return n <= 0 ? 0u : static_cast<size_t>(std::min(n, 19999));
}

void readValue(const std::string& v) {
  using P = GameDataParser;
  const size_t n = expectedCount(v);
  check(P::parseTasks(v).size() == n);
  check(P::parseTaskRewards(v).size() == n);
  check(P::parseAchievements(v).size() == n);
  check(P::parseAchieveRewards(v).size() == 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readValue(text);
  for (const char* key : {"taskList", "taskJiangLi", "achievementList", "achievementData"})
    readValue(GetStrByValue(text, key, '&'));
  return 0;
}
