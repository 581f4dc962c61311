/*
 * Builds a lobby panel out of child nodes and walks the start of a round through a small state
 * machine. init() places the background first, because the later parts take their positions from
 * it, and the buttons before the bullet panel, whose drawing also writes the price on the upgrade
 * button. Taps come in through buttonOver() and messages from other screens through notifications,
 * and both lead to the same methods. A start passes from spendAndStart() to sendSpendForGame() to
 * startGame(), with startState_ deciding which of them may act, and setBlock(true) returns a
 * failed request to idle. The raw child pointers own nothing: the node tree keeps those nodes
 * alive.
 */
#include "lobby/ReadyBoard.h"
#include "Base/GameUtils.h"

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "lobby/DialogBase.h"
#include "lobby/LoveHeartMenu.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "ui/STBButton.h"

namespace {

// Effect numbers for playOneEffect(). Start has its own, the other buttons share one, and the
// upgrade sound is added when the purchase request goes out.
constexpr int kSoundButton = 32;
constexpr int kSoundStart = 47;
constexpr int kSoundUpgrade = 36;
// Key of the attack buff in GameDataManager. Both the bonus value and whether it is drawn depend
// on it.
constexpr int kBuffAttack = 2;
// The reason the bullet-upgrade frame is recorded with.
constexpr int kBulletUpReward = 1;
// init() loads this sheet before it builds anything, since picture() finds frames by name in the
// cache.
constexpr const char* kSheet = "plistR_11.plist";
constexpr const char* kSheetPicture = "plistR_11.png";

// The frame must already be in the cache: callers use the returned sprite at once, without a null
// check.
eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// Anchored at its left middle, so a longer number grows to the right and the caller can put the
// next item at x plus the label's width.
eng::NodePtr attackDigits(int value) {
  auto label = eng::LabelAtlas::create(std::to_string(value), "GameFont/xx_shanghaishuzi.png", 21, 27, '0');
  label->setAnchorPoint({0, 0.5f});
  return label;
}

UserManager* user() { return UserManager::shareManager(); }
void post(const char* name, const eng::NotificationPayload& payload = {}) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

}  // namespace

ReadyBoard::ReadyBoard() = default;

ReadyBoard::~ReadyBoard() {
  // The observers hold a bare this, so they must be gone before the board is.
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

bool ReadyBoard::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture);
  // Has to come before addBulletPanel(), which draws the pet bonuses from this list at once.
  setPetVec(PetManager::shareManager()->getPetInfo());
  addObservers();
  addBackground();
  addPropList();
  addHearts();
  addButtons();
  // Must follow addButtons(): the drawing ends in drawUpgradePrice(), which looks up the upgrade
  // button and silently does nothing when it is not there yet.
  addBulletPanel();
  addTopButtons();
  scheduleUpdate();
  return true;
}

// ---- building -------------------------------------------------------------------------------

void ReadyBoard::addObservers() {
  auto* nc = eng::NotificationCenter::getInstance();
  // Wraps a member function as an observer. Registering under this as the key is what lets the
  // destructor remove all of them in one call.
  auto on = [this, nc](const char* name, void (ReadyBoard::*handler)(const eng::NotificationPayload&)) {
    nc->addObserver(this, name, [this, handler](const eng::NotificationPayload& p) { (this->*handler)(p); });
  };
  on(Notify::kStartGame, &ReadyBoard::startGame);
  on(Notify::kSendSpendForGame, &ReadyBoard::sendSpendForGame);
  on(Notify::kFreshBulletInfo, &ReadyBoard::freshBulletInfo);
  on(Notify::kFreshbulletinfoBypet, &ReadyBoard::freshBulletInfoByPet);
  on(Notify::kEmailNewRead, &ReadyBoard::freshEmailNums);
  on(Notify::kGuidGameStart, &ReadyBoard::guid_gotoGame);
  on(Notify::kGuidGotoOption, &ReadyBoard::guid_gotoOption);
  on(Notify::kGuidUpBullet, &ReadyBoard::guid_uplevelBullet);
}

