/*
 * Shows one pet of the catalogue and turns button presses into requests to the server. init()
 * builds the fixed frame; setNum() picks the pet and setPetInfo() rebuilds what depends on it
 * under one content node. Presses pass through buttonPressed() to buy(), upgrade(), deploy() or
 * close(); petUP() and addBuyTK() later show the outcome of a purchase. Pet data is read afresh
 * through pet() at each step, so the catalogue must hold the new values before petUP() runs. The
 * four label pointers point into the content node and must be cleared when their label goes.
 */
#include "pets_shops/PetTK_PInfo.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetScreenParts.h"
#include "pets_shops/PetShop.h"
#include "pets_shops/PetTK_CP.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundBought = 44;
constexpr int kSoundUpgraded = 53;
constexpr float kPanelWidth = 528, kPanelHeight = 656;
// The last pet picture stands in for a position the catalogue does not have.
constexpr int kUnknownPetPicture = 15;
const eng::Color3B kInk{110, 60, 25};

// The default anchor makes `at` the middle of the left edge, so a longer name or number grows to
// the right and keeps its distance from the icon before it.
eng::LabelPtr text(const std::string& utf8, float size, eng::Vec2 at, eng::Vec2 anchor = {0, 0.5f}) {
  auto l = eng::Label::create(utf8, heitiFont(), size);
  l->setAnchorPoint(anchor);
  l->setPosition(at);
  l->setColor(kInk);
  return l;
}

// The purchase-success overlay: takes every touch until its OK.
class BuyOverlay : public eng::Layer {
 public:
  bool onTouchBegan(eng::Touch*) override { return true; }
};

}  // namespace

bool PetTK_PInfo::init() {
  if (!eng::Layer::init()) return false;
  petparts::makeModal(*this);
  // The callback holds a raw this, which is why the destructor has to unregister it. buy() and
  // upgrade() post 0 to it themselves when the balance is too low.
  eng::NotificationCenter::getInstance()->addObserver(
      this, Notify::kPetInfoShielded, [this](const eng::NotificationPayload& p) { setTouchReht(p.asInt(1) != 0); });
  const eng::Vec2 c = VisibleRect::center();
  petparts::addDim(*this);
  petparts::addPanel(*this, "jiugong1.png", {kPanelWidth, kPanelHeight}, c);
  auto header = petparts::picture("h_pet_info_up.png");
  header->setPosition(c.x, c.y + kPanelHeight / 2 - 6);
  addChild(header, 3);
  // With a panel of 528 by 656 the button sits 264 - 30 = 234 right of the centre and 328 - 30 =
  // 298 above it, just inside the corner.
  auto close =
      STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {c.x + kPanelWidth / 2 - 30, c.y + kPanelHeight / 2 - 30},
                        [this](STBButton* b) { buttonPressed(b); });
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->addChild(close, 0, kTagClose);
  addChild(menu, 5, kTagCloseMenu);
  return true;
}

PetTK_PInfo::~PetTK_PInfo() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

// Positions count from 1 and the vector from 0: position 3 reads element 2, while 0 or size + 1
// gives nullopt. The result is a copy, so it does not follow later changes in the catalogue.
std::optional<PETDATA> PetTK_PInfo::pet() const {
  const std::vector<PETDATA> all = PetManager::shareManager()->getAllPetInfo();
  if (position_ < 1 || position_ > static_cast<int>(all.size())) return std::nullopt;
  return all[static_cast<size_t>(position_ - 1)];
}

// Null until setPetInfo() has built the content, and also for a position the catalogue does not
// have, since no button menu is added then.
eng::Menu* PetTK_PInfo::getButtons() const {
  eng::Node* content = getContent();
  return content ? content->getChildByTag<eng::Menu>(kTagButtons) : nullptr;
}

STBButton* PetTK_PInfo::getButton(int tag) const {
  eng::Menu* menu = getButtons();
  return menu ? menu->getChildByTag<STBButton>(tag) : nullptr;
}

