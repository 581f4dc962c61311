/*
 * Turns the delimited text of server replies into the catalogue's typed records, and checks a name
 * against a word list. The parsers keep no state between calls: text goes in and a fresh value
 * comes out, and parseUpLevel also takes the value it replaces. Lists that announce their length
 * go through countedEntries first, then each entry is split again by an inner separator; the
 * others are split directly. A piece missing from a positional format reads as empty text and so
 * as 0 or false, which means a short reply still gives complete records. The field positions are
 * the wire format and must change together with the server.
 */
#include "data/GameDataParser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "Base/GameUtils.h"

namespace {

// Entries a counted list can reach: the split table's slots after the count.
constexpr int kMaxCountedEntries = kSplitSlots - 1;

// Returns a reference, either into `pieces` or to the static empty string, so the result must not
// outlive the vector it was taken from.
const std::string& pieceAt(const std::vector<std::string>& pieces, size_t i) {
  static const std::string empty;
  return i < pieces.size() ? pieces[i] : empty;
}

// Amounts from the server add up; a hostile pair of them must not wrap around.
void addSaturated(int& total, int amount) {
  // The sum of two ints always fits in 64 bits, so the clamp sees the true total: INT_MAX plus 5
  // stays INT_MAX, where an int addition would overflow.
  long long sum = static_cast<long long>(total) + amount;
  total = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// The marker is set to 1, not added to, so naming the same one twice changes nothing. A null
// pointer from marker() leaves the block as it is.
void applyMarker(ACTIVITY& block, int number) {
  if (int* m = block.marker(number)) *m = 1;
}

// One reward of a compensation reward list, in the server's reward kinds.
void addReward(ACTIVITY& block, int kind, int amount) {
  // For REWARDKIND_MARKER the amount is the marker's number, not a quantity. A kind without its
  // own case is tried as a prop number and dropped when prop() gives null.
  switch (kind) {
    case REWARDKIND_CRYSTAL: addSaturated(block.crystal, amount); return;
    case REWARDKIND_MINT: addSaturated(block.mint, amount); return;
    case REWARDKIND_HEART: addSaturated(block.heart, amount); return;
    case REWARDKIND_MARKER: applyMarker(block, amount); return;
    default:
      if (int* p = block.prop(kind)) addSaturated(*p, amount);
      return;
  }
}

}  // namespace

// atoi stops at the first character that is not part of the number and gives 0 when there are no
// digits: "12ab" is 12, empty text is 0. The zero defaults of the parsers rest on this.
int GameDataParser::readInt(const std::string& text) { return std::atoi(text.c_str()); }

float GameDataParser::readFloat(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

// Any number other than 0 is true, negatives included. A word such as "true" has no digits and
// reads as false.
bool GameDataParser::readFlag(const std::string& text) { return readInt(text) != 0; }

// The announced count decides the length, not the pieces present. With '%', "3%a%b" gives "a", "b"
// and an empty entry, while "1%a%b" gives only "a". Padded entries keep later positions meaningful
// and become records of zeros in the callers. The cap bounds the list whatever count arrives, and
// a count of zero or less gives an empty list.
std::vector<std::string> GameDataParser::countedEntries(const std::string& text, char separator) {
  std::vector<std::string> pieces = GetAllStr(text, separator);
  const int count = std::min(readInt(pieceAt(pieces, 0)), kMaxCountedEntries);
  std::vector<std::string> entries;
  if (count <= 0) return entries;
  entries.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) entries.push_back(pieceAt(pieces, static_cast<size_t>(i)));
  return entries;
}

// For a positive count the result has exactly that many numbers, so callers index it without
// checking: "5$7" read with '$' and 3 gives 5, 7, 0. Surplus pieces are ignored.
std::vector<int> GameDataParser::readNumbers(const std::string& text, char separator, int count) {
  std::vector<int> numbers;
  if (count <= 0) return numbers;
  std::vector<std::string> pieces = GetAllStr(text, separator);
  numbers.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) numbers.push_back(readInt(pieceAt(pieces, static_cast<size_t>(i))));
  return numbers;
}

