#pragma once
// The records the server's catalogue, message and reward texts are read into. Plain values: the
// catalogue hands out copies, so a screen can never change what the last reply said.
#include <array>
#include <string>
#include <vector>

// The eight props a player can take into a round; the number is the one the server and the
// requests use.
enum PROPSTYPE : int {
  PROPS_COLOURBALL = 21,
  PROPS_ALARMCLOCK = 22,
  PROPS_BOMB = 23,
  PROPS_CHANGEBALL = 24,
  PROPS_SUPERBULLET = 25,
  PROPS_SCOREBOOST = 26,
  PROPS_EASYCOMBO = 27,
  PROPS_SUPERFRENZY = 28,
};

// One line of a reward shown in the message frame. Lines 3 to 10 are the props 21 to 28.
enum GIVEPROPTYPE : int {
  GIVE_MINT = 0,
  GIVE_CRYSTAL = 1,
  GIVE_HEART = 2,
  GIVE_PROP_21 = 3,
  GIVE_PROP_22 = 4,
  GIVE_PROP_23 = 5,
  GIVE_PROP_24 = 6,
  GIVE_PROP_25 = 7,
  GIVE_PROP_26 = 8,
  GIVE_PROP_27 = 9,
  GIVE_PROP_28 = 10,
};

// The three shop lists.
enum GOODSTYPE : int {
  GOODS_DIAMOND = 0,  // sold for money
  GOODS_MINT = 1,     // sold for diamonds
  GOODS_HEART = 2,    // sold for diamonds
};

// Today's buffs.
enum BufferType : int {
  BUFFER_TIME = 1,
  BUFFER_ATTACK = 2,
  BUFFER_DISCOUNT = 3,
};

enum RANKINGTYPE : int {
  RANKING_FRIEND = 1,
  RANKING_CITY = 2,
  RANKING_WORLD = 3,
};

// One entry of a ranking list; the field names are the keys of the server's record.
struct Friend {
  int uid = 0;
  std::string img;       // as the server sends it: an address, a picture number or empty
  std::string headFile;  // the picture to show, derived from img
  std::string uname;
  int sex = 0;
  int score = 0;  // best score of this week
  int play_level = 0;
  int max_score = 0;  // best score of all time
  int max_level = 0;
  int user_level = 0;
  float lng = 0;
  float lat = 0;
  std::string city;
  bool gift_type = false;  // carried, not used
  int max_pet_id = 0;
  bool operator==(const Friend&) const = default;
};

enum WELFARETYPE : int {
  WELFARE_RECHARGE = 0,
  WELFARE_VIGOUR = 1,
};

// Reward kinds of the server's own reward lists (mails, welfare, compensation). Props are their
// PROPSTYPE number; the marker's amount names which of its three markers is meant.
enum REWARDKIND : int {
  REWARDKIND_MARKER = -1,
  REWARDKIND_CRYSTAL = 1,
  REWARDKIND_MINT = 2,
  REWARDKIND_HEART = 3,
};

struct Good {
  int goodsId = 0;
  int price = 0;
  int amount = 0;
};

struct PropsInf {
  PROPSTYPE type = static_cast<PROPSTYPE>(0);
  int price = 0;        // mint
  int unlockGrade = 0;  // lowest player level that may take the prop into a round
};

struct bufferInf {
  BufferType type = static_cast<BufferType>(0);
  float value = 0;
  bool active = false;
};

struct TurnInfo {
  bool turnAvailable = false;
  int freeTurnResult = 0;
  int paidTurnResult = 0;
};

// What the last round's level-up paid.
struct UpLevelInfo {
  bool leveledUp = false;
  int upLevelValue = 0;
  int upLevelExtra = 0;
};

// The stages the last round reached for the first time.
struct NewStageInfo {
  std::vector<int> stages;
  int stageExtra = 0;
};

// The lucky wheel as the server configured it.
struct LuckInfo {
  bool firstFreeTurn = false;         // stored, not read by the client
  bool firstCrystalTurn = false;      // stored, not read by the client
  std::array<int, 6> wheelContent{};  // one amount per prize
  std::array<int, 3> propConfig{};    // the props shown on prizes 2, 4 and 6
};

// Factors such as 0.9 applied to the bullet upgrade and to the props.
struct DiscountInfo {
  float bullet = 0;
  float prop = 0;
};

struct announmentInf {
  int announceKind = 0;  // 0 text, 1 picture
  int announceNumber = 0;
  std::string announceText;
  std::string announceContent;  // the text, or the picture's address
};

struct EmailInfo {
  int senderId = 0;        // 0 is the system
  std::string senderText;  // the sender's name; the reward list for mails of type -1
  int reserved = 0;
  int mailType = 0;
  int messageId = 0;
  std::string mailContent;
  std::string reservedText;
};

struct WELFAREPROP {
  int kind = 0;  // REWARDKIND or a PROPSTYPE
  int amount = 0;
};

struct WELFARETINFO {
  int welfareId = 0;
  int threshold = 0;  // compared with the week's recharge or heart use
  std::vector<WELFAREPROP> rewards;
  bool claimed = false;
};

// One line of a reward list as the message frame shows it.
struct RewardLine {
  GIVEPROPTYPE type = GIVE_MINT;
  int amount = 0;
};

// The compensation block: amounts to be given. The markers are 0 or 1.
struct ACTIVITY {
  int mint = 0;
  int crystal = 0;
  int heart = 0;
  int marker1 = 0;
  int marker2 = 0;
  int marker3 = 0;
  int prop23 = 0;
  int prop22 = 0;
  int prop21 = 0;
  int prop24 = 0;
  int prop28 = 0;
  int prop25 = 0;
  int prop26 = 0;
  int prop27 = 0;

  // The field of a prop type 21..28; nullptr for any other type.
  int* prop(int propType) {
    switch (propType) {
      case 21: return &prop21;
      case 22: return &prop22;
      case 23: return &prop23;
      case 24: return &prop24;
      case 25: return &prop25;
      case 26: return &prop26;
      case 27: return &prop27;
      case 28: return &prop28;
      default: return nullptr;
    }
  }
  const int* prop(int propType) const { return const_cast<ACTIVITY*>(this)->prop(propType); }
  // The field of marker 1, 2 or 3; nullptr for any other number.
  int* marker(int number) {
    switch (number) {
      case 1: return &marker1;
      case 2: return &marker2;
      case 3: return &marker3;
      default: return nullptr;
    }
  }
  // One line per non-zero amount: mint, diamonds, hearts, then props 21 to 28. The markers are
  // never shown.
  std::vector<RewardLine> rewardLines() const {
    std::vector<RewardLine> lines;
    auto add = [&lines](GIVEPROPTYPE type, int amount) {
      if (amount != 0) lines.push_back({type, amount});
    };
    add(GIVE_MINT, mint);
    add(GIVE_CRYSTAL, crystal);
    add(GIVE_HEART, heart);
    for (int type = 21; type <= 28; ++type) add(static_cast<GIVEPROPTYPE>(GIVE_PROP_21 + type - 21), *prop(type));
    return lines;
  }
  bool operator==(const ACTIVITY&) const = default;
};