void PetTK_PInfo::setNum(int position) {
  position_ = position;
  setPetInfo();
}

void PetTK_PInfo::setPetInfo() {
  // The labels live under the content node, so the raw pointers have to be cleared along with it.
  // price_ may stay null afterwards: an owned pet at its top level gets no price row.
  removeChildByTag(kTagContent);
  level_ = attack_ = skill_ = price_ = nullptr;
  auto content = eng::Node::create();
  addChild(content, 2, kTagContent);
  const eng::Vec2 c = VisibleRect::center();
  const std::optional<PETDATA> found = pet();
  // For an unknown position the default PETDATA lets the drawing below run unchanged, and the
  // buttons are left out at the end.
  const PETDATA p = found.value_or(PETDATA{});
  const bool owned = found && p.isOwned;

  auto back = petparts::picture("h_pet_info_bg.png");
  back->setPosition(c.x, c.y + 150);
  content->addChild(back, 0);
  auto picture = petparts::picture(found ? petparts::numbered(owned ? "h_pet_%d.png" : "h_pet_h%d.png", position_)
                                         : petparts::numbered("h_pet_h%d.png", kUnknownPetPicture));
  picture->setPosition(c.x - 125, c.y + 150);
  // The tag lets petUP() find the picture and play its effect on the same spot.
  content->addChild(picture, 1, kTagPicture);

  auto frame = petparts::picture("h_pet_touxiang.png");
  frame->setScale(0.8f);
  frame->setPosition(c.x + 30, c.y + 240);
  content->addChild(frame, 1);
  auto head = petparts::picture(petparts::numbered(owned ? "z_pethead%d.png" : "z_pethead_s%d.png", position_));
  head->setScale(0.8f);
  head->setPosition(frame->getPosition());
  content->addChild(head, 2);
  content->addChild(text(p.name, 35, {c.x + 76, c.y + 240}), 2);

  auto grade = petparts::picture("h_pet_info_grade.png");
  grade->setPosition(c.x + 45, c.y + 165);
  content->addChild(grade, 1);
  auto level = text(std::to_string(p.level), 32, {c.x + 92, c.y + 165});
  level_ = level.get();
  content->addChild(level, 2);
  auto atc = petparts::picture("h_pet_info_atc.png");
  atc->setPosition(c.x + 45, c.y + 100);
  content->addChild(atc, 1);
  auto attack = text(std::to_string(p.attack), 32, {c.x + 92, c.y + 100});
  attack_ = attack.get();
  content->addChild(attack, 2);

  auto skillBack = petparts::picture("h_pet_info_bg2.png");
  skillBack->setPosition(c.x, c.y - 90);
  content->addChild(skillBack, 0);
  auto skillHead = petparts::picture("h_pet_uplv_jn.png");
  skillHead->setPosition(c.x, c.y - 28);
  content->addChild(skillHead, 1);
  auto wenzi = petparts::picture("info_wenzi.png");
  wenzi->setPosition(c.x - 170, c.y - 95);
  content->addChild(wenzi, 1);
  auto skill = eng::Label::create(PetManager::getSkillDescription(p), heitiFont(), 25, {310, 0}, eng::TextHAlign::Left);
  skill->setAnchorPoint({0, 0.5f});
  skill->setPosition(c.x - 122, c.y - 95);
  skill->setColor(kInk);
  skill_ = skill.get();
  content->addChild(skill, 2);

  if (found) addButtons(p);
}

