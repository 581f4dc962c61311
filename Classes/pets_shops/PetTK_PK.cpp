/*
 * Asks whether to open a site and sends the request if the crystal balance covers the price.
 * init() builds the frame and buttons, then setNum() fills in the site's text and price, so it has
 * to come after init(). A press ends in closeDialog() or openSite(). Two flags guard both:
 * enabled_ follows a notification and can come back, while done_ is set once and never cleared.
 */
#include "pets_shops/PetTK_PK.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetScreenParts.h"
#include "pets_shops/PetShop.h"
#include "ui/STBButton.h"

bool PetTK_PK::init() {
  if (!eng::Layer::init()) return false;
  petparts::makeModal(*this);
  // The callback holds a raw this, so the destructor unregisters it. openSite() posts 0 to this
  // same observer when the balance is too low.
  eng::NotificationCenter::getInstance()->addObserver(
      this, Notify::kPetPointOpenShielded,
      [this](const eng::NotificationPayload& p) { setTouchReht(p.asInt(1) != 0); });
  const eng::Vec2 c = VisibleRect::center();
  petparts::addDim(*this);
  petparts::addPanel(*this, "jiugong1.png", {666, 494}, c);
  petparts::addPanel(*this, "jiugong2.png", {626, 250}, {c.x, c.y + 60});
  auto stand = petparts::picture("h_pet_break_down.png");
  stand->setPosition(c.x, c.y + 55);
  addChild(stand, 2);
  auto lock = petparts::picture("h_pet_break_up.png");
  lock->setPosition(c.x, c.y + 125);
  addChild(lock, 2);
  auto centre = petparts::picture("h_pet_break_center.png");
  centre->setPosition(c.x, c.y + 125);
  addChild(centre, 3);

  const float buttonsY = c.y - 160;
  auto press = [this](STBButton* b) {
    if (b->getTag() == kTagClose) closeDialog();
    if (b->getTag() == kTagOpen) openSite();
  };
  auto open = STBButton::create("h_zuanshi_menu.png", "h_zuanshi_menu.png", {c.x - 125, buttonsY}, press);
  auto close = STBButton::create("h_close.png", "h_close.png", {c.x + 125, buttonsY}, press);
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->addChild(open, 0, kTagOpen);
  menu->addChild(close, 0, kTagClose);
  addChild(menu, 5, kTagMenu);
  return true;
}

PetTK_PK::~PetTK_PK() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

int PetTK_PK::getPrice() const { return PetManager::shareManager()->getPointPrice(siteIndex_); }

// The index is stored first because getPrice() reads it. Indices count from 0 and the text from 1,
// so index 0 is announced as site 1. The old text and price are removed first, which allows
// repeated calls.
void PetTK_PK::setNum(int siteIndex) {
  siteIndex_ = siteIndex;
  auto* menu = getChildByTag(kTagMenu);
  auto* open = menu ? menu->getChildByTag(kTagOpen) : nullptr;
  if (!open) return;
  removeChildByTag(kTagText);
  char line[64];
  std::snprintf(line, sizeof line, "开启第%d个喵宠位置", siteIndex + 1);
  auto text = eng::Label::create(a2u(line), heitiFont(), 30);
  const eng::Vec2 c = VisibleRect::center();
  text->setPosition(c.x, c.y - 30);
  text->setColor({120, 70, 30});
  addChild(text, 3, kTagText);
  open->removeChildByTag(kTagPrice);
  auto price = eng::Label::create(std::to_string(getPrice()), heitiFont(), 38);
  const eng::Size s = open->getContentSize();
  // The price is a child of the button, so these are button coordinates: on a button 200 wide it
  // is placed at x = 120, right of the middle.
  price->setPosition(s.width * 0.6f, s.height / 2 + 2);
  price->setColor({255, 255, 255});
  open->addChild(price, 2, kTagPrice);
}

void PetTK_PK::closeDialog() {
  if (!enabled_ || done_) return;
  // Set before the removal so that a further press can neither close again nor send a request.
  done_ = true;
  petparts::sound(petparts::kSoundClose);
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
  petparts::post(Notify::kPetLayerShielded, 1);
}

void PetTK_PK::openSite() {
  if (!enabled_ || done_) return;
  petparts::sound(petparts::kSoundButton);
  // A balance equal to the price passes. On a shortfall done_ stays false, so the player can try
  // again once the buttons are switched back on.
  if (UserManager::shareManager()->getTotalCrytal() < getPrice()) {
    SceneManager::sharedManager()->showTk(FRAME_NOCRYTAL, REWARD_BUY);
    petparts::post(Notify::kPetPointOpenShielded, 0);
    return;
  }
  done_ = true;
  PetManager* catalogue = PetManager::shareManager();
  // The parent has to be read before the dialog is removed. The catalogue gets a weak pointer,
  // empty if the parent is not a PetShop, so it does not keep the shop alive.
  auto* shop = dynamic_cast<PetShop*>(getParent());
  catalogue->petShopLayer = shop ? std::static_pointer_cast<PetShop>(shop->sharedFromThis()) : std::weak_ptr<PetShop>();
  catalogue->pendingNum = 1;
  // siteIndex_ is not part of the query, which carries the uid, petId=0 and type=3; the index
  // serves the text and the price.
  HttpManager::getInstance()->HttpSendData(
      HTTP_OPENPOINT, HttpManager::formatQuery("uid=%d&petId=%d&type=3", {UserManager::shareManager()->getUid(), 0}));
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
}
