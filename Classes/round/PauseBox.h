#pragma once
// The box the round shows while it is paused: continue, play again through the ready board, or
// leave to the main menu. It brings its own sheet and gives it back when it goes.
#include <memory>

#include "Base/Blockable.h"
#include "eng/Layer.h"

namespace eng {
class Menu;
}
class STBButton;

class PauseBox : public eng::Layer, public Blockable {
 public:
  // Children and button tags.
  static constexpr int kTagPanel = 1;
  static constexpr int kTagMenu = 2;
  static constexpr int kTagContinue = 100;
  static constexpr int kTagReplay = 101;
  static constexpr int kTagMainMenu = 102;

  static std::shared_ptr<PauseBox> create() { return eng::create<PauseBox>(); }
  bool init() override;
  ~PauseBox() override;

  void buttonOver(STBButton* button);
  void setBlock(bool enable) override;
  eng::Menu* getMenu() const { return menu_; }

 private:
  eng::Menu* menu_ = nullptr;
};