void PetTK_PInfo::addPrice(const PETDATA& p, eng::Vec2 at) {
  eng::Node* content = getContent();
  auto row = eng::Node::create();
  row->setPosition(at);
  // Upgrades are paid in mints whatever priceType says, so an owned pet always shows the mint
  // icon, matching the check in upgrade(). For a pet not yet owned, priceType 2 means mints and
  // any other value crystals, as in buy().
  const bool mint = p.isOwned || p.priceType == 2;
  auto icon = petparts::picture(mint ? "x_mintCenter.png" : "w_littlecrytalIcon.png");
  icon->setPosition(-30, 0);
  row->addChild(icon, 0);
  auto number = text(std::to_string(p.price), 30, {-6, 0});
  price_ = number.get();
  row->addChild(number, 1);
  content->addChild(row, 3, kTagPrice);
}

// Ownership, level and site decide the buttons. An owned pet at level 3 of 10 with site 0 gets
// deploy at -115 and upgrade at +115, the price above the upgrade; with site 2 it gets a centred
// upgrade alone. At level 10 with site 2 just an OK button is left. petUP() makes the change to
// the top-level layout by hand, so the two must be kept in step.
void PetTK_PInfo::addButtons(const PETDATA& p) {
  const eng::Vec2 c = VisibleRect::center();
  const float y = c.y - 240;
  const float priceY = y + 66;
  auto press = [this](STBButton* b) { buttonPressed(b); };
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  auto add = [&](const char* frame, int tag, float x) {
    menu->addChild(STBButton::create(frame, frame, {x, y}, press), 0, tag);
  };
  const bool top = p.level >= p.maxLevel;
  if (!p.isOwned) {
    add(p.priceType == 2 ? "h_bohe_buy.png" : "h_zuanshi_buy.png", kTagBuy, c.x);
    addPrice(p, {c.x, priceY});
  } else if (!top && p.site == 0) {
    add("h_chuzhan_menu.png", kTagDeploy, c.x - 115);
    add("h_shengji_buy.png", kTagUpgrade, c.x + 115);
    addPrice(p, {c.x + 115, priceY});
  } else if (!top) {
    add("h_shengji_buy.png", kTagUpgrade, c.x);
    addPrice(p, {c.x, priceY});
  } else if (p.site == 0) {
    add("h_chuzhan_menu.png", kTagDeploy, c.x);
  } else {
    // The OK button carries the close tag, so buttonPressed() sends it to close() without a case
    // of its own.
    add("h_sure_off.png", kTagClose, c.x);
  }
  getContent()->addChild(menu, 4, kTagButtons);
}

void PetTK_PInfo::buttonPressed(STBButton* button) {
  if (!button || !enabled_) return;
  switch (button->getTag()) {
    case kTagClose: close(); break;
    case kTagBuy: buy(); break;
    case kTagUpgrade: upgrade(); break;
    case kTagDeploy: deploy(); break;
    default: break;
  }
}

void PetTK_PInfo::close() {
  petparts::sound(petparts::kSoundClose);
  // Answers the 0 that PetView posts when it opens this dialog over the shop.
  petparts::post(Notify::kPetLayerShielded, 1);
  // The parent may hold the last reference, and this runs inside a callback of the dialog's own
  // button. The local pointer keeps the dialog alive until the function returns.
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
}

void PetTK_PInfo::buy() {
  petparts::sound(petparts::kSoundButton);
  const std::optional<PETDATA> p = pet();
  // Ownership is read afresh, so a press after the pet has become owned sends nothing.
  if (!p || p->isOwned) return;
  UserManager* user = UserManager::shareManager();
  const bool mint = p->priceType == 2;
  // A balance equal to the price is enough: at a price of 50, having 50 goes on to the request and
  // 49 brings up the frame for the missing currency.
  if ((mint ? user->getTotalMints() : user->getTotalCrytal()) < p->price) {
    // Reaches this dialog's own observer and switches its buttons off until a value other than 0
    // is posted.
    petparts::post(Notify::kPetInfoShielded, 0);
    SceneManager::sharedManager()->showTk(mint ? FRAME_NOMINT : FRAME_NOCRYTAL, REWARD_BUY);
    return;
  }
  PetManager* catalogue = PetManager::shareManager();
  // The dialog and the position are recorded before the request goes out, so they are in place by
  // the time a reply is handled. Nothing is deducted or marked as owned here.
  catalogue->petInfoDialog = std::static_pointer_cast<PetTK_PInfo>(sharedFromThis());
  catalogue->pendingNum = position_;
  HttpManager::getInstance()->HttpSendData(
      HTTP_BUYPETINFO, HttpManager::formatQuery("uid=%d&petId=%d&type=1", {user->getUid(), position_}));
}

