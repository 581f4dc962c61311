#pragma once
// The panel between the main menu and a round: the props to bring, the bullet and its upgrade,
// the ways to the pet shop, options and mail, and Start. Start spends a heart, may offer a
// boost, asks the server to start the round and, when it agrees, hands the props to the round
// director and enters the game scene. It stands over the main menu (tag 3) or, after a round,
// over the round screen (tag 7).
#include <memory>
#include <string>
#include <vector>

#include "Base/Blockable.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"
#include "pets_shops/PETDATA.h"

namespace eng {
class Menu;
class LabelAtlas;
class Sprite;
}  // namespace eng
class STBButton;
class DialogBase;
class LoveHeartMenu;

class ReadyBoard : public eng::Layer, public Blockable {
 public:
  // Buttons by tag.
  static constexpr int kTagBack = 100;
  static constexpr int kTagStart = 101;
  static constexpr int kTagUpBullet = 104;
  static constexpr int kTagOption = 105;
  static constexpr int kTagEmail = 106;
  static constexpr int kTagPetShop = 109;
  // Children of the board.
  static constexpr int kTagBackground = 1;
  static constexpr int kTagMenu = 2;
  static constexpr int kTagPropList = 3;
  static constexpr int kTagHearts = 4;
  static constexpr int kTagBulletPanel = 5;
  static constexpr int kTagTopMenu = 6;
  // Children of the bullet panel.
  static constexpr int kTagBulletLV = 1;
  static constexpr int kTagBulletGrade = 2;
  static constexpr int kTagBulletHurt = 3;
  static constexpr int kTagBulletAttack = 4;
  static constexpr int kTagBuffPlus = 5;
  static constexpr int kTagBuffAttack = 6;
  static constexpr int kTagPetPlus = 10;    // 10, 12, ... one pair per bullet pet
  static constexpr int kTagPetAttack = 11;  // 11, 13, ...
  // Children of the upgrade button.
  static constexpr int kTagUpgradePrice = 1;
  static constexpr int kTagUpgradeDiscount = 2;
  static constexpr int kTagUpgradeGlow = 3;
  // Child of the mail button.
  static constexpr int kTagEmailBadge = 1;
  // The panel's size.
  static constexpr float kPanelWidth = 640, kPanelHeight = 1000;
  // The slide-in speed, in units per second.
  static constexpr float kSlideSpeed = 4500;

  // Where a Start stands.
  enum StartState {
    START_IDLE,      // Start may be pressed
    START_SPENDING,  // the heart flies, perhaps an offer is open: the request is not sent yet
    START_SENT,      // the start request is on its way
    START_STARTED,   // the server agreed: the round is entered
  };

  static std::shared_ptr<ReadyBoard> create() { return eng::create<ReadyBoard>(); }
  ReadyBoard();
  ~ReadyBoard() override;
  bool init() override;

  // Slides the board from where it was put to (0, 0), then hides the main board.
  void showReadyBoard();
  float slideSeconds() const;
  void setvisualBegin();
  void setBlock(bool enable) override;
  bool isBlocked() const { return !enabled_; }
  int getTotalSpend() const;

  // --- buttons ------------------------------------------------------------------------------
  void buttonOver(STBButton* button);
  void backBeginBoard();
  void upBulletLevel();
  // Start from its first step (the button).
  void gameStart();
  // Start from the heart check on: the tutorial's "guid_gameSTART" and the button after it
  // stored the best score.
  void spendAndStart();

  // --- notifications ----------------------------------------------------------------------
  void startGame(const eng::NotificationPayload& payload);
  void sendSpendForGame(const eng::NotificationPayload& payload);
  void freshBulletInfo(const eng::NotificationPayload& payload);
  void freshBulletInfoByPet(const eng::NotificationPayload& payload);
  void freshEmailNums(const eng::NotificationPayload& payload);
  void guid_gotoGame(const eng::NotificationPayload& payload);
  void guid_gotoOption(const eng::NotificationPayload& payload);
  void guid_uplevelBullet(const eng::NotificationPayload& payload);

  // --- the rules --------------------------------------------------------------------------
  // The start request's prop text: the props in order, then 111 and 112 for the offers the
  // round director holds.
  static std::string splistPro(const std::vector<int>& props);
  // The upgrade price as shown and checked: the price x the bullet discount, truncated.
  static int bulletUpgradePrice();
  // The attack with the attack buff, 0 while the buff is off.
  static int buffAttack(int attack);
  // The attack of each deployed bullet pet, in line-up order.
  static std::vector<int> petAttacks(int attack, const std::vector<PETDATA>& pets);

  void setPetVec(const std::vector<PETDATA>& pets) { pets_ = pets; }
  const std::vector<PETDATA>& getPetVec() const { return pets_; }
  StartState getStartState() const { return startState_; }
  DialogBase* getPropList() const { return propList_; }
  LoveHeartMenu* getHeartsPanel() const { return hearts_; }
  eng::Menu* getMenu() const { return menu_; }
  eng::Node* getBulletPanel() const { return bulletPanel_; }
  STBButton* getButton(int tag) const;

  void update(float dt) override;

 private:
  void addObservers();
  void addBackground();
  void addPropList();
  void addHearts();
  void addButtons();
  void addBulletPanel();
  void addTopButtons();
  void drawBulletPanel();
  void drawUpgradePrice();

  std::vector<PETDATA> pets_;
  StartState startState_ = START_IDLE;
  bool enabled_ = true;
  eng::Node* background_ = nullptr;
  eng::Menu* menu_ = nullptr;
  eng::Menu* topMenu_ = nullptr;
  DialogBase* propList_ = nullptr;
  LoveHeartMenu* hearts_ = nullptr;
  eng::Node* bulletPanel_ = nullptr;
  eng::Sprite* upgradeGlow_ = nullptr;
  eng::Sprite* petShopGlow_ = nullptr;
};
