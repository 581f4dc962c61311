// Announcements, mails, welfare ladders and compensation come from the server as text: whatever
// their bytes, reading them must neither crash nor hang, and the compensation block keeps its
// markers as flags.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/GameDataParser.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using P = GameDataParser;
  check(P::parseAnnouncements(text).size() <= 20000);
  check(P::parseEmails(text).size() <= 19999);
  for (const WELFARETINFO& w : P::parseWelfare(text)) check(w.rewards.size() <= 20000);
  check(P::parseWelfareRewards(text).size() <= 20000);
  ACTIVITY a = P::parseActivity(text);
  for (int m : {a.marker1, a.marker2, a.marker3}) check(m == 0 || m == 1);
  check(a.rewardLines().size() <= 11);
  (void)P::containsListedWord(text, text);
  return 0;
}
