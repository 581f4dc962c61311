#pragma once
// The pet catalogue: every pet the server offers, the ones the player owns, the ones standing
// on the deploy sites, and the sites themselves. The server sends all of it as one text and
// decides every change; the client only reads it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pets_shops/PETDATA.h"

class PetShop;
class PetTK_PInfo;

class PetManager {
 public:
  static PetManager* shareManager();
  static void destroy();
  virtual ~PetManager() = default;

  // Replaces the whole catalogue from a pet data text. Format 1 is the login and deploy reply's,
  // format 2 the buy/upgrade/site reply's (two balances in front). Other formats change nothing.
  void freshPetData(const std::string& text, int format);

  std::vector<PETDATA> getAllPetInfo() const { return allPets; }
  std::vector<PETDATA> getHasPetInfo() const { return ownedPets; }
  void setAllPetInfo(const std::vector<PETDATA>& list) { allPets = list; }
  void setPetInfo(const std::vector<PETDATA>& list) { deployedPets = list; }
  // The deployed pets by site, site 1 first: the pets of a round, in the order they enter.
  std::vector<PETDATA> getPetInfo() const;
  // The owned pets with a site, in the order of the pet data text (no site order).
  std::vector<PETDATA> getDeployedPets() const { return deployedPets; }
  // Owned pets standing on no site.
  std::vector<PETDATA> getHasNoPetInfo() const;

  int getPointNum() const { return pointNum_; }
  void setPointNum(int n) { pointNum_ = n; }
  int getHasPetNum() const { return hasPetNum_; }
  void setHasPetNum(int n) { hasPetNum_ = n; }
  int getPetCount() const { return petCount; }
  // Diamond price of opening site i + 1 (i = 0..3); 0 for any other i.
  int getPointPrice(int i) const;

  // The skill as the player reads it (UTF-8).
  static std::string getSkillDescription(const PETDATA& pet);
  // A skill value as the rules use it: truncated toward zero, and kept inside int.
  static int skillNum(float value);

  // What the reply to the pet request in flight must refresh. Filled just before the request
  // is sent; a second request overwrites it. A screen that has closed meanwhile is simply gone.
  std::weak_ptr<PetShop> petShopLayer;
  std::weak_ptr<PetTK_PInfo> petInfoDialog;
  int pendingNum = 0;

 private:
  PetManager() = default;

  std::vector<PETDATA> deployedPets;
  std::vector<PETDATA> ownedPets;
  std::vector<PETDATA> allPets;
  int pointNum_ = 0;
  int petCount = 0;
  int hasPetNum_ = 0;
  std::array<int, 4> pointPrices{};
};
