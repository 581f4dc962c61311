#pragma once
// Brings the engine up and down: the director on a backend, the caches and services, in a
// fixed order, so tests can start a fresh engine for every case.
#include <memory>
#include <string>
#include <vector>

#include "eng/Backend.h"

namespace eng {

struct EngineConfig {
  std::vector<std::string> searchPaths;  // asset folders, first match wins
  std::string writablePath;              // settings and downloads
  BackendConfig backend;
};

class Engine {
 public:
  // False (logged) when the backend cannot start. The backend is owned by the engine.
  static bool init(std::unique_ptr<Backend> backend, const EngineConfig& config);
  static void shutdown();
  static bool isRunning();
  static Backend* backend();
};

}  // namespace eng