// Uses the same request as buy(), with type=2 in place of type=1. A pet that is not owned or
// already at maxLevel is turned away before the balance is looked at.
void PetTK_PInfo::upgrade() {
  petparts::sound(petparts::kSoundButton);
  const std::optional<PETDATA> p = pet();
  if (!p || !p->isOwned || p->level >= p->maxLevel) return;
  UserManager* user = UserManager::shareManager();
  if (user->getTotalMints() < p->price) {
    petparts::post(Notify::kPetInfoShielded, 0);
    SceneManager::sharedManager()->showTk(FRAME_NOMINT, REWARD_BUY);
    return;
  }
  PetManager* catalogue = PetManager::shareManager();
  catalogue->petInfoDialog = std::static_pointer_cast<PetTK_PInfo>(sharedFromThis());
  catalogue->pendingNum = position_;
  HttpManager::getInstance()->HttpSendData(
      HTTP_BUYPETINFO, HttpManager::formatQuery("uid=%d&petId=%d&type=2", {user->getUid(), position_}));
}

void PetTK_PInfo::deploy() {
  petparts::sound(petparts::kSoundButton);
  // The parent is fetched before the removal because the chooser is attached to it. The chooser
  // takes the dialog's place on the shop, so unlike close() this posts no kPetLayerShielded.
  eng::Node* shop = getParent();
  if (!shop) return;
  auto chooser = PetTK_CP::create();
  chooser->setPetNum(position_);
  shop->addChild(chooser, 2);
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
}

// The copy must be made before setString(), while the label still holds the old text. It takes
// over anchor, place and colour so that it starts exactly on the label, lies one z-order above it
// and removes itself after half a second.
void PetTK_PInfo::popNumber(eng::Label* label, int value) {
  if (!label) return;
  auto copy = eng::Label::create(label->getString(), heitiFont(), label->getFontSize());
  copy->setAnchorPoint(label->getAnchorPoint());
  copy->setPosition(label->getPosition());
  copy->setColor(label->getColor());
  copy->runAction(eng::Sequence::create(
      {eng::Spawn::create({eng::ScaleTo::create(0.5f, 3), eng::FadeOut::create(0.5f)}), eng::RemoveSelf::create()}));
  if (eng::Node* parent = label->getParent()) parent->addChild(copy, label->getZOrder() + 1);
  label->setString(std::to_string(value));
}

