#pragma once
// A layer for the widget suites that counts the touches it is offered and may take them, to show
// which handler a touch reached.
#include "eng/Layer.h"
#include "eng/Touch.h"

namespace engtest {

class ProbeLayer : public eng::Layer {
 public:
  bool takes = true;
  int began = 0, ended = 0;
  bool onTouchBegan(eng::Touch*) override {
    ++began;
    return takes;
  }
  void onTouchEnded(eng::Touch*) override { ++ended; }
};

}  // namespace engtest