void ReadyBoard::addBackground() {
  auto panel = picture("Background/x_readyBoardBac.png");
  const eng::Vec2 c = VisibleRect::center();
  // The tutorial repeats this offset as kReadyPanelOffsetY, so the two must change together. With
  // the screen centre at y 640 the panel's centre is at 620, its top at 1120 and its bottom at
  // 120, counted with kPanelHeight and not with the picture's own size.
  panel->setPosition(c.x, c.y - 20);
  addChild(panel, 0, kTagBackground);
  background_ = panel.get();
}

void ReadyBoard::addPropList() {
  auto list = DialogBase::create();
  const eng::Vec2 c = VisibleRect::center();
  // The list's top stands a little below the panel's top, under the hearts.
  const float top = background_->getPositionY() + kPanelHeight / 2 - 120;
  // The position is the list's lower left corner, hence half the width to the left and the full
  // height down. freshmanGuide::cellRect() counts on the same top edge, 120 below the panel's.
  list->setPosition(c.x - DialogBase::kTableWidth / 2, top - DialogBase::kTableHeight);
  addChild(list, 2, kTagPropList);
  propList_ = list.get();
}

void ReadyBoard::addHearts() {
  auto hearts = LoveHeartMenu::create();
  const float top = background_->getPositionY() + kPanelHeight / 2;
  // Level with the option and mail buttons, which also stand 60 below the top.
  hearts->setPosition(VisibleRect::center().x - 145, top - 60);
  addChild(hearts, 3, kTagHearts);
  hearts_ = hearts.get();
}

void ReadyBoard::addButtons() {
  const float cx = VisibleRect::center().x;
  const float bottom = background_->getPositionY() - kPanelHeight / 2;
  // The bullet panel uses the same height, so the bullet's figures and these two buttons form one
  // row. freshmanGuide::buttonPlace() repeats the places of Start and the upgrade button.
  const float bulletY = bottom + 265;
  // One handler serves the four buttons and tells them apart by tag, so a new button needs a tag
  // and a case in buttonOver().
  auto press = [this](STBButton* b) { buttonOver(b); };
  auto back = STBButton::create("x_selectProBackDown.png", "x_selectProBackDown.png", {cx - 190, bottom + 95}, press);
  back->setTag(kTagBack);
  auto start = STBButton::create("h_begin_off.png", "h_begin_off.png", {cx + 110, bottom + 95}, press);
  start->setTag(kTagStart);
  runPulse(start.get());
  auto up = STBButton::create("x_goLevelUp.png", "x_goLevelUp.png", {cx + 110, bulletY}, press);
  up->setTag(kTagUpBullet);
  auto pet = STBButton::create("h_pet_shop_menu.png", "h_pet_shop_menu.png", {cx + 250, bulletY}, press);
  pet->setTag(kTagPetShop);

  // The glows stand behind the two buttons that lead somewhere new.
  auto glowUp = picture("x_BulletUpguang.png");
  glowUp->setPosition(up->getPosition());
  glowUp->setScale(1.6f);
  // Layer 3 is below the menu's 4, which keeps the glow behind its button.
  addChild(glowUp, 3);
  upgradeGlow_ = glowUp.get();
  auto glowPet = picture("x_BulletUpguang.png");
  glowPet->setPosition(pet->getPosition());
  addChild(glowPet, 3);
  petShopGlow_ = glowPet.get();

  auto menu = eng::Menu::create({back, start, up, pet});
  // With the menu at the origin, button positions are also board positions. The glows rely on this
  // when they copy them.
  menu->setPosition(0, 0);
  addChild(menu, 4, kTagMenu);
  menu_ = menu.get();
}

void ReadyBoard::addBulletPanel() {
  // An empty node that stays for the life of the board; drawBulletPanel() only replaces its
  // children, and its coordinates are relative to this node.
  auto panel = eng::Node::create();
  const float bottom = background_->getPositionY() - kPanelHeight / 2;
  panel->setPosition(VisibleRect::center().x - 280, bottom + 265);
  addChild(panel, 3, kTagBulletPanel);
  bulletPanel_ = panel.get();
  drawBulletPanel();
}

