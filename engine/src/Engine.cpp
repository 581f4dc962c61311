/*
 * Starts and stops the engine around one global backend. init brings the backend up first, because
 * the director keeps a reference to it and the audio engine is given its device; shutdown
 * therefore releases it after both of them.
 */
#include "eng/Engine.h"

#include "eng/AudioDevice.h"
#include "eng/AudioEngine.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TextureCache.h"
#include "eng/UserDefault.h"

namespace eng {

namespace {
std::unique_ptr<Backend> gBackend;
std::unique_ptr<Director> gDirectorOwner;
}  // namespace

bool Engine::init(std::unique_ptr<Backend> backend, const EngineConfig& config) {
  // A second init restarts the engine, and the old one is gone even if the new backend then fails
  // to start.
  if (gBackend) shutdown();
  if (!backend) return false;
  if (!backend->init(config.backend)) {
    log("engine: the backend could not start");
    return false;
  }
  gBackend = std::move(backend);
  auto* files = FileUtils::getInstance();
  files->setSearchPaths(config.searchPaths);
  if (!config.writablePath.empty()) files->setWritablePath(config.writablePath);
  gDirectorOwner = std::make_unique<Director>(*gBackend);
  AudioEngine::getInstance()->setDevice(&gBackend->audio());
  return true;
}

void Engine::shutdown() {
  // Replies must not arrive into a world that is going away: the HTTP client goes first.
  HttpClient::destroyInstance();
  // The running scenes leave here, while the caches and services released below are still there
  // for them to use.
  gDirectorOwner.reset();
  NotificationCenter::destroyInstance();
  UserDefault::destroyInstance();
  AudioEngine::destroyInstance();
  SpriteFrameCache::destroyInstance();
  TextureCache::destroyInstance();
  FileUtils::destroyInstance();
  if (gBackend) gBackend->shutdown();
  gBackend.reset();
  resetLogOnce();
}

bool Engine::isRunning() { return gBackend != nullptr; }
Backend* Engine::backend() { return gBackend.get(); }

}  // namespace eng
