/*
 * Lets the player pick a deploy site for one pet of the catalogue. init builds the empty frame and
 * close button, and setPetNum must follow to give the pet and fill in the sites. A site button
 * leads to chooseSite, which hands the pet to petparts::sendDeploy and closes the dialog if the
 * request went out. done_ makes the first successful choice or close the last one.
 */
#include "pets_shops/PetTK_CP.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "eng/Label.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetScreenParts.h"
#include "pets_shops/PetShop.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSites = 4;
// The close button in the same menu already has tag 100, so the sites cannot use the shop's 100 k
// numbering; site 1 has 500.
constexpr int kSiteTags[kSites] = {500, 200, 300, 400};

}  // namespace

// A site outside 1..4 gives -1, which is no entry of the table.
int PetTK_CP::siteButtonTag(int site) { return site >= 1 && site <= kSites ? kSiteTags[site - 1] : -1; }

// The inverse lookup: tag 300 gives 3, and a tag of no site gives 0.
int PetTK_CP::siteOfButton(int tag) {
  for (int k = 1; k <= kSites; ++k)
    if (kSiteTags[k - 1] == tag) return k;
  return 0;
}

bool PetTK_CP::init() {
  if (!eng::Layer::init()) return false;
  petparts::makeModal(*this);
  const eng::Vec2 c = VisibleRect::center();
  petparts::addDim(*this);
  petparts::addPanel(*this, "jiugong1.png", {666, 526}, c);
  petparts::addPanel(*this, "jiugong2.png", {626, 340}, {c.x, c.y + 10});
  petparts::addPanel(*this, "jiugong/h_pet_mb.png", {606, 322}, {c.x, c.y + 10});
  auto glow = petparts::picture("h_choose_pet_bg.png");
  glow->setPosition(c.x, c.y + 10);
  glow->setOpacity(90);
  addChild(glow, 1);
  auto title = petparts::picture("h_choose_point_up.png");
  title->setPosition(c.x, c.y + 263 - 8);
  addChild(title, 3);
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->addChild(STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {c.x + 333 - 34, c.y + 263 - 34},
                                   [this](STBButton*) { closeChooser(); }),
                 0, kTagClose);
  addChild(menu, 5, kTagMenu);
  return true;
}

STBButton* PetTK_CP::getSiteButton(int site) const {
  eng::Menu* menu = getMenu();
  return menu ? menu->getChildByTag<STBButton>(siteButtonTag(site)) : nullptr;
}

void PetTK_CP::setPetNum(int position) {
  position_ = position;
  initPetInfo();
}

// Can be called repeatedly: pictures and labels go with the sites node, but the site buttons live
// in the menu beside the close button and have to be removed one by one.
void PetTK_CP::initPetInfo() {
  removeChildByTag(kTagSites);
  eng::Menu* menu = getMenu();
  for (int k = 1; k <= kSites; ++k)
    if (menu) menu->removeChildByTag(siteButtonTag(k));
  auto sites = eng::Node::create();
  addChild(sites, 2, kTagSites);
  const eng::Vec2 c = VisibleRect::center();
  PetManager* catalogue = PetManager::shareManager();
  const std::vector<PETDATA> deployed = catalogue->getPetInfo();
  const int open = catalogue->getPointNum();
  for (int k = 1; k <= kSites; ++k) {
    const float x = petparts::siteX(k);
    const bool hasPet = static_cast<int>(deployed.size()) >= k;
    // A site with a pet is drawn normally even beyond the open count, though it gets no button
    // below.
    if (!hasPet && k > open) {
      auto lock = petparts::picture("h_pet_break_center.png");
      lock->setScale(0.6f);
      lock->setOpacity(150);
      lock->setPosition(x, c.y + 50);
      sites->addChild(lock, 0);
      continue;
    }
    auto back = petparts::picture(petparts::numbered("h_point_bg%d_3.png", k));
    back->setPosition(x, c.y + 50);
    sites->addChild(back, 0);
    auto stand = petparts::picture("h_pet_break_down.png");
    stand->setPosition(x, c.y - 12);
    sites->addChild(stand, 1);
    if (hasPet) {
      const PETDATA& pet = deployed[static_cast<size_t>(k - 1)];
      auto picture = petparts::picture(petparts::numbered("h_pet_%d.png", pet.petId));
      picture->setScale(0.8f);
      picture->setAnchorPoint({0.5f, 0.1f});
      picture->setPosition(x, c.y - 12);
      sites->addChild(picture, 2, kFirstPetPicture + k - 1);
      auto marker = petparts::picture("h_pet_g_wz.png");
      marker->setPosition(x - 32, c.y - 62);
      sites->addChild(marker, 2);
      auto attack = eng::Label::create(std::to_string(pet.attack), heitiFont(), 25);
      attack->setAnchorPoint({0, 0.5f});
      attack->setPosition(x - 4, c.y - 62);
      attack->setColor({150, 40, 20});
      sites->addChild(attack, 2, kFirstAttack + k - 1);
    }
    // Only open sites can be chosen. With 2 open, sites 1 and 2 get buttons whether or not a pet
    // stands there.
    if (k <= open && menu) {
      const int site = k;
      menu->addChild(STBButton::create("h_menu_pet.png", "h_menu_pet.png", {x, c.y - 205},
                                       [this, site](STBButton*) {
                                         petparts::sound(petparts::kSoundButton);
                                         chooseSite(site);
                                       }),
                     0, siteButtonTag(k));
    }
  }
}

bool PetTK_CP::chooseSite(int site) {
  if (done_) return false;
  PetManager* catalogue = PetManager::shareManager();
  const std::vector<PETDATA> all = catalogue->getAllPetInfo();
  // Positions count from 1, so position 3 reads all[2]; the initial 0, before setPetNum, is turned
  // away here.
  if (position_ < 1 || position_ > static_cast<int>(all.size())) return false;
  const PETDATA& pet = all[static_cast<size_t>(position_ - 1)];
  // A refused deploy leaves done_ unset and the dialog open, so another site can be tried. Under a
  // parent that is not a PetShop the request still goes out, with no shop to redraw.
  if (!petparts::sendDeploy(pet, site, dynamic_cast<PetShop*>(getParent()))) return false;
  done_ = true;
  // Called from a button inside this dialog, so the dialog is held until the function returns. No
  // unshielding is posted on this path; the shop's update gives touch back once nothing stands
  // over it.
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
  return true;
}

void PetTK_CP::closeChooser() {
  if (done_) return;
  done_ = true;
  petparts::sound(petparts::kSoundClose);
  // The shop was shielded when the dialogs opened; closing without a choice sends nothing, so
  // touch is handed back right here.
  petparts::post(Notify::kPetLayerShielded, 1);
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
}