void ReadyBoard::addTopButtons() {
  const float cx = VisibleRect::center().x;
  const float top = background_->getPositionY() + kPanelHeight / 2;
  auto press = [this](STBButton* b) { buttonOver(b); };
  auto option = STBButton::create("x_SetButtonUp.png", "x_SetButtonUp.png", {cx + 188, top - 60}, press);
  option->setTag(kTagOption);
  auto mail = STBButton::create("x_EmailButtonDown.png", "x_EmailButtonDown.png", {cx + 274, top - 60}, press);
  mail->setTag(kTagEmail);
  auto badge = picture("h_emailRedIcon_little.png");
  const eng::Size ms = mail->getContentSize();
  // In the mail button's own coordinates: 10 in from its upper right corner.
  badge->setPosition(ms.width - 10, ms.height - 10);
  mail->addChild(badge, 5, kTagEmailBadge);
  // The badge is hidden, not left out, when there is no new mail, so freshEmailNums() has only to
  // switch its visibility.
  badge->setVisible(user()->getEmailNums() > 0);
  auto menu = eng::Menu::create({option, mail});
  menu->setPosition(0, 0);
  addChild(menu, 4, kTagTopMenu);
  topMenu_ = menu.get();
}

// ---- the bullet panel ----------------------------------------------------------------------

int ReadyBoard::bulletUpgradePrice() {
  // The label, the check in upBulletLevel() and the tutorial's copy of the button share this
  // result, so what is shown is what is checked. A price of 99 at a discount of 0.5 gives 49.5,
  // cut to 49.
  const float price = static_cast<float>(user()->getUserInfo().bulletUpgradePrice);
  return static_cast<int>(price * GameDataManager::sharedManager()->getZiDanDiscount());
}

// Gives only the part the buff adds, which the panel shows after a plus sign. With an attack of
// 120 and a buff value of 0.25 that is 30.
int ReadyBoard::buffAttack(int attack) {
  const bufferInf buff = GameDataManager::sharedManager()->getBufferInf(kBuffAttack);
  if (!buff.active) return 0;
  return static_cast<int>(static_cast<float>(attack) * buff.value);
}

// skillValue is a percentage, and fractions are cut for each pet separately: an attack of 50 with
// skillValue 25 gives 12.5, so 12. Pets with other skills are skipped, so the result can be
// shorter than the line-up and its indexes do not match it.
std::vector<int> ReadyBoard::petAttacks(int attack, const std::vector<PETDATA>& pets) {
  std::vector<int> out;
  for (const PETDATA& pet : pets)
    if (pet.skillType == PETSKILL_BULLET_DAMAGE)
      out.push_back(static_cast<int>(static_cast<float>(attack) * pet.skillValue / 100));
  return out;
}

// Draws the whole panel anew from the current user data, buff and pets_. It runs at init(), after
// an upgrade and after the pet shop closes, so it must be repeatable.
void ReadyBoard::drawBulletPanel() {
  if (!bulletPanel_) return;
  // The number of bonuses can differ from one drawing to the next, and the tags are used again, so
  // nothing of the old drawing may stay.
  bulletPanel_->removeAllChildren();
  const UserSelf me = user()->getUserInfo();
  auto place = [this](const eng::NodePtr& node, float x, float y, int tag) {
    node->setPosition(x, y);
    bulletPanel_->addChild(node, 1, tag);
  };
  auto bullet = picture("yx_zd.png");
  bullet->setScale(1.6f);
  place(bullet, 30, 0, eng::kInvalidTag);
  place(picture("x_LV.png"), 78, 22, kTagBulletLV);
  auto grade = eng::LabelAtlas::create(std::to_string(me.bulletGrade), "GameFont/xx_sz_4.png", 17, 27, '0');
  grade->setAnchorPoint({0, 0.5f});
  place(grade, 106, 22, kTagBulletGrade);
  place(picture("x_SelectHurt.png"), 86, -22, kTagBulletHurt);
  auto attack = attackDigits(me.bulletAttack);
  place(attack, 120, -22, kTagBulletAttack);

  // The bonuses follow one another after the attack.
  float x = 120 + attack->getContentSize().width + 14;
  // Puts a plus sign and a number at x, then moves x past them. If x is 197 and the number is 42
  // wide, the sign stands at 197, the number at 211 and the next bonus starts at 269.
  auto bonus = [&](int value, int plusTag, int valueTag) {
    place(picture("GameFont/xx_h_task.png"), x, -22, plusTag);
    auto digits = attackDigits(value);
    place(digits, x + 14, -22, valueTag);
    x += 14 + digits->getContentSize().width + 16;
  };
  if (GameDataManager::sharedManager()->getBufferInf(kBuffAttack).active)
    bonus(buffAttack(me.bulletAttack), kTagBuffPlus, kTagBuffAttack);
  // Counts bullet pets only, so the tag pairs have no gaps when other pets stand between them.
  int n = 0;
  for (int value : petAttacks(me.bulletAttack, pets_)) {
    bonus(value, kTagPetPlus + 2 * n, kTagPetAttack + 2 * n);
    ++n;
  }
  // The price hangs on the upgrade button, outside the panel that was just emptied, so it needs
  // its own refresh.
  drawUpgradePrice();
}

