// A round: hearts, the start and the end, the wheel after it and the score multiplier.
#include "Game.h"
#include "Replies.h"
#include "Request.h"

#include <array>
#include <climits>
#include <mutex>
#include <random>

namespace quillet::server {

// No rule of its own: the session is loaded, saved and reported.
Game::Answer Game::thewReplay(Ctx& c) {
  Session& s = c.session();
  s.save();
  return later(
      c, [this](Session& s) { return envelope(16, 1, "replayTime=" + num(s.replayTime()) + "&" + commonBlock(s)); });
}

// Takes the price of a round and opens it. What is set here is what endGame() relies on: roundOpen
// lets a result in, totalRounds goes into the score check, and roundProps feeds the day's best.
Game::Answer Game::startGame(Ctx& c) {
  Session& s = c.session();
  const std::string& text = c.text("prop");
  std::vector<int> props;
  bool bullet = false, doubled = false;
  if (!text.empty()) {
    for (const auto& item : split(text, '/')) {
      int64_t v = 0;
      if (!parseInt(item, v)) refuse("道具参数格式错误");
      // A repeated item fails its own test and falls through to the refusal, so "21/21" and
      // "111/111" are both refused.
      if (v == 111 && !bullet)
        bullet = true;
      else if (v == 112 && !doubled)
        doubled = true;
      else if (v >= 21 && v <= 28 && std::find(props.begin(), props.end(), v) == props.end())
        props.push_back(static_cast<int>(v));
      else
        refuse("道具参数错误");
    }
  }
  if (bullet && doubled) refuse("一局只能选择一个推送加成");
  if (s.p.hearts < 1) refuse("爱心不足");
  const int grade = gradeForExperience(s.p.experience);
  // Owned props are used first, the rest bought with mint at today's price.
  for (int type : props) {
    for (const auto& def : eco_.props)
      if (def.type == type && grade < def.unlock) refuse("道具还未解锁");
    const int i = type - 21;
    if (s.p.props[i] > 0) {
      s.p.props[i] -= 1;
    } else {
      const int price = propPrice(type, c.weekday);
      // -1 means that no such prop is priced; it must not reach spend() as an amount.
      if (price < 0) refuse("道具不存在");
      s.spend(s.p.mint, price, "薄荷不足");
    }
    // Counted whether owned or bought; achievementReached() adds these counters up.
    s.p.used[i] += 1;
  }
  if (bullet) s.spend(s.p.diamonds, eco_.diamondPrices[1], "钻石不足");
  if (doubled) s.spend(s.p.diamonds, eco_.diamondPrices[0], "钻石不足");
  s.p.hearts -= 1;
  s.p.heartsSpentTotal += 1;
  s.p.weekVigour += 1;
  // The number of this round, counted from its start. endGame() hashes the same number, so nothing
  // may change it while the round is open.
  s.p.totalRounds += 1;
  s.p.roundsPeriod += 1;
  s.p.propsUsedTotal += static_cast<int64_t>(props.size());
  s.p.roundOpen = 1;
  s.p.roundProps = static_cast<int64_t>(props.size());
  // What the last round left unused ends here: its multiplier offer, its wheel turns and the
  // stored reply for a repeated result.
  s.p.multiplierOpen = 0;
  s.p.closedResult.clear();
  s.p.closedReply.clear();
  s.p.wheelAvailable = s.p.wheelFree = s.p.wheelPaid = s.p.wheelSpins = 0;
  s.save();
  return later(
      c, [this](Session& s) { return envelope(15, 1, "replayTime=" + num(s.replayTime()) + "&" + commonBlock(s)); });
}

// Everything is parsed, bounded and checked against the score key before the round is closed. The
// rewards then build up three strings, levelUp, newLevel and trun, which are stored with the
// result so that a repeat gets the same answer.
Game::Answer Game::endGame(Ctx& c) {
  Session& s = c.session();
  // count whole numbers from 0 to INT32_MAX, parted by slashes, read in place.
  auto fields = [&](const char* name, size_t count) {
    std::array<int64_t, 5> v{};
    std::string_view rest = c.text(name);
    for (size_t i = 0;; ++i) {
      const size_t cut = rest.find('/');
      // The count is tested first, since v has room for five values only. With a count of 4,
      // "1/2/3/4/5" is refused here at the fifth field and "1/2/3" below, where the text ends
      // early.
      if (i == count || !parseInt(rest.substr(0, cut), v[i]) || v[i] < 0 || v[i] > INT32_MAX)
        refuse(std::string("参数 ") + name + " 格式错误");
      if (cut == std::string_view::npos) {
        if (i + 1 != count) refuse(std::string("参数 ") + name + " 格式错误");
        return v;
      }
      rest.remove_prefix(cut + 1);
    }
  };
  const auto score = fields("scoreInfo", 5);
  const auto game = fields("gameMessage", 5);
  const auto task = fields("taskMessage", 4);
  const int64_t final = score[0];
  if (final > eco_.maxScore) refuse("成绩超出范围");
  const int64_t mintCubes = game[0], stage = game[1], combo = game[2];
  if (stage < 1 || stage > kMaxStage || mintCubes > 1000 || combo > 100000 || game[3] > 1)
    refuse("参数 gameMessage 超出范围");
  const int64_t petAttacks = task[1], specials = task[2], frenzies = task[3];
  if (petAttacks > 100000 || specials > 100000 || frenzies > 10000) refuse("参数 taskMessage 超出范围");
  const std::string result = c.text("scoreInfo") + "|" + c.text("gameMessage") + "|" + c.text("taskMessage");
  if (!s.p.roundOpen) {
    // The same result again means the first reply never arrived: it is answered, not recorded.
    if (s.p.closedResult.empty() || s.p.closedResult != result) refuse("没有进行中的游戏");
    // The balances are those of now, but the round's own part is the stored one, so nothing is
    // paid or rolled again.
    return later(c, [this](Session& s) { return envelope(14, 1, commonBlock(s) + s.p.closedReply); });
  }
  std::array<uint32_t, 4> checks{};
  // score[0] is the score itself and score[1] to score[4] are its checks. A failed hash is thrown
  // as an ordinary error, not a refusal, so Game::run() tries the request again.
  if (!scoreKey_.checks(static_cast<int>(s.p.uid), static_cast<int>(s.p.totalRounds), static_cast<int>(final), checks))
    throw std::runtime_error("the round check hash failed");
  for (int i = 0; i < 4; ++i)
    if (int64_t{checks[i]} != score[i + 1]) refuse("成绩校验失败");

  // The client takes the last hit's diamonds at once for the player to see; the account pays here.
  if (game[3] == 1) s.spend(s.p.diamonds, eco_.diamondPrices[3], "钻石不足");
  s.p.roundOpen = 0;
  s.p.lastScore = final;
  s.p.multiplierOpen = 1;

  // The pets on the sites, in site order, decide the skill bonuses.
  std::vector<PetRecord> onSites;
  for (const auto& pet : s.ownedPets())
    if (pet.site >= 1 && pet.site <= 4) onSites.push_back(pet);
  std::sort(onSites.begin(), onSites.end(), [](const PetRecord& a, const PetRecord& b) { return a.site < b.site; });
  // The first pet in site order with the skill decides alone; bonuses do not add up. A base of 10
  // and a step of 2 give 14 at level 3, and no such pet gives 0.
  auto skill = [&](int kind) {
    for (const auto& pet : onSites) {
      const PetDef& d = eco_.pets[pet.petId - 1];
      if (d.skill == kind) return static_cast<int64_t>(d.skillBase + d.skillStep * (pet.level - 1));
    }
    return int64_t{0};
  };
  int64_t experience = final / 1000;
  // The fraction is dropped twice: a score of 255999 gives 255, and a bonus of 10 makes 280.5,
  // stored as 280.
  if (int64_t bonus = skill(4)) experience = static_cast<int64_t>(experience * (1 + bonus / 100.0));
  const int oldGrade = gradeForExperience(s.p.experience);
  s.p.experience += experience;
  const int newGrade = gradeForExperience(s.p.experience);
  std::string levelUp = "0%0%0";
  if (newGrade > oldGrade) {
    int64_t diamonds = 0;
    // Every grade passed pays, not only the last: from 3 to 5 both 4 and 5 are added.
    for (int g = oldGrade + 1; g <= newGrade; ++g) diamonds += levelUpDiamonds(g);
    s.p.diamonds += diamonds;
    // A refill only, so hearts already above the limit are kept.
    if (s.p.hearts < kHeartsByTime) {
      s.p.hearts = kHeartsByTime;
      s.p.heartSince = c.now;
    }
    levelUp = "1%" + num(diamonds) + "%" + num(newGrade);
  }
  s.p.mint += mintCubes * eco_.mintPerCube + skill(7) * (stage - 1);

  // Monsters beaten for the first time pay diamonds: every stage below the one reached.
  const int64_t firstNew = std::max<int64_t>(s.p.bestLevel, 1);
  std::string stages;
  int64_t count = 0, stageDiamonds = 0;
  for (int64_t st = firstNew; st < stage && st <= 30; ++st) {
    stages += (count ? "*" : "") + num(st);
    ++count;
    stageDiamonds += st % 5 == 0 ? eco_.diamondPrices[5] : eco_.diamondPrices[6];
  }
  s.p.diamonds += stageDiamonds;
  const std::string newLevel = num(count) + "%" + stages + "%" + num(stageDiamonds);

  s.p.totalScore += final;
  s.p.bestScore = std::max(s.p.bestScore, final);
  s.p.bestLevel = std::max(s.p.bestLevel, std::min<int64_t>(stage, 30));
  if (final > s.p.weekBestScore) {
    s.p.weekBestScore = final;
    // The stage of the week's best-scoring round, which need not be the furthest stage of the
    // week.
    s.p.weekBestLevel = std::min<int64_t>(stage, 30);
  }
  s.p.bestCombo = std::max(s.p.bestCombo, combo);
  s.p.dayBestScore = std::max(s.p.dayBestScore, final);
  s.p.dayMaxFrenzy = std::max(s.p.dayMaxFrenzy, frenzies);
  s.p.dayMaxProps = std::max(s.p.dayMaxProps, s.p.roundProps);
  s.p.dayMaxSpecial = std::max(s.p.dayMaxSpecial, specials);
  s.p.dayMaxCombo = std::max(s.p.dayMaxCombo, combo);
  s.p.frenzyTotal += frenzies;
  s.p.petAttacksTotal += petAttacks;
  s.p.specialTotal += specials;

  // The distribution requires a chance from 0 to 1, hence the clamp.
  std::bernoulli_distribution turn(std::clamp(eco_.wheelChance, 0.0, 1.0));
  bool wheel;
  {
    // The lock must be released before rollPrize() is called, as that takes the same mutex and
    // would deadlock.
    std::lock_guard<std::mutex> lock(rngMutex_);
    wheel = turn(rng_);
  }
  std::string trun = "0%0%0";
  if (wheel) {
    s.p.wheelAvailable = 1;
    // Both prizes are fixed and sent now; turnTable() only accepts the prize stored here.
    s.p.wheelFree = rollPrize();
    s.p.wheelPaid = rollPrize();
    s.p.wheelSpins = 0;
    trun = "1%" + num(s.p.wheelFree) + "%" + num(s.p.wheelPaid);
  }
  s.p.closedResult = result;
  s.p.closedReply = "&trunType=" + trun + "&levelUp=" + levelUp + "&newLevel=" + newLevel;
  s.save();
  return later(c, [this](Session& s) { return envelope(14, 1, commonBlock(s) + s.p.closedReply); });
}

// wheelSpins gives the order: 0 allows the free turn, 1 the paid one, and at 2 the wheel is
// finished.
Game::Answer Game::turnTable(Ctx& c) {
  Session& s = c.session();
  const int64_t type = c.integer("type", 0, 1);
  const int64_t reward = c.integer("reward", 1, 6);
  if (!s.p.wheelAvailable) refuse("现在没有转盘机会");
  if (type == 0) {
    if (s.p.wheelSpins != 0) refuse("免费转盘已经转过了");
    if (reward != s.p.wheelFree) refuse("转盘结果不符");
  } else {
    if (s.p.wheelSpins != 1) refuse(s.p.wheelSpins == 0 ? "请先转免费转盘" : "这局的转盘已经转完了");
    if (reward != s.p.wheelPaid) refuse("转盘结果不符");
    s.spend(s.p.diamonds, eco_.diamondPrices[4], "钻石不足");
  }
  s.p.wheelSpins += 1;
  const int amount = eco_.wheelContent[reward - 1];
  switch (reward) {
    case 1:
    case 5: s.p.mint += amount; break;
    case 3: s.p.diamonds += amount; break;
    // Prizes 2, 4 and 6 take wheelProps[0], [1] and [2], each a prop type from which 21 is taken
    // to get its slot.
    default: s.p.props[eco_.wheelProps[reward / 2 - 1] - 21] += amount; break;
  }
  s.save();
  return later(c, [this](Session& s) { return envelope(17, 1, commonBlock(s)); });
}

Game::Answer Game::scoreMultiplier(Ctx& c) {
  Session& s = c.session();
  const int64_t score = c.integer("score", 0, INT32_MAX);
  if (!s.p.multiplierOpen) refuse("这局已经不能提升分数了");
  // The raised score must be exact, with the tenth rounded down: 12345 becomes 12345 + 1234 =
  // 13579.
  if (score != s.p.lastScore + s.p.lastScore / 10) refuse("分数不符");
  s.spend(s.p.diamonds, eco_.diamondPrices[2], "钻石不足");
  // endGame() has already added lastScore to the total, so only the difference is added.
  const int64_t gain = score - s.p.lastScore;
  // One raise a round: left open, the raised score could be raised again.
  s.p.multiplierOpen = 0;
  s.p.lastScore = score;
  s.p.totalScore += gain;
  s.p.bestScore = std::max(s.p.bestScore, score);
  if (score > s.p.weekBestScore) s.p.weekBestScore = score;
  s.p.dayBestScore = std::max(s.p.dayBestScore, score);
  s.save();
  return later(c, [this](Session& s) { return envelope(20, 1, commonBlock(s)); });
}

}  // namespace quillet::server
