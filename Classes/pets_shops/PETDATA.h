#pragma once
// One pet of the catalogue, as the server describes it. A plain value: copies are independent.
#include <string>

#include "pets_shops/PETSKILLTYPE.h"

struct PETDATA {
  int petId = 0;
  std::string name;  // shown as received
  int maxLevel = 0;
  bool isOwned = false;
  int site = 0;  // 1..4, 0 = not deployed
  int attack = 0;
  int level = 0;
  int priceType = 0;  // 2 = mint, anything else = diamonds
  // Not owned: the purchase price in `priceType`'s currency. Owned: the next upgrade, in mint.
  int price = 0;
  PETSKILLTYPE skillType = PETSKILL_NONE;
  float skillValue = 0;  // 0 = no effective skill
  int needPetNum = 0;    // pets the player must own before buying this one
};
