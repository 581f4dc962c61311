// Rules that several requests share: the day's tasks, achievements, prices, payouts and prizes.
#include "Game.h"
#include "Request.h"

#include <mutex>
#include <numeric>

namespace quillet::server {

std::vector<int> Game::dailyTasks(int64_t uid, int64_t day) const {
  // The day's tasks differ from player to player and day to day but stay fixed within a day.
  // A shuffle of our own, so the same player and day give the same tasks whatever the
  // standard library, and cheap enough for every reply.
  std::vector<int> types(18);
  std::iota(types.begin(), types.end(), 10);
  uint64_t state = static_cast<uint64_t>(uid) * 1000003ULL + static_cast<uint64_t>(day);
  auto next = [&state] {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  for (size_t i = types.size() - 1; i > 0; --i) std::swap(types[i], types[next() % (i + 1)]);
  types.resize(std::clamp(eco_.tasksPerDay, 0, 18));
  std::sort(types.begin(), types.end());
  return types;
}

bool Game::taskDone(const PlayerRecord& p, int type, int target) const {
  switch (type) {
    case 10: return p.dayBestScore >= target;
    case 11: return p.dayMaxFrenzy >= target;
    case 12: return p.dayMaxProps >= target;
    case 13: return p.dayMaxSpecial >= target;
    // The round does not report its cleared cubes; every cleared cube scores at least 120,
    // so a round that cleared the target scored at least 120 times it.
    case 14: return p.dayBestScore >= int64_t(target) * 120;
    case 15: return p.dayMaxCombo >= target;
    case 16:
    case 17: return p.heartsSpentTotal >= target;
    case 18:
    case 19: return p.specialTotal >= target;
    case 20:
    case 21: return p.frenzyTotal >= target;
    case 22:
    case 23: return p.petAttacksTotal >= target;
    case 24:
    case 25: return p.roundsPeriod >= target;
    case 26:
    case 27: return p.propsUsedTotal >= target;
    default: return false;
  }
}

bool Game::achievementReached(const PlayerRecord& p, int index) const {
  int64_t used = 0;
  for (int64_t u : p.used) used += u;
  switch (index) {
    case 0: return p.loginDays > 6;
    case 1: return p.loginDays > 27;
    case 2: return p.totalScore > 30000000;
    case 3: return p.totalScore > 300000000;
    case 4: return p.totalRounds > 100;
    case 5: return p.totalRounds > 1000;
    case 6: return used >= 50;  // the achievement screen lets the claim through at 50
    case 7: return gradeForExperience(p.experience) > 19;
    default: return false;
  }
}

bool Game::buffActive(const BuffDef& b, int weekday) const {
  return std::find(b.weekdays.begin(), b.weekdays.end(), weekday) != b.weekdays.end();
}

int Game::bestPet(const std::vector<PetRecord>& pets) {
  int best = 0, bestLevel = 0;
  for (const auto& pet : pets)
    if (pet.level > bestLevel || (pet.level == bestLevel && pet.petId > best)) {
      best = pet.petId;
      bestLevel = pet.level;
    }
  return best;
}

int Game::propPrice(int type, int weekday) const {
  const PropDef* def = nullptr;
  for (const auto& p : eco_.props)
    if (p.type == type) def = &p;
  if (!def) return -1;
  float f = 1.0f;
  for (const auto& b : eco_.buffs)
    if (b.type == 3 && buffActive(b, weekday)) f = static_cast<float>(b.value);
  // Single precision and truncation, exactly as the ready board computes the price it shows.
  const float price = (static_cast<float>(def->price) * f) * static_cast<float>(eco_.propDiscount);
  return static_cast<int>(price);
}

void Game::pay(Session& s, const std::vector<RewardItem>& items) {
  for (const auto& it : items) {
    if (it.amount < 0) refuse("奖励数据错误");
    if (it.kind == 1)
      s.p.diamonds += it.amount;
    else if (it.kind == 2)
      s.p.mint += it.amount;
    else if (it.kind == 3)
      s.p.hearts += it.amount;
    else if (it.kind >= 21 && it.kind <= 28)
      s.p.props[it.kind - 21] += it.amount;
  }
}

int Game::rollPrize() {
  std::lock_guard<std::mutex> lock(rngMutex_);
  return wheelPrizes_(rng_) + 1;
}

}  // namespace quillet::server
