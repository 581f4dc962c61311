#pragma once
// Fingers for the automatic player and the tour: presses, releases and the back key, delivered
// through the backend's own input on the next frame, the way a mouse or a phone's screen delivers
// them. Headless they are queued on the backend; on the window they are SDL mouse events.
#include <memory>

#include "eng/Types.h"

namespace eng {
class Backend;
}

class TouchInput {
 public:
  virtual ~TouchInput() = default;
  // Design points (720 x 1280, origin bottom left).
  virtual void press(eng::Vec2 p) = 0;
  virtual void release(eng::Vec2 p) = 0;
  virtual void back() = 0;
};

// The input for the engine's backend; null when the backend has no way to take injected input.
std::unique_ptr<TouchInput> makeTouchInput(eng::Backend& backend);
