/*
 * Shows a grid of pets from which one is chosen for a given site. init draws the frame and close
 * button; setNum must follow, since it creates the grid and passes it the site. Closing without a
 * choice unshields the shop.
 */
#include "pets_shops/PetTK_PC.h"

#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "eng/Menu.h"
#include "pets_shops/PetScreenParts.h"
#include "pets_shops/PetView.h"
#include "ui/STBButton.h"

bool PetTK_PC::init() {
  if (!eng::Layer::init()) return false;
  petparts::makeModal(*this);
  const float cx = VisibleRect::center().x;
  // Frame, title and close button are all measured from the grid's middle, so they move with it if
  // the grid's constants change.
  const float middle = kGridBottom + kGridHeight / 2;
  petparts::addDim(*this);
  petparts::addPanel(*this, "jiugong1.png", {666, 620}, {cx, middle + 60});
  petparts::addPanel(*this, "jiugong2.png", {626, 450}, {cx, middle - 2});
  auto title = petparts::picture("h_choose_pet_up.png");
  title->setPosition(cx, middle + 60 + 310 - 8);
  addChild(title, 3);
  auto close = STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {cx + 333 - 34, middle + 60 + 310 - 34},
                                 [this](STBButton*) { closeChooser(); });
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->addChild(close, 0, kTagClose);
  addChild(menu, 5, kTagCloseMenu);
  return true;
}

void PetTK_PC::setNum(int site) {
  site_ = site;
  // A second call replaces the old grid instead of stacking another under the same tag.
  removeChildByTag(kTagGrid);
  auto grid = PetView::create();
  grid->setTYPE(PetView::KIND_CHOOSER);
  grid->setNum(site);
  addChild(grid, 2, kTagGrid);
  grid->initNum({kGridWidth, kGridHeight}, {VisibleRect::center().x, kGridBottom + kGridHeight / 2});
}

PetView* PetTK_PC::getGrid() const { return getChildByTag<PetView>(kTagGrid); }

void PetTK_PC::closeChooser() {
  petparts::sound(petparts::kSoundClose);
  // Removal may drop the last reference while the close button's callback is still running, so one
  // is held to the end.
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
  petparts::post(Notify::kPetLayerShielded, 1);
}
