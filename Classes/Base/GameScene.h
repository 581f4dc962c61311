#pragma once
// The round's scene: the round director (tag 1) and the round HUD (tag 2) play in it.
#include "eng/Layer.h"

class GameScene : public eng::Layer {
 public:
  static constexpr int kTagDirector = 1;
  static constexpr int kTagHud = 2;

  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<GameScene> create() { return eng::create<GameScene>(); }
  bool init() override;

  void keyBackClicked() override;
};
