/*
 * Builds the game's prices, rewards and other settings from JSON, and computes the level curve.
 * load() starts from the built-in defaults, lays a file and then a text over them, and hands the
 * merged object to fill(), which checks it and copies it into an Economy. Errors travel as
 * exceptions through the helpers and become a false result and a message in load(), so a caller
 * gets either a complete configuration or its old one. The grade functions at the end use fixed
 * formulas and read nothing from the configuration.
 */
#include "Economy.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace quillet::server {

using nlohmann::json;

// A new player starts with enough mint for a few paid props and a handful of free ones; the
// first levels come quickly (the client's formula) and each pays diamonds, the shops give
// bonuses on the larger packs, and the cumulative tasks and the two ladders keep a keen
// player busy for weeks.
const char* Economy::defaultsJson() {
  // This text is the base that load() lays files over, so it has to contain each top-level key
  // that fill() reads with at(), even an empty one such as "compensation". A setting added to
  // fill() needs its default here too, or loading fails for everyone who does not name it.
  return R"JSON({
  "newPlayer": {"mint": 3000, "diamonds": 30, "hearts": 5,
                "props": {"21": 1, "22": 1, "23": 1, "24": 1, "25": 1, "28": 1}},
  "diamondGoods": [[1, 60, 6], [2, 320, 30], [3, 720, 68], [4, 1280, 118], [5, 3600, 328], [6, 7200, 648]],
  "mintGoods": [[1, 1000, 10], [2, 5500, 50], [3, 12000, 100], [4, 26000, 200], [5, 70000, 500]],
  "heartGoods": [[1, 5, 10], [2, 12, 20], [3, 32, 50]],
  "props": [[21, 300, 1], [22, 400, 1], [23, 300, 2], [24, 300, 3], [25, 500, 4], [26, 600, 6], [27, 500, 8], [28, 800, 10]],
  "buffs": [{"type": 1, "value": 0.1, "weekdays": [6, 7]},
            {"type": 2, "value": 0.2, "weekdays": [3]},
            {"type": 3, "value": 0.8, "weekdays": [5]}],
  "discounts": {"bullet": 1.0, "prop": 0.9},
  "diamondPrices": [6, 6, 5, 8, 5, 3, 1, 10],
  "dailySign": [200, 300, 400, 3, 600, 800, 10],
  "tasksPerDay": 6,
  "taskRewards": [[1, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0],
                  [50000, 5, 200], [2, 5, 150], [2, 5, 150], [5, 5, 150], [200, 5, 200], [30, 5, 200],
                  [5, 5, 300], [20, 10, 500], [20, 5, 300], [100, 10, 600], [10, 5, 300], [50, 10, 600],
                  [20, 5, 300], [100, 10, 600], [3, 5, 200], [10, 10, 500], [10, 5, 300], [50, 10, 600]],
  "achievements": [[1, 2000], [2, 50], [3, 5000], [4, 100], [5, 3000], [6, 80], [7, 4000], [8, 120]],
  "pets": [
    {"name": "粉团喵", "skill": 1, "skillBase": 20, "skillStep": 5, "attack": 300, "attackStep": 60, "maxLevel": 10, "priceType": 2, "price": 3000, "upgrade": 800, "upgradeStep": 400, "needPets": 0},
    {"name": "魔方喵", "skill": 2, "skillBase": 1, "skillStep": 0.2, "attack": 320, "attackStep": 60, "maxLevel": 10, "priceType": 2, "price": 5000, "upgrade": 1000, "upgradeStep": 500, "needPets": 0},
    {"name": "分享喵", "skill": 3, "skillBase": 2, "skillStep": 0.5, "attack": 340, "attackStep": 70, "maxLevel": 10, "priceType": 2, "price": 8000, "upgrade": 1200, "upgradeStep": 600, "needPets": 1},
    {"name": "学霸喵", "skill": 4, "skillBase": 5, "skillStep": 1, "attack": 360, "attackStep": 70, "maxLevel": 10, "priceType": 1, "price": 60, "upgrade": 1500, "upgradeStep": 700, "needPets": 1},
    {"name": "猎手喵", "skill": 5, "skillBase": 50, "skillStep": 10, "attack": 380, "attackStep": 75, "maxLevel": 10, "priceType": 2, "price": 12000, "upgrade": 1500, "upgradeStep": 700, "needPets": 2},
    {"name": "橘子喵", "skill": 6, "skillBase": 20, "skillStep": 5, "attack": 400, "attackStep": 80, "maxLevel": 10, "priceType": 2, "price": 15000, "upgrade": 1800, "upgradeStep": 800, "needPets": 2},
    {"name": "薄荷喵", "skill": 7, "skillBase": 10, "skillStep": 3, "attack": 420, "attackStep": 80, "maxLevel": 10, "priceType": 1, "price": 90, "upgrade": 2000, "upgradeStep": 900, "needPets": 3},
    {"name": "冲分喵", "skill": 8, "skillBase": 3, "skillStep": 0.7, "attack": 450, "attackStep": 85, "maxLevel": 10, "priceType": 1, "price": 120, "upgrade": 2200, "upgradeStep": 1000, "needPets": 3},
    {"name": "钱袋喵", "skill": 9, "skillBase": 5, "skillStep": 2, "attack": 480, "attackStep": 90, "maxLevel": 10, "priceType": 2, "price": 25000, "upgrade": 2500, "upgradeStep": 1100, "needPets": 4},
    {"name": "狂暴喵", "skill": 10, "skillBase": 0.5, "skillStep": 0.2, "attack": 500, "attackStep": 95, "maxLevel": 10, "priceType": 1, "price": 150, "upgrade": 2800, "upgradeStep": 1200, "needPets": 4},
    {"name": "利爪喵", "skill": 11, "skillBase": 100, "skillStep": 30, "attack": 530, "attackStep": 100, "maxLevel": 10, "priceType": 2, "price": 35000, "upgrade": 3000, "upgradeStep": 1300, "needPets": 5},
    {"name": "时钟喵", "skill": 12, "skillBase": 2, "skillStep": 0.5, "attack": 560, "attackStep": 105, "maxLevel": 10, "priceType": 1, "price": 200, "upgrade": 3300, "upgradeStep": 1400, "needPets": 6},
    {"name": "盾牌喵", "skill": 13, "skillBase": 10, "skillStep": 3, "attack": 600, "attackStep": 110, "maxLevel": 10, "priceType": 1, "price": 240, "upgrade": 3600, "upgradeStep": 1500, "needPets": 7},
    {"name": "队长喵", "skill": 14, "skillBase": 5, "skillStep": 1.5, "attack": 650, "attackStep": 120, "maxLevel": 10, "priceType": 1, "price": 300, "upgrade": 4000, "upgradeStep": 1600, "needPets": 8},
    {"name": "火箭喵", "skill": 15, "skillBase": 5, "skillStep": 1.5, "attack": 700, "attackStep": 130, "maxLevel": 10, "priceType": 1, "price": 400, "upgrade": 4500, "upgradeStep": 1800, "needPets": 10}
  ],
  "sitePrices": [0, 30, 80, 160],
  "initialSites": 1,
  "wheel": {"content": [500, 1, 5, 1, 1000, 1], "props": [22, 23, 25], "weights": [30, 15, 8, 15, 20, 12], "chance": 0.5},
  "bullet": {"maxGrade": 10, "prices": [100, 300, 600, 1000, 1600, 2500, 4000, 6000, 9000]},
  "welfare": {
    "recharge": [[1, 6, "1/20*2/2000"], [2, 30, "1/60*2/5000*25/2"], [3, 98, "1/200*2/10000*26/3"], [4, 198, "1/500*3/20*28/5"]],
    "vigour": [[101, 10, "2/1000"], [102, 30, "2/3000*21/2"], [103, 60, "1/30*22/3"], [104, 100, "1/60*3/10*27/3"]]
  },
  "welcomeMails": [
    {"type": 0, "senderText": "欢迎来到喵星消消乐！点开始就能开一局，每局60秒，消得越快分越高。"},
    {"type": 1, "senderText": "新手礼包：送你一些钻石", "content": "20"},
    {"type": 2, "senderText": "新手礼包：送你一些薄荷", "content": "2000"},
    {"type": 3, "senderText": "新手礼包：送你一些爱心", "content": "3"},
    {"type": -1, "senderText": "0.1", "content": "1"},
    {"type": -2, "senderText": "x*1/10*2/1000*21/1", "content": "1"},
    {"type": -3, "senderText": "x*3/2*22/1*23/1", "content": "1"},
    {"type": 4, "senderText": "", "content": "0"},
    {"type": 5, "senderText": "", "content": "0"}
  ],
  "announcements": [
    {"kind": 0, "content": "欢迎来到喵星消消乐@怎么玩#点三个或更多连在一起的同色猫咪就能消除，连击越多分数越高。~小贴士#每天完成任务可以领取薄荷和活力，活力满30点能打开礼盒。"},
    {"kind": 1, "content": "q_notice_1.png"}
  ],
  "compensation": [],
  "rivals": [
    {"name": "橘猫阿黄", "img": "3", "city": "", "lng": 0.010, "lat": 0.008, "weekScore": 182000, "weekLevel": 9, "bestScore": 305000, "bestLevel": 12, "experience": 60000, "petId": 4, "sex": 1, "friend": true},
    {"name": "小黑", "img": "5", "city": "", "lng": -0.020, "lat": 0.015, "weekScore": 96000, "weekLevel": 6, "bestScore": 158000, "bestLevel": 8, "experience": 21000, "petId": 2, "sex": 0, "friend": true},
    {"name": "雪球", "img": "pic:q_rival_1.png", "city": "", "lng": 0.004, "lat": -0.006, "weekScore": 41000, "weekLevel": 4, "bestScore": 77000, "bestLevel": 5, "experience": 5200, "petId": 1, "sex": 0, "friend": true},
    {"name": "喵大师", "img": "8", "city": "北京", "lng": 116.40, "lat": 39.90, "weekScore": 520000, "weekLevel": 19, "bestScore": 1260000, "bestLevel": 26, "experience": 900000, "petId": 15, "sex": 1, "friend": false},
    {"name": "花卷", "img": "pic:q_rival_2.png", "city": "上海", "lng": 121.47, "lat": 31.23, "weekScore": 330000, "weekLevel": 15, "bestScore": 840000, "bestLevel": 21, "experience": 410000, "petId": 12, "sex": 0, "friend": false},
    {"name": "布丁", "img": "10", "city": "广州", "lng": 113.26, "lat": 23.13, "weekScore": 250000, "weekLevel": 12, "bestScore": 610000, "bestLevel": 18, "experience": 260000, "petId": 9, "sex": 0, "friend": false},
    {"name": "团子", "img": "11", "city": "成都", "lng": 104.07, "lat": 30.67, "weekScore": 140000, "weekLevel": 8, "bestScore": 420000, "bestLevel": 15, "experience": 150000, "petId": 6, "sex": 1, "friend": false},
    {"name": "奶茶", "img": "12", "city": "杭州", "lng": 120.16, "lat": 30.27, "weekScore": 70000, "weekLevel": 5, "bestScore": 230000, "bestLevel": 10, "experience": 70000, "petId": 3, "sex": 0, "friend": false}
  ],
  "bannedWords": ["fuck", "shit", "admin", "管理员", "客服", "官方", "傻逼", "操你", "法轮"],
  "shareRewardMint": 500,
  "mintPerCube": 10,
  "vitalityTarget": 30,
  "rewardMultiplier": 1,
  "maxScore": 50000000,
  "dayOffsetSeconds": 28800,
  "sandboxPayments": true
})JSON";
}

