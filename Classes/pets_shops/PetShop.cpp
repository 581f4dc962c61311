/*
 * Draws the shop from the catalogue and opens the site dialogs over it. The sites layer, the site
 * menu and the grid can each be rebuilt or refreshed alone, found again by their tags. Opening a
 * site dialog shields the shop through a notification, and a later one with a nonzero payload, or
 * the check in update, gives touch back. That touch state decides whether the grid, the menus and
 * the close button respond. Deployed pets are read in site order, so entry k - 1 is the pet on
 * site k.
 */
#include "pets_shops/PetShop.h"

#include <cstdio>

#include "Base/NotificationNames.h"
#include "Base/SceneTypes.h"
#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TableView.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetScreenParts.h"
#include "pets_shops/PetTK_CP.h"
#include "pets_shops/PetTK_PC.h"
#include "pets_shops/PetTK_PInfo.h"
#include "pets_shops/PetTK_PK.h"
#include "pets_shops/PetView.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_3.plist";
constexpr int kSoundDeployed = 52;
constexpr float kGridWidth = 601, kGridHeight = 450;
// The grid's cells stand 190 above the shop's bottom edge: with the shop slid in, the cells lie
// 630 to 1050 below the top of a 1280-high screen, where a finger is told upper from lower.
constexpr float kGridBottom = 190;
constexpr float kSiteY = 850;
constexpr float kDropHeight = 300;

PetManager* pets() { return PetManager::shareManager(); }

}  // namespace

bool PetShop::init() {
  if (!eng::Layer::init()) return false;
  // The sheet is loaded before fleshAll, which looks its pictures up by frame name.
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
  petparts::makeModal(*this);
  // Payload 0 shields the shop; a nonzero one gives touch back.
  eng::NotificationCenter::getInstance()->addObserver(
      this, Notify::kPetLayerShielded, [this](const eng::NotificationPayload& p) { setTouchReht(p.asInt(1) != 0); });
  fleshAll();
  scheduleUpdate();
  return true;
}

// The observer captured this, so it must be gone before the shop is. Both singletons are tested
// because either may already be null at shutdown.
PetShop::~PetShop() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

void PetShop::showPetBox() {
  const eng::Vec2 to(0, kShownY);
  // The duration follows from the distance, which keeps the speed constant: from y = -1280 the way
  // is 1320, about 0.29 s at 4500 per second.
  const float distance = std::abs(to.y - getPositionY());
  runAction(eng::MoveTo::create(distance / kSlideSpeed, to));
}

// The buttons scale with the screen height (716.8 when the centre is at 640), while the sites
// themselves stand at the fixed kSiteY. Both take their x from siteX, so a button stays in its
// site's column.
eng::Vec2 PetShop::siteButtonPlace(int k) { return {petparts::siteX(k), 1.12f * VisibleRect::center().y}; }

eng::Vec2 PetShop::sitePlace(int k) { return {siteButtonPlace(k).x, kSiteY}; }

void PetShop::fleshAll() {
  const eng::Vec2 c = VisibleRect::center();
  // Everything of the shop's own stays below z-order 2, where its dialogs go.
  petparts::addDim(*this, 140, -3);
  petparts::addPanel(*this, "jiugong1.png", {666, 975}, c, -2);
  petparts::addPanel(*this, "jiugong2.png", {631, 334}, {c.x, 812}, -2);
  petparts::addPanel(*this, "jiugong2.png", {631, 454}, {c.x, kGridBottom + kGridHeight / 2 - 2}, -2);
  auto gridBack = petparts::picture("h_choose_pet_bg.png");
  gridBack->setScaleY(440.0f / 300.0f);
  gridBack->setPosition(c.x, kGridBottom + kGridHeight / 2 - 2);
  gridBack->setOpacity(120);
  addChild(gridBack, -2);
  petparts::addPanel(*this, "jiugong/h_pet_mb.png", {606, 312}, {c.x, 812}, -2);
  auto title = petparts::picture("h_pet_up.png");
  // The header stands in the band between the panel's top and the sites.
  title->setPosition(c.x, c.y + 975 / 2.0f - 72);
  addChild(title, -1);

  auto close = STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {c.x + 666 / 2.0f - 34, c.y + 975 / 2.0f - 34},
                                 [this](STBButton*) { closeShop(); });
  auto closeMenu = eng::Menu::create();
  closeMenu->setPosition(0, 0);
  closeMenu->addChild(close, 0, kTagClose);
  addChild(closeMenu, 1, kTagCloseMenu);
  // Menus listed here are switched by setTouchReht; one left out would keep answering under a
  // dialog.
  menus_.push_back(closeMenu);

  addPointBg();
  addButton();
  setView();
}

