#pragma once
// The pets' innate skills. What each does inside a round belongs to the round; the catalogue
// only carries the kind and its value.
// Backed by int: the server may send a kind this client does not know.
enum PETSKILLTYPE : int {
  PETSKILL_NONE = 0,
  PETSKILL_PINK_SCORE = 1,
  PETSKILL_START_SPECIAL = 2,
  PETSKILL_SCORE_SHARE = 3,
  PETSKILL_EXP_BONUS = 4,
  PETSKILL_BOSS_MINT = 5,
  PETSKILL_ORANGE_YELLOW_SCORE = 6,
  PETSKILL_MONSTER_MINT = 7,
  PETSKILL_SCORE_BONUS = 8,
  PETSKILL_ATTACK_MINT = 9,
  PETSKILL_FRENZY_TIME = 10,
  PETSKILL_EXTRA_DAMAGE = 11,
  PETSKILL_TIME_BONUS = 12,
  PETSKILL_BOSS_BLOCK = 13,
  PETSKILL_PET_ATTACK_BONUS = 14,
  PETSKILL_BULLET_DAMAGE = 15,
};
