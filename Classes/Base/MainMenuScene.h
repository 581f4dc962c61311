#pragma once
// The main menu scene's frame: its background. The boards and panels join it as they are built.
#include "eng/Layer.h"

class MainMenuScene : public eng::Layer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<MainMenuScene> create() { return eng::create<MainMenuScene>(); }
  bool init() override;
};