namespace {

// "1/20*2/2000" splits at '*' into "1/20" and "2/2000" and gives {1, 20} and {2, 2000}. An empty
// text gives an empty list, and a '*' at the very end adds nothing, but an empty item between two
// others has no '/' and throws. std::stoi throws as well when a half does not start with a number
// or does not fit an int.
std::vector<RewardItem> parseRewardList(const std::string& text) {
  // "kind/amount*kind/amount", the welfare reward list format.
  std::vector<RewardItem> items;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, '*')) {
    auto slash = item.find('/');
    if (slash == std::string::npos) throw std::runtime_error("reward item without '/': " + item);
    items.push_back({std::stoi(item.substr(0, slash)), std::stoi(item.substr(slash + 1))});
  }
  return items;
}

// Rewards may be written in either of two forms with the same result: the string "1/20*2/2000" or
// the array [[1, 20], [2, 2000]]. A pair with fewer than two numbers throws from at().
std::vector<RewardItem> rewardsFrom(const json& j) {
  if (j.is_string()) return parseRewardList(j.get<std::string>());
  std::vector<RewardItem> items;
  for (const auto& e : j) items.push_back({e.at(0).get<int>(), e.at(1).get<int>()});
  return items;
}

// Each entry is an array of three numbers taken by position, kept in the order of the file. A
// shorter entry throws from at(); numbers after the third are ignored.
std::vector<Good> goodsFrom(const json& j) {
  std::vector<Good> goods;
  for (const auto& e : j) goods.push_back({e.at(0).get<int>(), e.at(1).get<int>(), e.at(2).get<int>()});
  return goods;
}