void PetShop::setView() {
  auto grid = PetView::create();
  grid->setTYPE(PetView::KIND_SHOP);
  addChild(grid, 1, kTagGrid);
  // The middle lies at 190 + 450 / 2 = 415, in line with the panel drawn behind it at 413.
  grid->initNum({kGridWidth, kGridHeight}, {VisibleRect::center().x, kGridBottom + kGridHeight / 2});
}

PetView* PetShop::getGrid() const { return getChildByTag<PetView>(kTagGrid); }

STBButton* PetShop::getSiteButton(int k) const {
  eng::Menu* menu = getSiteMenu();
  return menu ? menu->getChildByTag<STBButton>(siteButtonTag(k)) : nullptr;
}

// Rebuilds the whole site menu, so it can be called again whenever the number of open sites
// changes.
void PetShop::addButton() {
  if (eng::Menu* old = getSiteMenu()) {
    // The entry is erased while the old menu is still alive: once the menu is destroyed its weak
    // pointer locks to null, no longer matches, and would stay in the list.
    std::erase_if(menus_, [old](const std::weak_ptr<eng::Menu>& m) { return m.lock().get() == old; });
    removeChild(old);
  }
  const int open = pets()->getPointNum();
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  auto press = [this](STBButton* b) { siteButtonPressed(b); };
  for (int k = 1; k <= kSites; ++k) {
    std::string frame;
    // With 2 sites open, sites 1 and 2 get the pet button, site 3 the opening button and site 4
    // nothing. With all 4 open there is no opening button.
    if (k <= open)
      frame = "h_menu_pet.png";
    else if (k == open + 1)
      frame = "h_pet_break.png";
    else
      continue;
    auto button = STBButton::create(frame, frame, siteButtonPlace(k), press);
    menu->addChild(button, 0, siteButtonTag(k));
  }
  // The new menu takes over the current touch state, so a rebuild under a dialog does not bring
  // live buttons back.
  menu->setEnabled(touchOn_);
  addChild(menu, 1, kTagSiteMenu);
  menus_.push_back(menu);
}

// The turns add up to zero (10 - 20 + 10) over 3.2 s, so the endless repeat never drifts from
// upright.
void PetShop::sway(eng::Node& pet) {
  pet.runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::RotateBy::create(0.8f, 10), eng::RotateBy::create(1.6f, -20), eng::RotateBy::create(0.8f, 10)})));
}

// Returns the picture unattached and already swaying; the caller adds it under the site's tag, by
// which setPetPic finds it later. The anchor is a tenth of the way up, so the position given is
// close to the feet.
eng::NodePtr PetShop::sitePet(int k, int petId) {
  auto pet = petparts::picture(petparts::numbered("h_pet_%d.png", petId));
  pet->setScale(0.8f);
  pet->setAnchorPoint({0.5f, 0.1f});
  pet->setPosition(sitePlace(k) + eng::Vec2(0, -62));
  sway(*pet);
  return pet;
}

