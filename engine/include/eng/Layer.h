#pragma once
// Layers: full-screen nodes that can take touches and the back key.
#include "eng/Node.h"
#include "eng/Touch.h"

namespace eng {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
 public:
  static std::shared_ptr<Layer> create() { return eng::create<Layer>(); }
  bool init() override;
  ~Layer() override;

  // Registration happens while the layer is on screen (enter) and ends when it leaves (exit).
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setTouchPriority(int priority);
  int getTouchPriority() const { return touchPriority_; }
  // Targeted (one touch at a time, may swallow) or standard (all touches).
  void setTouchMode(bool targeted, bool swallows = true);
  bool isSwallowsTouches() const { return swallows_; }
  void setKeypadEnabled(bool on);
  bool isKeypadEnabled() const { return keypadEnabled_; }

  void onEnter() override;
  void onExit() override;

 protected:
  void registerWithTouchDispatcher();

 private:
  bool touchEnabled_ = false;
  int touchPriority_ = 0;
  bool targeted_ = true;
  bool swallows_ = true;
  bool keypadEnabled_ = false;
};

}  // namespace eng
