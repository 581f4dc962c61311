#pragma once
// The round's scene. The round director and the HUD join it as they are built.
#include "eng/Layer.h"

class GameScene : public eng::Layer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<GameScene> create() { return eng::create<GameScene>(); }
  bool init() override;
};