template <size_t N>
std::array<int, N> intArray(const json& j, const char* what) {
  // The size is checked first because operator[] on a const JSON array does no bounds check. The
  // length must match exactly, so a dailySign of six entries is refused with "dailySign needs 7
  // numbers" instead of leaving a day at zero.
  if (!j.is_array() || j.size() != N)
    throw std::runtime_error(std::string(what) + " needs " + std::to_string(N) + " numbers");
  std::array<int, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = j[i].get<int>();
  return a;
}

// Copies the merged settings into e and throws at the first one that is absent, of the wrong kind
// or out of range. By then e may be half filled, which is why load() passes a local object and not
// the caller's. The lists are cleared before they are filled, so a second call on the same object
// would not double them.
void fill(const json& j, Economy& e) {
  const auto& np = j.at("newPlayer");
  e.startMint = np.at("mint");
  e.startDiamonds = np.at("diamonds");
  e.startHearts = np.at("hearts");
  // Props the configuration does not name stay at zero.
  e.startProps = {};
  for (auto it = np.at("props").begin(); it != np.at("props").end(); ++it) {
    // JSON object keys are strings, so the prop number is parsed from the key. The check below
    // keeps the index within 0..7: "21" lands in slot 0 and "28" in slot 7.
    int type = std::stoi(it.key());
    if (type < 21 || type > 28) throw std::runtime_error("newPlayer.props: prop " + it.key() + " is not 21..28");
    e.startProps[type - 21] = it.value().get<int>();
  }
  e.diamondGoods = goodsFrom(j.at("diamondGoods"));
  e.mintGoods = goodsFrom(j.at("mintGoods"));
  e.heartGoods = goodsFrom(j.at("heartGoods"));
  e.props.clear();
  for (const auto& p : j.at("props")) e.props.push_back({p.at(0).get<int>(), p.at(1).get<int>(), p.at(2).get<int>()});
  e.buffs.clear();
  for (const auto& b : j.at("buffs"))
    e.buffs.push_back({b.at("type"), b.at("value"), b.at("weekdays").get<std::vector<int>>()});
  e.bulletDiscount = j.at("discounts").at("bullet");
  e.propDiscount = j.at("discounts").at("prop");
  e.diamondPrices = j.at("diamondPrices").get<std::vector<int>>();
  // Extra entries are accepted here and for taskRewards below; only achievements must match its
  // count exactly.
  if (e.diamondPrices.size() < 8) throw std::runtime_error("diamondPrices needs entries 0..6 and the gift box");
  e.dailySign = intArray<7>(j.at("dailySign"), "dailySign");
  e.tasksPerDay = j.at("tasksPerDay");
  e.taskRewards.clear();
  for (const auto& t : j.at("taskRewards"))
    e.taskRewards.push_back({t.at(0).get<int>(), t.at(1).get<int>(), t.at(2).get<int>()});
  if (e.taskRewards.size() < 27) throw std::runtime_error("taskRewards needs an entry for every task type up to 27");
  e.achievements.clear();
  for (const auto& a : j.at("achievements")) e.achievements.push_back({a.at(0).get<int>(), a.at(1).get<int>()});
  if (e.achievements.size() != 8) throw std::runtime_error("achievements needs exactly 8 entries");
  e.pets.clear();
  for (const auto& p : j.at("pets")) {
    PetDef d;
    d.name = p.at("name");
    d.skill = p.at("skill");
    d.skillBase = p.at("skillBase");
    d.skillStep = p.at("skillStep");
    d.attackBase = p.at("attack");
    d.attackStep = p.at("attackStep");
    d.maxLevel = p.at("maxLevel");
    d.priceType = p.at("priceType");
    d.price = p.at("price");
    d.upgradeBase = p.at("upgrade");
    d.upgradeStep = p.at("upgradeStep");
    d.needPets = p.at("needPets");
    if (d.maxLevel < 1) throw std::runtime_error("pet " + d.name + ": maxLevel must be at least 1");
    e.pets.push_back(d);
  }
  e.sitePrices = intArray<4>(j.at("sitePrices"), "sitePrices");
  e.initialSites = j.at("initialSites");
  if (e.initialSites < 1 || e.initialSites > 4) throw std::runtime_error("initialSites must be 1..4");
  const auto& w = j.at("wheel");
  e.wheelContent = intArray<6>(w.at("content"), "wheel.content");
  e.wheelProps = intArray<3>(w.at("props"), "wheel.props");
  e.wheelWeights = intArray<6>(w.at("weights"), "wheel.weights");
  e.wheelChance = w.at("chance");
  const auto& b = j.at("bullet");
  e.bulletMaxGrade = b.at("maxGrade");
  e.bulletPrices = b.at("prices").get<std::vector<int>>();
  // Climbing from grade 1 to maxGrade takes one price per step, so maxGrade 10 needs at least 9
  // prices. The size is cast to int to keep the comparison signed: with a maxGrade of 0 the right
  // side is -1, which would turn into a huge number next to a size_t.
  if (static_cast<int>(e.bulletPrices.size()) < e.bulletMaxGrade - 1)
    throw std::runtime_error("bullet.prices needs maxGrade - 1 entries");
  // Both ladders share one layout: two numbers, then a reward list in either form rewardsFrom()
  // takes.
  auto ladder = [](const json& l) {
    std::vector<WelfareDef> out;
    for (const auto& r : l) out.push_back({r.at(0).get<int>(), r.at(1).get<int>(), rewardsFrom(r.at(2))});
    return out;
  };
  e.rechargeWelfare = ladder(j.at("welfare").at("recharge"));
  e.vigourWelfare = ladder(j.at("welfare").at("vigour"));
  e.welcomeMails.clear();
  // Only the type is required. The content is text even when it stands for an amount, so it has to
  // be quoted in the file: "20" loads, while a bare 20 throws.
  for (const auto& m : j.at("welcomeMails"))
    e.welcomeMails.push_back({m.at("type"), m.value("senderText", ""), m.value("content", "0")});
  e.announcements.clear();
  for (const auto& a : j.at("announcements")) e.announcements.push_back({a.at("kind"), a.at("content")});
  e.compensation.clear();
  for (const auto& c : j.at("compensation")) e.compensation.push_back({c.at("id"), rewardsFrom(c.at("rewards"))});
  e.rivals.clear();
  // A rival needs only a name; the other fields fall back to the values given here. The fallback
  // is not the built-in rival at the same position, because a file's list replaces the built-in
  // one whole.
  for (const auto& r : j.at("rivals")) {
    RivalDef d;
    d.name = r.at("name");
    d.img = r.value("img", "1");
    d.city = r.value("city", "");
    d.lng = r.value("lng", 0.0);
    d.lat = r.value("lat", 0.0);
    d.weekScore = r.value("weekScore", 0);
    d.weekLevel = r.value("weekLevel", 1);
    d.bestScore = r.value("bestScore", 0);
    d.bestLevel = r.value("bestLevel", 1);
    d.experience = r.value("experience", 0);
    d.petId = r.value("petId", 0);
    d.sex = r.value("sex", 0);
    d.friendOfAll = r.value("friend", false);
    e.rivals.push_back(d);
  }
  // From here on each key is again required, but the defaults supply those that a file leaves out.
  e.bannedWords = j.at("bannedWords").get<std::vector<std::string>>();
  e.shareRewardMint = j.at("shareRewardMint");
  e.mintPerCube = j.at("mintPerCube");
  e.vitalityTarget = j.at("vitalityTarget");
  e.rewardMultiplier = j.at("rewardMultiplier");
  e.maxScore = j.at("maxScore");
  e.dayOffsetSeconds = j.at("dayOffsetSeconds");
  e.sandboxPayments = j.at("sandboxPayments");
}

}  // namespace