std::vector<Good> GameDataParser::parseGoods(const std::string& text) {
  std::vector<Good> goods;
  for (const std::string& entry : countedEntries(text)) {
    // An entry "4$100$6" becomes Good{4, 6, 100}; the swapped indexes below are deliberate.
    std::vector<int> f = readNumbers(entry, '$', 3);
    // The server writes the amount before the price.
    goods.push_back(Good{f[0], f[2], f[1]});
  }
  return goods;
}

std::vector<PropsInf> GameDataParser::parseProps(const std::string& text) {
  std::vector<PropsInf> props;
  for (const std::string& entry : countedEntries(text)) {
    std::vector<int> f = readNumbers(entry, '$', 3);
    props.push_back(PropsInf{static_cast<PROPSTYPE>(f[0]), f[1], f[2]});
  }
  return props;
}

std::vector<bufferInf> GameDataParser::parseBuffers(const std::string& text) {
  std::vector<bufferInf> buffers;
  for (const std::string& entry : countedEntries(text)) {
    // Split as text instead of with readNumbers because the third field is a float: "1.5" would be
    // cut to 1.
    std::vector<std::string> f = GetAllStr(entry, '$');
    bufferInf b;
    b.type = static_cast<BufferType>(readInt(pieceAt(f, 0)));
    b.active = readFlag(pieceAt(f, 1));
    b.value = readFloat(pieceAt(f, 2));
    buffers.push_back(b);
  }
  return buffers;
}

DiscountInfo GameDataParser::parseDiscounts(const std::string& text) {
  std::vector<std::string> f = GetAllStr(text, '%');
  return DiscountInfo{readFloat(pieceAt(f, 0)), readFloat(pieceAt(f, 1))};
}

LuckInfo GameDataParser::parseLuck(const std::string& text) {
  std::vector<std::string> f = GetAllStr(text, '%');
  LuckInfo luck;
  luck.firstFreeTurn = readFlag(pieceAt(f, 0));
  luck.firstCrystalTurn = readFlag(pieceAt(f, 1));
  // Two levels of separators: '%' parts the four fields, '$' the numbers inside the last two. The
  // counts 6 and 3 must not exceed the sizes of the LuckInfo arrays, since std::copy does not
  // check its destination.
  std::vector<int> wheel = readNumbers(pieceAt(f, 2), '$', 6);
  std::copy(wheel.begin(), wheel.end(), luck.wheelContent.begin());
  std::vector<int> props = readNumbers(pieceAt(f, 3), '$', 3);
  std::copy(props.begin(), props.end(), luck.propConfig.begin());
  return luck;
}

std::vector<int> GameDataParser::parseZuanShi(const std::string& text) {
  std::vector<int> prices;
  for (const std::string& entry : countedEntries(text)) prices.push_back(readInt(entry));
  return prices;
}

// There is no leading count here: the first number already belongs to the first day, and days the
// text lacks stay 0.
std::array<int, 7> GameDataParser::parseDailySign(const std::string& text) {
  std::array<int, 7> days{};
  std::vector<int> f = readNumbers(text, '%', 7);
  std::copy(f.begin(), f.end(), days.begin());
  return days;
}

TurnInfo GameDataParser::parseTurnInfo(const std::string& text) {
  std::vector<std::string> f = GetAllStr(text, '%');
  return TurnInfo{readFlag(pieceAt(f, 0)), readInt(pieceAt(f, 1)), readInt(pieceAt(f, 2))};
}

UpLevelInfo GameDataParser::parseUpLevel(const std::string& text, const UpLevelInfo& previous) {
  std::vector<std::string> f = GetAllStr(text, '%');
  // Starting from the previous value keeps the last level-up's numbers when the flag is 0. After
  // values 5 and 3, the text "0%9%9" only clears leveledUp and leaves 5 and 3 in place.
  UpLevelInfo info = previous;
  info.leveledUp = readFlag(pieceAt(f, 0));
  if (info.leveledUp) {
    info.upLevelValue = readInt(pieceAt(f, 1));
    info.upLevelExtra = readInt(pieceAt(f, 2));
  }
  return info;
}

