#pragma once
// The loading scene's frame: background and logo. Logging in happens here once the server layer
// exists.
#include "eng/Layer.h"

class LoadingGame : public eng::Layer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<LoadingGame> create() { return eng::create<LoadingGame>(); }
  bool init() override;
};
