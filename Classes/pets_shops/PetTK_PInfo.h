#pragma once
// The pet information dialog: picture, head, name, level, attack and skill of one pet, with
// what can be done with it in its state: buy it, upgrade it, put it on a site. The server
// decides every purchase; the dialog checks the balance before it asks and then shows what the
// reply brings.
#include <memory>
#include <optional>

#include "eng/Label.h"
#include "eng/Layer.h"
#include "eng/Menu.h"
#include "pets_shops/PETDATA.h"
#include "pets_shops/PetShop.h"

class STBButton;

class PetTK_PInfo : public eng::Layer {
 public:
  // Children.
  static constexpr int kTagContent = 1245;
  static constexpr int kTagButtons = 808;  // the button menu inside the content
  static constexpr int kTagCloseMenu = 807;
  static constexpr int kTagPicture = 5;
  static constexpr int kTagLevelUpFx = 5555;
  static constexpr int kTagPrice = 6;  // the price row: currency icon and number
  // Buttons by tag.
  static constexpr int kTagClose = 100;  // the close button, and the OK button of a finished pet
  static constexpr int kTagBuy = 300;
  static constexpr int kTagDeploy = 400;
  static constexpr int kTagUpgrade = 500;
  // The purchase-success overlay on the pet shop, and its OK button.
  static constexpr int kTagBuyOverlay = PetShop::kTagBuyOverlay;
  static constexpr int kTagBuyOverlayOk = 1000;

  static std::shared_ptr<PetTK_PInfo> create() { return eng::create<PetTK_PInfo>(); }
  bool init() override;
  ~PetTK_PInfo() override;

  // The pet at catalogue position `position` (from 1; the pet's id).
  void setNum(int position);
  int getNum() const { return position_; }
  void setPetInfo();
  // "petInfoShielded": false while a frame covers the dialog; the buttons do nothing then.
  void setTouchReht(bool on) { enabled_ = on; }
  bool isTouchOn() const { return enabled_; }

  // The replies: redraw after an upgrade; the purchase-success overlay after a buy.
  void petUP();
  void addBuyTK(int position);

  void buttonPressed(STBButton* button);
  eng::Node* getContent() const { return getChildByTag(kTagContent); }
  eng::Menu* getButtons() const;
  STBButton* getButton(int tag) const;
  eng::Label* getLevelLabel() const { return level_; }
  eng::Label* getAttackLabel() const { return attack_; }
  eng::Label* getSkillLabel() const { return skill_; }
  eng::Label* getPriceLabel() const { return price_; }

  bool onTouchBegan(eng::Touch*) override { return true; }

 private:
  std::optional<PETDATA> pet() const;
  void addButtons(const PETDATA& p);
  void addPrice(const PETDATA& p, eng::Vec2 at);
  void buy();
  void upgrade();
  void deploy();
  void close();
  // A copy of the old number that grows and fades over the label, which shows the new one.
  void popNumber(eng::Label* label, int value);

  int position_ = 0;
  bool enabled_ = true;
  eng::Label* level_ = nullptr;
  eng::Label* attack_ = nullptr;
  eng::Label* skill_ = nullptr;
  eng::Label* price_ = nullptr;
};
using PetTK_PInfoPtr = std::shared_ptr<PetTK_PInfo>;