NewStageInfo GameDataParser::parseNewStage(const std::string& text) {
  std::vector<std::string> f = GetAllStr(text, '%');
  NewStageInfo info;
  // The stages sit in a field of their own, so the count takes none of their slots and the cap is
  // the full kSplitSlots. "2%5*6%1" gives stages 5 and 6 with stageExtra 1; a negative count gives
  // no stages.
  const int count = std::min(readInt(pieceAt(f, 0)), static_cast<int>(kSplitSlots));
  info.stages = readNumbers(pieceAt(f, 1), '*', count);
  info.stageExtra = readInt(pieceAt(f, 2));
  return info;
}

std::vector<announmentInf> GameDataParser::parseAnnouncements(const std::string& text) {
  std::vector<std::string> f = GetAllStr(text, '*');
  // Three levels of separators: '*' between the count and the list, '^' between announcements, '$'
  // between their fields. A count larger than the list adds blank announcements of kind 0 at the
  // end.
  const int count = std::min(readInt(pieceAt(f, 0)), static_cast<int>(kSplitSlots));
  std::vector<std::string> items = GetAllStr(pieceAt(f, 1), '^');
  std::vector<announmentInf> list;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> a = GetAllStr(pieceAt(items, static_cast<size_t>(i)), '$');
    announmentInf inf;
    inf.announceKind = readInt(pieceAt(a, 0));
    inf.announceNumber = readInt(pieceAt(a, 1));
    inf.announceText = pieceAt(a, 2);
    inf.announceContent = pieceAt(a, 3);
    list.push_back(std::move(inf));
  }
  return list;
}

std::vector<EmailInfo> GameDataParser::parseEmails(const std::string& text) {
  std::vector<EmailInfo> mails;
  for (const std::string& entry : countedEntries(text)) {
    std::vector<std::string> f = GetAllStr(entry, '$');
    EmailInfo mail;
    mail.messageId = readInt(pieceAt(f, 0));
    mail.senderId = readInt(pieceAt(f, 1));
    mail.senderText = pieceAt(f, 2);
    mail.mailType = readInt(pieceAt(f, 3));
    mail.mailContent = pieceAt(f, 4);
    mails.push_back(std::move(mail));
  }
  return mails;
}

std::vector<Friend> GameDataParser::parseRanking(const std::string& text) {
  std::vector<Friend> list;
  for (const std::string& entry : countedEntries(text)) {
    // Ranking fields are looked up by key within the entry, not by position as in the other lists.
    // The lambda holds the entry by reference and must not be kept beyond this pass of the loop.
    auto value = [&entry](const char* key) { return GetStrByValue(entry, key, ';'); };
    Friend f;
    f.uid = readInt(value("uid"));
    f.img = value("img");
    f.uname = value("uname");
    f.sex = readInt(value("sex"));
    f.score = readInt(value("score"));
    f.play_level = readInt(value("play_level"));
    f.user_level = readInt(value("user_level"));
    f.lng = readFloat(value("lng"));
    f.lat = readFloat(value("lat"));
    f.city = value("city");
    f.max_score = readInt(value("max_score"));
    f.max_level = readInt(value("max_level"));
    f.gift_type = readFlag(value("gift_type"));
    f.max_pet_id = readInt(value("max_pet_id"));
    list.push_back(std::move(f));
  }
  return list;
}

// Without a count, each piece of the split becomes a reward: "3/10*5/2" gives {3, 10} and {5, 2}.
// An empty piece is not skipped and reads as {0, 0}.
std::vector<WELFAREPROP> GameDataParser::parseWelfareRewards(const std::string& text) {
  std::vector<WELFAREPROP> rewards;
  for (const std::string& item : GetAllStr(text, '*')) {
    std::vector<int> f = readNumbers(item, '/', 2);
    rewards.push_back(WELFAREPROP{f[0], f[1]});
  }
  return rewards;
}

std::vector<WELFARETINFO> GameDataParser::parseWelfare(const std::string& text) {
  std::vector<WELFARETINFO> list;
  for (const std::string& entry : GetAllStr(text, '%')) {
    std::vector<std::string> f = GetAllStr(entry, '$');
    WELFARETINFO w;
    w.welfareId = readInt(pieceAt(f, 0));
    w.threshold = readInt(pieceAt(f, 1));
    // The claimed flag comes after the reward list on the wire, hence index 3 before index 2.
    // "7$100$3/10*5/2$1" is id 7, threshold 100, two rewards, claimed.
    w.claimed = readFlag(pieceAt(f, 3));
    w.rewards = parseWelfareRewards(pieceAt(f, 2));
    list.push_back(std::move(w));
  }
  return list;
}

