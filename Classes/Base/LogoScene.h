#pragma once
// The studio logo, then the game logo; meanwhile nothing else runs. Ends in the loading scene.
#include "eng/Layer.h"
#include "eng/Sprite.h"

class LogoScene : public eng::Layer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<LogoScene> create() { return eng::create<LogoScene>(); }
  bool init() override;

  // The sheets loaded at the end of the sequence, list and picture.
  static const std::vector<std::pair<std::string, std::string>>& preloadedSheets();

 private:
  void showGameLogo();
  void preload();
  void finish();
};