void ReadyBoard::drawUpgradePrice() {
  STBButton* up = getButton(kTagUpBullet);
  if (!up) return;
  // Both old marks go first: the price would otherwise be drawn over the last one, and a discount
  // that has ended would keep its mark.
  up->removeChildByTag(kTagUpgradePrice);
  up->removeChildByTag(kTagUpgradeDiscount);
  const eng::Size s = up->getContentSize();
  auto price = eng::LabelAtlas::create(std::to_string(bulletUpgradePrice()), "GameFont/xx_sz_4.png", 17, 27, '0');
  price->setAnchorPoint({0.5f, 0.5f});
  // A negative y in the button's coordinates puts the price just below its lower edge.
  price->setPosition(s.width / 2, -14);
  up->addChild(price, 2, kTagUpgradePrice);
  // The discount is a factor on the price, so 1 means full price and gets no mark.
  if (GameDataManager::sharedManager()->getZiDanDiscount() < 1.0f) {
    auto mark = picture("x_dazhe.png");
    mark->setPosition(s.width - 8, s.height - 4);
    up->addChild(mark, 3, kTagUpgradeDiscount);
  }
}

// Looks through both menus, so a button's tag has to be unique across the two. The result is null
// for an unknown tag or before the menus are built, and callers check for that.
STBButton* ReadyBoard::getButton(int tag) const {
  if (menu_)
    if (auto* b = dynamic_cast<STBButton*>(menu_->getChildByTag(tag))) return b;
  if (topMenu_) return dynamic_cast<STBButton*>(topMenu_->getChildByTag(tag));
  return nullptr;
}

// ---- showing and shielding -------------------------------------------------------------------

float ReadyBoard::slideSeconds() const { return (VisibleRect::bottom().y + 0.7f * kPanelHeight + 1000) / kSlideSpeed; }

// The time does not depend on how far away the board was put. With the screen's bottom at y 0 it
// is (0 + 700 + 1000) / 4500, about 0.38 seconds.
void ReadyBoard::showReadyBoard() {
  runAction(eng::Sequence::create(
      {eng::MoveTo::create(slideSeconds(), {0, 0}), eng::CallFunc::create([this] { setvisualBegin(); })}));
}

// backBeginBoard() posts the same message with 1 to bring the main board back.
void ReadyBoard::setvisualBegin() { post(Notify::kMainSceneSetVisual, 0); }

// The argument is the reverse of the name: true lets touches in, false shuts them out. Both menus,
// the props and the hearts follow together, so that none of them stays live while the others are
// shut.
void ReadyBoard::setBlock(bool enable) {
  enabled_ = enable;
  if (menu_) menu_->setEnabled(enable);
  if (topMenu_) topMenu_->setEnabled(enable);
  if (propList_) propList_->setBlock(enable);
  if (hearts_) hearts_->setBlock(enable);
  // Touch comes back while the start request is out only when it failed (the failure frame
  // unshields): the heart has been given back, so Start may be pressed again.
  if (enable && startState_ == START_SENT) startState_ = START_IDLE;
}