// Replaces the whole sites layer, pictures and running actions included; setPetPic is the lighter
// redraw that keeps them.
void PetShop::addPointBg() {
  removeChildByTag(kTagSites);
  auto sites = eng::Node::create();
  addChild(sites, -1, kTagSites);
  const std::vector<PETDATA> deployed = pets()->getPetInfo();
  const int open = pets()->getPointNum();
  drawnPointNum_ = open;
  for (int k = 1; k <= kSites; ++k) {
    const bool hasPet = static_cast<int>(deployed.size()) >= k;
    // Site 1 is drawn as open even when the catalogue says 0 sites, and a site with a pet on it is
    // never shown locked.
    if (k > 1 && k > open && !hasPet) {
      // A locked site: its padlock on the dark backing says what the open button is for.
      auto lock = petparts::picture("h_pet_break_center.png");
      lock->setScale(0.6f);
      lock->setOpacity(150);
      lock->setPosition(sitePlace(k));
      sites->addChild(lock, 0);
      continue;
    }
    auto back = petparts::picture(petparts::numbered("h_point_bg%d_3.png", k));
    back->setPosition(sitePlace(k));
    back->setOpacity(170);
    // The four glow in turn, one after another, every 7.2 s.
    const float before = 1.8f * static_cast<float>(k - 1);
    // The last delay makes up for the first, so the cycles stay equal and the glows in step: for
    // site 3 it is 3.6 + 1.81 of fading + 1.79 = 7.2 s.
    back->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(before), eng::FadeTo::create(0.6f, 255), eng::FadeTo::create(0.6f, 170),
         eng::FadeTo::create(0.6f, 255), eng::FadeTo::create(0.01f, 170), eng::DelayTime::create(5.39f - before)})));
    sites->addChild(back, 0, kFirstSiteBack + k - 1);
    auto stand = petparts::picture("h_pet_break_down.png");
    stand->setPosition(sitePlace(k) + eng::Vec2(0, -62));
    sites->addChild(stand, 1, kFirstSiteStand + k - 1);
    if (hasPet) {
      sites->addChild(sitePet(k, deployed[static_cast<size_t>(k - 1)].petId), 2, kFirstSitePicture + k - 1);
    } else {
      stand->setOpacity(0);
      stand->runAction(eng::FadeIn::create(1.5f));
    }
  }
}

// Brings the site pictures in line with the catalogue after a deploy, so the catalogue must
// already hold the new data. A site with a picture only changes its frame and sways on; a site
// without one gets a new picture that drops in.
void PetShop::setPetPic(int site) {
  (void)site;  // every open site is redrawn: a swap moves two pets at once
  refreshGrid();
  eng::Node* sites = getSites();
  if (!sites) return;
  const std::vector<PETDATA> deployed = pets()->getPetInfo();
  const int open = pets()->getPointNum();
  for (int k = 1; k <= open && k <= kSites; ++k) {
    if (static_cast<int>(deployed.size()) < k) continue;
    const PETDATA& pet = deployed[static_cast<size_t>(k - 1)];
    const int tag = kFirstSitePicture + k - 1;
    if (auto* shown = sites->getChildByTag<eng::Sprite>(tag)) {
      shown->setSpriteFrame(petparts::numbered("h_pet_%d.png", pet.petId));
    } else {
      eng::NodePtr picture = sitePet(k, pet.petId);
      const eng::Vec2 rest = picture->getPosition();
      // sitePet has already started the sway; it is stopped for the fall and started again on
      // landing.
      picture->stopAllActions();
      picture->setPosition(rest + eng::Vec2(0, kDropHeight));
      // The action runs on the picture itself, so a raw pointer is enough here; a shared one could
      // keep the picture alive through its own action.
      eng::Node* raw = picture.get();
      picture->runAction(
          eng::Sequence::create({eng::MoveTo::create(0.2f, rest), eng::CallFunc::create([this, raw] { sway(*raw); })}));
      sites->addChild(picture, 2, tag);
      if (eng::Node* stand = sites->getChildByTag(kFirstSiteStand + k - 1)) {
        // On a site that was empty the stand may still be fading in; that fade would go on
        // changing the opacity set here.
        stand->stopAllActions();
        stand->setOpacity(255);
      }
    }
    if (pet.skillType == PETSKILL_PET_ATTACK_BONUS) {
      // Clears an arrow still rising from the last redraw, so that two never overlap. Each one
      // removes itself after its second.
      sites->removeChildByTag(kTagAttackUp + k - 1);
      auto up = petparts::picture("gongji_up.png");
      up->setPosition(sitePlace(k) + eng::Vec2(0, 40));
      up->runAction(eng::Sequence::create(
          {eng::Spawn::create({eng::MoveBy::create(1, {0, 60}), eng::FadeOut::create(1)}), eng::RemoveSelf::create()}));
      sites->addChild(up, 4, kTagAttackUp + k - 1);
    }
  }
  petparts::sound(kSoundDeployed);
  // Sites past the last deployed pet lose their picture: with 2 pets deployed, those of sites 3
  // and 4 go.
  for (int k = static_cast<int>(deployed.size()) + 1; k <= kSites; ++k)
    sites->removeChildByTag(kFirstSitePicture + k - 1);
}