// An empty text adds no layer, so this loads the defaults and the file alone.
bool Economy::load(const std::string& path, Economy& out, std::string* error) { return load(path, "", out, error); }

// An empty path or an empty text is skipped; with both empty the result is the plain defaults. On
// failure out keeps its former value, and error is written only if it is not null. On success
// error is left as it was, so callers must go by the returned bool and not by the message.
bool Economy::load(const std::string& path, const std::string& text, Economy& out, std::string* error) {
  try {
    json j = json::parse(defaultsJson());
    std::vector<json> layers;
    if (!path.empty()) {
      std::ifstream in(path);
      if (!in) {
        if (error) *error = "cannot read economy file " + path;
        return false;
      }
      layers.push_back(json::parse(in));
    }
    // The text comes after the file, so where both name a key the text wins.
    if (!text.empty()) layers.push_back(json::parse(text));
    for (json& file : layers) {
      if (!file.is_object()) throw std::runtime_error("the economy file must hold a JSON object");
      // A file names only what it changes; "bannedWordsFile" reads the client's word list.
      if (file.contains("bannedWordsFile")) {
        // A relative name is looked up from the process's working directory, not from the folder
        // of the economy file. The list is read in binary, so a line ending in "\r\n" keeps its
        // '\r' on every platform until the loop removes it; otherwise the '\r' would become part
        // of the banned word. Blank lines are left out.
        std::ifstream words(file["bannedWordsFile"].get<std::string>(), std::ios::binary);
        if (!words) throw std::runtime_error("cannot read bannedWordsFile");
        std::vector<std::string> list;
        std::string line;
        while (std::getline(words, line)) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (!line.empty()) list.push_back(line);
        }
        // The list is stored as this layer's "bannedWords", so it takes the place of one written
        // out in the same layer, and a later layer can still replace it.
        file.erase("bannedWordsFile");
        file["bannedWords"] = list;
      }
      // The merge goes one level deep: a key replaces the whole value below it. A file with
      // {"newPlayer": {"mint": 5000}} loses the default diamonds, hearts and props, and fill()
      // then throws at "diamonds"; such a file has to repeat the full object. Keys that fill()
      // does not read have no effect.
      for (auto it = file.begin(); it != file.end(); ++it) j[it.key()] = it.value();
    }
    // Filling a fresh object and moving it out last is what keeps out untouched when fill()
    // throws.
    Economy e;
    fill(j, e);
    out = std::move(e);
    return true;
  } catch (const std::exception& ex) {
    if (error) *error = std::string("economy configuration: ") + ex.what();
    return false;
  }
}

