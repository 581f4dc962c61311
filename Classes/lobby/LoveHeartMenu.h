#pragma once
// The hearts panel of the main board, the ready board and the settlement: five heart slots, the
// countdown to the next free heart (or the hearts held above five) and the way to the heart
// shop. On the ready board it also spends the heart a round costs.
#include <memory>
#include <string>

#include "eng/Node.h"

namespace eng {
class Menu;
class LabelAtlas;
}  // namespace eng
class STBButton;

class LoveHeartMenu : public eng::Node {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kShineEvery = 200;  // frames
  // Children of the panel: the slots are 0 to 4.
  static constexpr int kTagBoard = 20;
  static constexpr int kTagPlus = 21;   // "GameFont/x_Heart.png"
  static constexpr int kTagLabel = 22;  // countdown or hearts above five
  static constexpr int kTagMenu = 23;
  static constexpr int kTagFlyingHeart = 13;
  static constexpr int kTagShine = 100;
  // The plus button, in its menu.
  static constexpr int kTagAddButton = 100;
  // The pink heart inside a slot.
  static constexpr int kTagPink = 1;

  static std::shared_ptr<LoveHeartMenu> create() { return eng::create<LoveHeartMenu>(); }
  bool init() override;

  void setBlock(bool enable);
  // Spends one heart and, once its flight has ended, lets the round start (afterHHeartLoveAnimation).
  // The caller has checked that there is a heart to spend.
  void playHeartLoveAnimation();
  void afterHHeartLoveAnimation();
  void buttonOver(STBButton* button);
  void update(float dt) override;

  // What the label shows for a heart count (the countdown below five, the extra hearts above).
  static std::string labelText(int hearts);
  // Where the spent heart flies, in the panel's space.
  eng::Vec2 flightTarget() const;

  int getShownCount() const { return shownCount_; }
  int getShineIndex() const { return shineIndex_; }
  int getFrameCounter() const { return frameCounter_; }
  bool isSlotPink(int slot) const;
  eng::LabelAtlas* getLabel() const { return label_; }
  eng::Menu* getMenu() const { return menu_; }

 private:
  void fillSlot(int slot);
  void emptySlot(int slot);
  void playShine(int slot);

  int shownCount_ = 0;
  int shineIndex_ = 0;
  int frameCounter_ = 0;
  float slotWidth_ = 0;
  eng::LabelAtlas* label_ = nullptr;
  eng::Menu* menu_ = nullptr;
};