// The mints that backBeginBoard() gives back; 0 when there is no prop list.
int ReadyBoard::getTotalSpend() const { return propList_ ? propList_->getTotalSpend() : 0; }

// Runs each frame and hides the glow of a button for as long as that button is held down. The glow
// returns by itself on release.
void ReadyBoard::update(float) {
  eng::MenuItem* held = menu_ ? menu_->getSelectedItem() : nullptr;
  if (upgradeGlow_) upgradeGlow_->setVisible(!held || held->getTag() != kTagUpBullet);
  if (petShopGlow_) petShopGlow_->setVisible(!held || held->getTag() != kTagPetShop);
}

// ---- buttons ----------------------------------------------------------------------------------

void ReadyBoard::buttonOver(STBButton* button) {
  if (!button) return;
  const int tag = button->getTag();
  // Played before the switch, so it is heard even if the action then refuses, as gameStart() does
  // while a start is under way.
  MusicManager::sharedManager()->playOneEffect(tag == kTagStart ? kSoundStart : kSoundButton);
  auto* screens = SceneManager::sharedManager();
  switch (tag) {
    case kTagBack: backBeginBoard(); break;
    case kTagStart: gameStart(); break;
    case kTagUpBullet: upBulletLevel(); break;
    case kTagOption: screens->showOption(); break;
    case kTagEmail: screens->showEmailBox(); break;
    case kTagPetShop: screens->showPetBox(); break;
    default: break;
  }
}

void ReadyBoard::backBeginBoard() {
  // A board without a parent has already been taken down. Leaving here keeps a second call from
  // paying the mints back twice.
  if (!getParent()) return;
  // Removing the board may drop the last reference to it.
  eng::NodePtr keep = sharedFromThis();
  // Must happen while the prop list still exists, as the total is read from it. The refresh is
  // posted afterwards, so listeners find the new amount.
  user()->addMintNums(getTotalSpend());
  post(Notify::kShopFreshdata);
  // Over the round screen the removal goes through GameUI; over the main menu the board removes
  // itself and also has the main board shown, which setvisualBegin() had hidden.
  if (SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME) {
    if (GameUI* screen = GameUI::sharedManager()) screen->removeReadyBoard();
    post(Notify::kMainLayerShielded, 1);
  } else {
    removeFromParent();
    post(Notify::kMainLayerShielded, 1);
    post(Notify::kMainSceneSetVisual, 1);
  }
}

void ReadyBoard::upBulletLevel() {
  const UserSelf me = user()->getUserInfo();
  auto* screens = SceneManager::sharedManager();
  // The grade limit comes before the price, so a player at the top grade gets that message even
  // without enough mints.
  if (me.bulletGrade >= me.bulletMaxGrade) {
    screens->showTk(FRAME_BULLETBEST, REWARD_BUY);
    return;
  }
  auto* data = GameDataManager::sharedManager();
  // The result frame is chosen before the request is sent, because freshBulletInfo() reads these
  // three values back when its notification arrives.
  data->setLingQuFrameType(FRAME_BULLETUP);
  data->setLingQuRewardType(kBulletUpReward);
  data->setLingQuNum(0);
  if (me.mints >= bulletUpgradePrice()) {
    // The upgrade uses the prop purchase request with propId -1. No mints are taken off and no
    // grade is raised here; the panel changes when freshBulletInfo() redraws it.
    HttpManager::getInstance()->HttpSendData(HTTP_BUYPROP, HttpManager::formatQuery("uid=%d&propId=%d", {me.uid, -1}));
    MusicManager::sharedManager()->playOneEffect(kSoundUpgrade);
  } else {
    screens->showTk(FRAME_NOMINT, REWARD_BUY);
  }
}

void ReadyBoard::gameStart() {
  // Checked here as well as in spendAndStart(), so that a second tap cannot overwrite the stored
  // best score.
  if (startState_ != START_IDLE) return;
  GameDirector::sharedManager()->setBestScoreBefore(user()->getUserInfo().bestScore);
  spendAndStart();
}