void PetShop::refreshGrid() {
  if (PetView* grid = getGrid()) grid->refreshCells();
}

// The flag is kept as well as passed on, since addButton, the button handlers and update read it
// later. Menus already destroyed fail to lock and are skipped.
void PetShop::setTouchReht(bool on) {
  touchOn_ = on;
  if (PetView* grid = getGrid())
    if (eng::TableView* table = grid->getTable()) table->setTouchEnabled(on);
  for (auto& weak : menus_)
    if (auto menu = weak.lock()) menu->setEnabled(on);
}

void PetShop::siteButtonPressed(STBButton* button) {
  if (!button || !touchOn_) return;
  petparts::sound(petparts::kSoundButton);
  // Reverses siteButtonTag: tag 300 is site 3.
  const int k = button->getTag() / 100;
  if (k < 1 || k > kSites) return;
  // Shielding comes before the dialog is added, so the shop's own buttons are off by the time it
  // stands over them.
  petparts::post(Notify::kPetLayerShielded, 0);
  if (k <= pets()->getPointNum()) {
    auto chooser = PetTK_PC::create();
    chooser->setNum(k);
    addChild(chooser, 2);
  } else {
    auto opener = PetTK_PK::create();
    opener->setNum(k - 1);
    addChild(opener, 2);
  }
}

void PetShop::update(float) {
  if (touchOn_ || closed_) return;
  // A refused or failed request leaves no dialog to post the 1 that unshields the shop; once
  // nothing is left over it (no dialog, no request under way, no message), it takes touch again
  // instead of leaving the player with a shop that cannot even be closed.
  if (getChildByTag(kTagBuyOverlay)) return;
  for (const auto& child : getChildren()) {
    // Dialogs are recognised by type, because the site dialogs are added without a tag.
    eng::Node* c = child.get();
    if (dynamic_cast<PetTK_PInfo*>(c) || dynamic_cast<PetTK_CP*>(c) || dynamic_cast<PetTK_PC*>(c) ||
        dynamic_cast<PetTK_PK*>(c))
      return;
  }
  // The waiting indicator, messages and currency shops are looked for beside the shop, on its
  // parent, not among its children.
  eng::Node* parent = getParent();
  if (parent && (parent->getChildByTag(TAG_WAITING) || parent->getChildByTag(TAG_FRAME))) return;
  for (int shop : {TAG_CRYTALSHOP, TAG_MINTSHOP, TAG_LOVEHEARTSHOP})
    if (parent && parent->getChildByTag(shop)) return;
  setTouchReht(true);
}

void PetShop::closeShop() {
  // A shielded shop does not close, so it cannot vanish beneath its dialog; closed_ stops a second
  // call and keeps update from giving touch back.
  if (closed_ || !touchOn_) return;
  closed_ = true;
  petparts::sound(petparts::kSoundClose);
  // This runs inside the callback of a button that is the shop's own child. The extra reference
  // keeps the shop alive until both notifications are posted.
  eng::NodePtr keep = sharedFromThis();
  removeAllChildrenWithCleanup(true);
  removeFromParent();
  petparts::post(Notify::kFreshbulletinfoBypet);
  petparts::post(Notify::kMainLayerShielded, 1);
}
