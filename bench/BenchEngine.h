#pragma once
// The headless engine with an empty running scene, for as long as one benchmark runs.
#include <memory>

#include "eng/Director.h"
#include "eng/Engine.h"
#include "headless/HeadlessBackend.h"

struct EngineUp {
  EngineUp() {
    eng::EngineConfig cfg;
    cfg.searchPaths = {QUILLET_ASSET_DIR};
    eng::Engine::init(std::make_unique<eng::HeadlessBackend>(), cfg);
    scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
  }
  ~EngineUp() { eng::Engine::shutdown(); }
  EngineUp(const EngineUp&) = delete;
  EngineUp& operator=(const EngineUp&) = delete;
  std::shared_ptr<eng::Scene> scene;
};