void PetTK_PInfo::petUP() {
  const std::optional<PETDATA> found = pet();
  eng::Node* content = getContent();
  if (!found || !content) return;
  const PETDATA& p = *found;
  petparts::sound(kSoundUpgraded);
  if (eng::Node* picture = content->getChildByTag(kTagPicture)) {
    // The effect of an earlier upgrade may still be playing; dropping it keeps a single one on the
    // picture.
    content->removeChildByTag(kTagLevelUpFx);
    auto fx = eng::Sprite::create();
    fx->setPosition(picture->getPosition());
    fx->runAction(
        eng::Sequence::create({eng::Animate::create(eng::Animation::createWithFrameNames("upLevel_", 1, 4, 0.15f)),
                               eng::RemoveSelf::create()}));
    content->addChild(fx, 5, kTagLevelUpFx);
  }
  popNumber(attack_, p.attack);
  popNumber(level_, p.level);
  if (skill_) {
    skill_->setString(PetManager::getSkillDescription(p));
    // Four fades of 0.125 seconds make the new text blink twice in half a second and end visible.
    skill_->runAction(eng::Sequence::create({eng::FadeOut::create(0.125f), eng::FadeIn::create(0.125f),
                                             eng::FadeOut::create(0.125f), eng::FadeIn::create(0.125f)}));
  }
  if (price_) price_->setString(std::to_string(p.price));
  // Below the top level the buttons and the price row stay. On reaching it, say going from 9 to 10
  // of 10, there is nothing more to buy, so both the upgrade button and its price are taken away.
  if (p.level < p.maxLevel) return;
  eng::Menu* menu = getButtons();
  if (!menu) return;
  menu->removeChildByTag(kTagUpgrade);
  content->removeChildByTag(kTagPrice);
  // The label went with the row; a kept pointer would dangle, and the next petUP() would write
  // through it.
  price_ = nullptr;
  const eng::Vec2 c = VisibleRect::center();
  const float y = c.y - 240;
  if (STBButton* deployButton = getButton(kTagDeploy)) {
    deployButton->setPosition(c.x, y);
  } else if (!getButton(kTagClose)) {
    menu->addChild(
        STBButton::create("h_sure_off.png", "h_sure_off.png", {c.x, y}, [this](STBButton* b) { buttonPressed(b); }), 0,
        kTagClose);
  }
}

// The overlay hangs on the shop rather than on this dialog, because the dialog removes itself at
// the end. Under a parent that is not a PetShop no overlay is built and the dialog just goes.
void PetTK_PInfo::addBuyTK(int position) {
  petparts::sound(kSoundBought);
  auto* shop = dynamic_cast<PetShop*>(getParent());
  eng::NodePtr keep = sharedFromThis();
  if (shop) {
    shop->refreshGrid();
    shop->removeChildByTag(kTagBuyOverlay);
    auto overlay = eng::create<BuyOverlay>();
    petparts::makeModal(*overlay);
    const eng::Vec2 c = VisibleRect::center();
    petparts::addDim(*overlay);
    petparts::addPanel(*overlay, "jiugong1.png", {500, 560}, c);
    petparts::addPanel(*overlay, "jiugong2.png", {440, 330}, {c.x, c.y + 30});
    auto title = petparts::picture("w_buySuccessText.png");
    title->setPosition(c.x, c.y + 275);
    overlay->addChild(title, 3);
    auto light = petparts::picture("z_LastHitBacLight.png");
    light->setPosition(c.x, c.y + 30);
    light->setScale(0.8f);
    light->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 50)));
    overlay->addChild(light, 2);
    auto congrats = petparts::picture("h_buy_cheng_gong.png");
    congrats->setPosition(c.x, c.y + 165);
    overlay->addChild(congrats, 4);
    auto picture = petparts::picture(petparts::numbered("h_pet_%d.png", position));
    picture->setScale(1.5f);
    picture->setPosition(c.x, c.y + 10);
    overlay->addChild(picture, 3);
    // The overlay owns the button, so a shared pointer in its callback would form a cycle and the
    // overlay would never be freed. The dialog is not captured either, since it is removed before
    // OK can be pressed.
    std::weak_ptr<BuyOverlay> weakOverlay = overlay;
    auto ok = STBButton::create("h_sure_off.png", "h_sure_off.png", {c.x, c.y - 200}, [weakOverlay](STBButton*) {
      auto shown = weakOverlay.lock();
      // A further press after the overlay has left the shop does nothing, so the notification
      // below is not posted twice.
      if (!shown || !shown->getParent()) return;
      petparts::sound(petparts::kSoundButton);
      shown->removeFromParent();
      petparts::post(Notify::kPetLayerShielded, 1);
    });
    auto menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->addChild(ok, 0, kTagBuyOverlayOk);
    overlay->addChild(menu, 5);
    shop->addChild(overlay, 10, kTagBuyOverlay);
  }
  removeFromParent();
}
