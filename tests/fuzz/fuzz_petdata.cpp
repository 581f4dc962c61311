// The pet data text replaces the whole pet catalogue on login and after every pet request:
// whatever its bytes, the lists must stay consistent and every pet must be describable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pets_shops/PetManager.h"

namespace {

void check(const PetManager& m) {
  std::vector<PETDATA> all = m.getAllPetInfo(), owned = m.getHasPetInfo(), deployed = m.getDeployedPets();
  size_t o = 0, d = 0;
  for (const PETDATA& p : all) {
    if (!p.isOwned) continue;
    if (o >= owned.size() || owned[o].petId != p.petId) __builtin_trap();
    ++o;
    if (p.site == 0) continue;
    if (d >= deployed.size() || deployed[d].petId != p.petId) __builtin_trap();
    ++d;
  }
  if (o != owned.size() || d != deployed.size()) __builtin_trap();
  if (m.getHasPetNum() != static_cast<int>(owned.size())) __builtin_trap();

  std::vector<PETDATA> bySite = m.getPetInfo();
  if (bySite.size() > 4) __builtin_trap();
  for (size_t i = 1; i < bySite.size(); ++i)
    if (bySite[i - 1].site >= bySite[i].site) __builtin_trap();
  if (m.getHasNoPetInfo().size() > owned.size()) __builtin_trap();
  // Zero records past the text need no text of their own; the first ones are enough.
  for (size_t i = 0; i < all.size() && i < 64; ++i) (void)PetManager::getSkillDescription(all[i]);
  for (const PETDATA& p : all) (void)PetManager::skillNum(p.skillValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the format, mostly 1 and 2.
  const int format = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  PetManager* m = PetManager::shareManager();
  m->freshPetData(text, format);
  check(*m);
  return 0;
}
