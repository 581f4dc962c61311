#pragma once
// The tutorial of a new player: two help pictures, then a chain of steps that each point a finger
// at one button of the screen underneath and show one sentence. It lies over the whole scene and
// takes every touch, so only what the current step offers reacts; pressing it makes the real
// screen act through its notification, so the board, the options and help run their own rules.
// The last step marks the player as no longer new and starts the first round.
#include <memory>
#include <string>

#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class Menu;
class Label;
class Sprite;
}  // namespace eng
class STBButton;

class freshmanGuide : public eng::Layer {
 public:
  // The tutorial's own buttons, one per row of the chain.
  static constexpr int kTagGotoRead = 100;
  static constexpr int kTagGotoOption = 101;
  static constexpr int kTagGotoQDA = 102;
  static constexpr int kTagBackMain = 103;
  static constexpr int kTagUpBullet = 104;
  static constexpr int kTagStart = 105;
  // Its children.
  static constexpr int kTagDim = 1;
  static constexpr int kTagPicture = 2;
  static constexpr int kTagTextBox = 3;
  static constexpr int kTagMenu = 4;
  static constexpr int kTagFinger = 5;
  static constexpr int kTagRipple = 6;
  static constexpr int kTagCell = 10;  // 10, 11, 12: the copies of the first three prop cells
  // Children of the text box and of the upgrade button.
  static constexpr int kTagText = 1;
  static constexpr int kTagUpgradePrice = 1;
  static constexpr int kTagUpgradeDiscount = 2;
  static constexpr int kTouchPriority = -130;
  static constexpr int kMenuTouchPriority = -131;
  static constexpr float kTextSize = 40;
  // Seconds without help on screen while the chain waits for it to close.
  static constexpr float kHelpGrace = 1.0f;

  static std::shared_ptr<freshmanGuide> create() { return eng::create<freshmanGuide>(); }
  freshmanGuide();
  ~freshmanGuide() override;
  bool init() override;

  // 1 and 2: the help pictures; 4: the button rows; 5, 6, 7: the prop cells; 8: the upgrade; 9:
  // the start.
  int getCurrentFram() const { return step_; }
  // Which button row of step 4 is showing (0 .. 3), -1 outside them.
  int getRow() const { return row_; }
  // Between the help button and help closing.
  bool isWaitingForHelp() const { return waitingForHelp_; }
  std::string getText() const;
  // The button the current step offers, null when it offers none.
  STBButton* getButton() const;
  eng::Node* getCell(int index) const;

  void buttonOver(STBButton* button);
  // "guid_backoption": help was closed; the chain goes on to the way back.
  void changleItem4(const eng::NotificationPayload& payload);
  // The finger and the ripple at `point` (design space); `over` is what they point at.
  void palyAni(eng::Node* over, eng::Vec2 point);
  // A copy of the ready board's prop cell `index`, chosen or not.
  void addCell(int index, bool selected);

  // Where the real buttons and cells stand once their screens have settled.
  static eng::Vec2 buttonPlace(int tag);
  static eng::Rect cellRect(int index);

  bool onTouchBegan(eng::Touch* touch) override;
  void update(float dt) override;

 private:
  void showRow(int tag);
  void clearButton();
  void setText(const char* text, eng::Vec2 near);
  void showPicture(int n);
  bool somethingAbove() const;

  int step_ = 0;
  int row_ = -1;
  bool waitingForHelp_ = false;
  float withoutHelp_ = 0;
  eng::Menu* menu_ = nullptr;
  eng::Node* textBox_ = nullptr;
  eng::Label* text_ = nullptr;
};
