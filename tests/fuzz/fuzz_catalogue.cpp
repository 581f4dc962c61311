// The catalogue arrives with almost every server reply: whatever the bytes of a value, or of the
// whole content it is found in, reading it must neither crash nor hang, and each record keeps
// its own shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/GameUtils.h"
#include "data/GameDataParser.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every reader on one value.
void readValue(const std::string& v) {
  using P = GameDataParser;
  check(P::countedEntries(v).size() <= 19999);
  check(P::parseGoods(v).size() <= 19999);
  check(P::parseProps(v).size() <= 19999);
  check(P::parseBuffers(v).size() <= 19999);
  check(P::parseZuanShi(v).size() <= 19999);
  (void)P::parseDiscounts(v);
  (void)P::parseLuck(v);
  (void)P::parseDailySign(v);
  (void)P::parseTurnInfo(v);
  UpLevelInfo before{false, 7, 9};
  UpLevelInfo after = P::parseUpLevel(v, before);
  if (!after.leveledUp) check(after.upLevelValue == 7 && after.upLevelExtra == 9);
  check(P::parseNewStage(v).stages.size() <= 20000);
  (void)P::readFloat(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readValue(text);
  // As the content of a reply: each key found by name, then read.
  for (const char* key : {"diamondList", "coinList", "thewList", "propList", "buffInfo", "turntableInfo", "disInfo",
                          "zuanshiData", "dailySign", "trunType", "levelUp", "newLevel", "jianglibeishu"}) {
    readValue(GetStrByValue(text, key, '&'));
  }
  return 0;
}