void ReadyBoard::spendAndStart() {
  // One Start at a time: a second tap while the heart flies, an offer is open or the request is
  // out would spend a second heart on the same round.
  if (startState_ != START_IDLE) return;
  // The state stays idle in this case, so Start works again once the player has a heart.
  if (user()->getUserOwnLoveHeartNums() <= 0) {
    SceneManager::sharedManager()->showTk(FRAME_NOLOVEHEART, REWARD_BUY);
    return;
  }
  // Set before the animation starts, since sendSpendForGame() acts only in this state. The next
  // step is not called from here: it waits for kSendSpendForGame.
  startState_ = START_SPENDING;
  post(Notify::kMainLayerShielded, 0);
  if (hearts_) hearts_->playHeartLoveAnimation();
}

// ---- notifications ------------------------------------------------------------------------------

std::string ReadyBoard::splistPro(const std::vector<int>& props) {
  GameDirector* director = GameDirector::sharedManager();
  return HttpManager::startGamePropText(props, director->getIsTuiSongZiDan(), director->getIsTuiSongTeShuCube());
}

void ReadyBoard::sendSpendForGame(const eng::NotificationPayload&) {
  // A repeated notification finds the state already moved on and sends no second request.
  if (startState_ != START_SPENDING || !propList_) return;
  // Set before the request goes out, so that a later setBlock(true) finds it and returns to idle.
  // The setBlock(false) below leaves it alone.
  startState_ = START_SENT;
  const std::string props = splistPro(propList_->getSelectPropsVector());
  HttpManager::getInstance()->HttpSendData(HTTP_STARTGAME,
                                           HttpManager::formatQuery("uid=%d&prop=%s", {user()->getUid(), props}));
  // An offer that closed has unshielded the layer: while the request is out, Back would leave a
  // round paid for on the server that nobody enters. The reply's failure unshields us again.
  setBlock(false);
}

void ReadyBoard::startGame(const eng::NotificationPayload&) {
  // A retry from the connection frame may bring the answer after the board went back to idle;
  // only a round already entered is not entered again.
  if (startState_ == START_STARTED || !propList_) return;
  startState_ = START_STARTED;
  // The choice is handed over before the scene changes, because the list that holds it belongs to
  // this board.
  GameDirector::sharedManager()->setToolVec(propList_->getSelectPropsVector());
  auto* screens = SceneManager::sharedManager();
  // After a round the game scene is already running, so only the state and the props change here.
  if (screens->getCurrentScene() != SCENE_GAME) screens->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
}

void ReadyBoard::freshBulletInfo(const eng::NotificationPayload&) {
  auto* data = GameDataManager::sharedManager();
  SceneManager::sharedManager()->showTk(static_cast<FRAMETYPE>(data->getLingQuFrameType()),
                                        static_cast<REWARDTYPE>(data->getLingQuRewardType()), data->getLingQuNum(), -1,
                                        "", false, "", 0);
  // Reads the user data afresh, so grade, attack and price change together.
  drawBulletPanel();
}

void ReadyBoard::freshBulletInfoByPet(const eng::NotificationPayload&) {
  // The pet shop has just closed: the pets on their sites may have changed.
  setPetVec(PetManager::shareManager()->getPetInfo());
  // pets_ is a copy, so the panel shows a new line-up only after the list is set again and
  // redrawn.
  drawBulletPanel();
}

void ReadyBoard::freshEmailNums(const eng::NotificationPayload&) {
  // Does nothing if the mail button or its badge cannot be found.
  STBButton* mail = getButton(kTagEmail);
  if (eng::Node* badge = mail ? mail->getChildByTag(kTagEmailBadge) : nullptr)
    badge->setVisible(user()->getEmailNums() > 0);
}

// The tutorial posts this after it has removed itself. The state and heart checks apply here just
// as they do for the button.
void ReadyBoard::guid_gotoGame(const eng::NotificationPayload&) { spendAndStart(); }

void ReadyBoard::guid_gotoOption(const eng::NotificationPayload&) { SceneManager::sharedManager()->showOption(); }

// Takes the same path as the button, so a tutorial player can also meet the top-grade or no-mints
// frame.
void ReadyBoard::guid_uplevelBullet(const eng::NotificationPayload&) { upBulletLevel(); }
