#pragma once
// The pet shop's suites: catalogues written as the server writes them, and ways into the shop,
// its grid and its dialogs the way a finger reaches them.
#include <string>
#include <vector>

#include "Base/SceneTypes.h"
#include "eng/Node.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetShop.h"
#include "pets_shops/PetView.h"

namespace pettest {

struct Pet {
  int id = 0, owned = 0, site = 0, attack = 300, level = 1, priceType = 2, price = 3000, skill = 1;
  std::string value = "20", name = "pet", maxLevel = "10", need = "0";
};

// One record in wire order: id, owned, site, attack, level, price type, price, skill, skill
// value, name, max level, pets needed.
inline std::string record(const Pet& p) {
  return std::to_string(p.id) + "$" + std::to_string(p.owned) + "$" + std::to_string(p.site) + "$" +
         std::to_string(p.attack) + "$" + std::to_string(p.level) + "$" + std::to_string(p.priceType) + "$" +
         std::to_string(p.price) + "$" + std::to_string(p.skill) + "$" + p.value + "$" + p.name + "$" + p.maxLevel +
         "$" + p.need;
}

// A login-format catalogue: count, records, open sites, an unread field, the site prices.
inline std::string format1(const std::vector<Pet>& pets, int openSites, const std::string& prices = "0$30$80$160") {
  std::string t = std::to_string(pets.size());
  for (const Pet& p : pets) t += "%" + record(p);
  return t + "%" + std::to_string(openSites) + "%0%" + prices;
}

// n pets with ids 1..n, none owned, named by id.
inline std::vector<Pet> plainPets(int n) {
  std::vector<Pet> out;
  for (int i = 1; i <= n; ++i) {
    Pet p;
    p.id = i;
    p.name = "p" + std::to_string(i);
    out.push_back(p);
  }
  return out;
}

inline void catalogue(const std::vector<Pet>& pets, int openSites) {
  PetManager::shareManager()->freshPetData(format1(pets, openSites), 1);
}

inline PetShop* shopIn(eng::Node* scene) {
  return scene ? dynamic_cast<PetShop*>(scene->getChildByTag(TAG_PETSHOP)) : nullptr;
}

template <class T>
T* childOf(eng::Node* parent) {
  if (!parent) return nullptr;
  for (const auto& c : parent->getChildren())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

// Where a finger touches the upper (or lower) pet of a grid's cell on screen.
inline eng::Vec2 petPoint(PetView* grid, int cellIndex, bool upper) {
  eng::TableView* table = grid->getTable();
  table->scrollToIndex(cellIndex);
  const eng::Rect r = table->cellRect(cellIndex);
  eng::Node* container = table->getContainer();
  const eng::Vec2 local(r.midX(), r.minY() + (upper ? 0.75f : 0.25f) * r.size.height);
  return container->convertToWorldSpace(local);
}

}  // namespace pettest
