#pragma once
// Reading the catalogue's server texts into records. Nothing here touches the engine, the store
// or a file, so every reader can be called (and fuzzed) on a bare text.
//
// Server texts are the least trusted input of the game: every reader accepts any byte string.
// A missing field reads as empty, an empty or malformed number as 0, a flag that is not a number
// as false, and a counted list whose count runs past its entries reads the missing ones as
// records of zeros (as far as the split table reaches: 19999 entries after the count).
#include <array>
#include <string>
#include <vector>

#include "data/GameDataTypes.h"
#include "data/ProgressTypes.h"

class GameDataParser {
 public:
  // The C conversions, so a malformed number is 0 and nothing throws.
  static int readInt(const std::string& text);
  static float readFloat(const std::string& text);
  static bool readFlag(const std::string& text);

  // The entries of a counted list: piece 0 of the text is the count N, pieces 1..N the entries.
  // Entries the text does not hold are empty; pieces after the N-th are ignored.
  static std::vector<std::string> countedEntries(const std::string& text, char separator = '%');
  // The first `count` pieces read as numbers; missing ones are 0.
  static std::vector<int> readNumbers(const std::string& text, char separator, int count);

  // "diamondList", "coinList", "thewList": entries "goodsId$amount$price".
  static std::vector<Good> parseGoods(const std::string& text);
  // "propList": entries "type$price$unlockGrade".
  static std::vector<PropsInf> parseProps(const std::string& text);
  // "buffInfo": entries "type$active$value".
  static std::vector<bufferInf> parseBuffers(const std::string& text);
  // "disInfo": "bullet%prop".
  static DiscountInfo parseDiscounts(const std::string& text);
  // "turntableInfo": "freeFlag%crystalFlag%six amounts by '$'%three props by '$'".
  static LuckInfo parseLuck(const std::string& text);
  // "zuanshiData": a counted list of numbers.
  static std::vector<int> parseZuanShi(const std::string& text);
  // "dailySign": seven numbers by '%'.
  static std::array<int, 7> parseDailySign(const std::string& text);
  // "trunType": "flag%free%paid".
  static TurnInfo parseTurnInfo(const std::string& text);
  // "levelUp": "flag%value%extra". The numbers only count when the flag is set; otherwise the
  // previous ones stay.
  static UpLevelInfo parseUpLevel(const std::string& text, const UpLevelInfo& previous);
  // "newLevel": "N%N numbers by '*'%extra".
  static NewStageInfo parseNewStage(const std::string& text);

  // "bullentin": "N*announcements by '^'", each "kind$number$text$content".
  static std::vector<announmentInf> parseAnnouncements(const std::string& text);
  // Mails: a counted list of "messageId$senderId$senderText$mailType$content".
  static std::vector<EmailInfo> parseEmails(const std::string& text);
  // Welfare: entries by '%' (all of them), each "welfareId$threshold$rewards$claimed".
  static std::vector<WELFARETINFO> parseWelfare(const std::string& text);
  // A welfare reward list: items "kind/amount" by '*', all of them.
  static std::vector<WELFAREPROP> parseWelfareRewards(const std::string& text);
  // "timeOutMessage": a counted list of entries whose field 2 is a reward list, field 3 the entry
  // type and field 4 an amount.
  static ACTIVITY parseActivity(const std::string& text);

  // "taskList": a counted list of "messageId$taskType$rewarded".
  static std::vector<Task> parseTasks(const std::string& text);
  // A ranking reply: counted entries by '%', each of "key" + one character + value pieces by ';'.
  // headFile is left for the caller, which knows what is on the device.
  static std::vector<Friend> parseRanking(const std::string& text);
  // "taskJiangLi": a counted list of "target$vitality$mint"; entry k is task type k + 1.
  static std::vector<taskDataStru> parseTaskRewards(const std::string& text);
  // "achievementList": a counted list of "achieveId$rewarded", position i for achievement i.
  static std::vector<AchievementInf> parseAchievements(const std::string& text);
  // "achievementData": no count, eight "first$amount" by '%'; missing ones are zeros.
  static AchieveRewardTable parseAchieveRewards(const std::string& text);

  // True when one of the words ('\n' between them) occurs anywhere in the name, byte for byte.
  static bool containsListedWord(const std::string& words, const std::string& name);
};