// All entries are folded into one block, so two entries of type 1 with amounts 50 and 20 give 70
// crystals. Fields 0 and 1 are not read, and field 2 matters only for type -2.
ACTIVITY GameDataParser::parseActivity(const std::string& text) {
  ACTIVITY block;
  for (const std::string& entry : countedEntries(text)) {
    std::vector<std::string> f = GetAllStr(entry, '$');
    const int type = readInt(pieceAt(f, 3));
    const int amount = readInt(pieceAt(f, 4));
    switch (type) {
      case 1: addSaturated(block.crystal, amount); break;
      case 2: addSaturated(block.mint, amount); break;
      case 3: addSaturated(block.heart, amount); break;
      case -1: applyMarker(block, amount); break;
      // The reward list carries its own kinds, which addReward reads by the REWARDKIND values, not
      // by the entry types of this switch.
      case -2: {
        // The first item of the list is a header of the server's, never a reward.
        std::vector<std::string> items = GetAllStr(pieceAt(f, 2), '*');
        // The first empty item ends the list, so anything after it is not paid.
        for (size_t i = 1; i < items.size() && !items[i].empty(); ++i) {
          std::vector<int> r = readNumbers(items[i], '/', 2);
          addReward(block, r[0], r[1]);
        }
        break;
      }
      default: break;
    }
  }
  return block;
}

std::vector<Task> GameDataParser::parseTasks(const std::string& text) {
  std::vector<Task> tasks;
  for (const std::string& entry : countedEntries(text)) {
    std::vector<int> f = readNumbers(entry, '$', 3);
    tasks.push_back(Task{f[0], f[1], f[2] != 0});
  }
  return tasks;
}

// An entry's position is its meaning: GameDataManager looks up type k as entry k, counted from 1.
// Dropping a blank or malformed row here would shift the rewards of the types after it.
std::vector<taskDataStru> GameDataParser::parseTaskRewards(const std::string& text) {
  std::vector<taskDataStru> table;
  for (const std::string& entry : countedEntries(text)) {
    std::vector<int> f = readNumbers(entry, '$', 3);
    table.push_back(taskDataStru{f[0], f[1], f[2]});
  }
  return table;
}

std::vector<AchievementInf> GameDataParser::parseAchievements(const std::string& text) {
  std::vector<AchievementInf> list;
  for (const std::string& entry : countedEntries(text)) {
    std::vector<int> f = readNumbers(entry, '$', 2);
    list.push_back(AchievementInf{f[0], f[1] != 0});
  }
  return list;
}

AchieveRewardTable GameDataParser::parseAchieveRewards(const std::string& text) {
  AchieveRewardTable table{};
  std::vector<std::string> pieces = GetAllStr(text, '%');
  // The table has a fixed size and the text no count: piece i fills entry i, missing pieces leave
  // zeros, and surplus ones are ignored.
  for (size_t i = 0; i < table.size(); ++i) {
    std::vector<int> f = readNumbers(pieceAt(pieces, i), '$', 2);
    table[i] = achieveDataStru{f[0], f[1]};
  }
  return table;
}

// Looks for each line of `words` as a substring of the name, byte for byte and case-sensitive:
// "ab\ncd" matches "xcdy" but not "xCDy". Nothing is copied, as the views point into `words`.
bool GameDataParser::containsListedWord(const std::string& words, const std::string& name) {
  std::string_view rest(words);
  while (true) {
    size_t end = rest.find('\n');
    std::string_view word = rest.substr(0, end);
    // A list with CRLF line ends would otherwise keep the '\r' in each word, and ordinary names
    // would not match.
    if (!word.empty() && word.back() == '\r') word.remove_suffix(1);
    // An empty line would occur in every name and refuse them all.
    if (!word.empty() && name.find(word) != std::string::npos) return true;
    // Tested after the comparison so that a last line without a newline is still checked.
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}
