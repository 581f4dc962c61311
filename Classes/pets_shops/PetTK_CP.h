#pragma once
// The site chooser of one pet: the four sites with the pets on them; a site button sends the pet
// there, in place of the pet standing on it.
#include <memory>

#include "eng/Layer.h"
#include "eng/Menu.h"

class STBButton;

class PetTK_CP : public eng::Layer {
 public:
  static constexpr int kTagMenu = 808;
  static constexpr int kTagClose = 100;
  static constexpr int kFirstPetPicture = 10000;  // site k: 10000 + k - 1
  static constexpr int kFirstAttack = 4000;       // site k: 4000 + k - 1
  // The site buttons' tags, site 1 first.
  static int siteButtonTag(int site);
  static int siteOfButton(int tag);

  static std::shared_ptr<PetTK_CP> create() { return eng::create<PetTK_CP>(); }
  bool init() override;
  // The pet at catalogue position `position` (from 1).
  void setPetNum(int position);
  int getPetNum() const { return position_; }
  void initPetInfo();
  // Site `site` chosen; false when the choice sent nothing.
  bool chooseSite(int site);
  void closeChooser();

  eng::Menu* getMenu() const { return getChildByTag<eng::Menu>(kTagMenu); }
  STBButton* getSiteButton(int site) const;
  eng::Node* getSites() const { return getChildByTag(kTagSites); }

  bool onTouchBegan(eng::Touch*) override { return true; }

 private:
  static constexpr int kTagSites = 44444;
  int position_ = 0;
  bool done_ = false;
};