namespace {
// The cast cuts toward zero, so adding a half rounds 2.4 to 2 and 2.5 to 3. This holds for values
// from zero up; -1.7 would give -1.
int roundHalfUp(double v) { return static_cast<int>(v + 0.5); }
}  // namespace

// Experience needed to get from this grade to the next, not the total since the start. Grade 1 has
// g = 2: (4.287 - 3.249) * 500 + 481 is about 1000.04, so 1000; grade 2 needs 2267. A grade of
// zero or less needs nothing.
int needExperience(int grade) {
  if (grade <= 0) return 0;
  const double g = grade + 1;
  return roundHalfUp((std::pow(g, 2.1) - std::pow(g, 1.7)) * 500 + 481);
}

// Takes the total experience and pays for one grade after another until the rest is too small. 999
// stays at grade 1, 1000 reaches grade 2, and grade 3 starts at 1000 + 2267 = 3267. Zero or
// negative experience gives grade 1. The limit of 1000 ends the loop for huge totals and keeps
// needExperience() within an int: the last step, from grade 999, costs about 935 million.
int gradeForExperience(long long experience) {
  int level = 1;
  while (level < 1000 && experience >= needExperience(level)) {
    experience -= needExperience(level);
    ++level;
  }
  return level;
}

// Grade 2 gives 1 + 2 = 3 and grade 11 gives 12.59 + 2, rounded to 15. The grade must be at least
// 1: below that std::pow gets a negative base with a fractional exponent and returns NaN, which
// has no int value.
int levelUpDiamonds(int grade) { return roundHalfUp(std::pow(grade - 1, 1.1) + 2); }

// Grade 1 and anything below it give 1, since the formula would yield 0 there; from then on it
// grows by 2 a grade: 2 at grade 2, 4 at grade 3, 18 at grade 10.
int bulletAttack(int grade) { return grade <= 1 ? 1 : 2 * (grade - 1); }

}  // namespace quillet::server
