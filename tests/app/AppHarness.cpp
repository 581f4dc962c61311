/*
 * Starts the game without a window in a temporary folder of its own and moves it one frame at a
 * time. Input is queued on the backend and takes effect in the next frame, so each action here
 * queues an event and then runs a frame. The constructor brings up folder, clock, engine and
 * delegate in that order, and the destructor takes them down in reverse. Nodes, posts and sound
 * calls are read from the engine's singletons, so nothing obtained from them may be used after the
 * harness is gone.
 */
#include "AppHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Base/AppDelegate.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/Node.h"
#include "headless/HeadlessBackend.h"

namespace {
// Numbers the harnesses of one process; with the process id it gives each its own folder.
int gRun = 0;
}

AppHarness::AppHarness() : AppHarness(Options{}) {}

AppHarness::AppHarness(const Options& options) : options_(options) {
  root_ = (std::filesystem::temp_directory_path() /
           ("quillet-app-" + std::to_string(::getpid()) + "-" + std::to_string(gRun++)))
              .string();
  // A process id can come round again, so a folder left by an earlier run is cleared first.
  std::filesystem::remove_all(root_);
  dataDir_ = root_ + "/data";
  std::filesystem::create_directories(dataDir_);
  auto backend = std::make_unique<eng::HeadlessBackend>();
  // The engine takes over the backend below, so the plain pointer is kept for the clock and for
  // input.
  backend_ = backend.get();
  backend_->virtualClock().setEpochMicros(options.startEpochSeconds * 1000000);
  eng::EngineConfig cfg;
  cfg.searchPaths = {QUILLET_ASSET_DIR};
  cfg.writablePath = dataDir_;
  if (!eng::Engine::init(std::move(backend), cfg)) ADD_FAILURE() << "engine did not start";
  app_ = std::make_unique<AppDelegate>();
  // The handler uses this object and its delegate, so the destructor unhooks it before the
  // delegate goes.
  eng::Director::getInstance()->setAppEventHandler([this](eng::AppEvent e) {
    if (e == eng::AppEvent::EnterBackground) app_->applicationDidEnterBackground();
    if (e == eng::AppEvent::EnterForeground) app_->applicationWillEnterForeground();
  });
  if (options.launch) launch();
}

AppHarness::~AppHarness() {
  if (auto* d = eng::Director::getInstance()) d->setAppEventHandler(nullptr);
  app_.reset();
  eng::Engine::shutdown();
  std::error_code ec;
  // The form with an error code does not throw on a file error, which matters in a destructor.
  std::filesystem::remove_all(root_, ec);
}

void AppHarness::launch() { EXPECT_TRUE(app_->applicationDidFinishLaunching()); }

eng::Director& AppHarness::director() const { return *eng::Director::getInstance(); }

void AppHarness::frame() { eng::runOneFrame(1.0 / 60); }

void AppHarness::advance(double seconds) {
  // Adding a half rounds to the nearest frame: 0.05 s is 3 frames, and under half a frame is none.
  long frames = static_cast<long>(seconds * 60 + 0.5);
  for (long i = 0; i < frames; ++i) frame();
}

eng::Scene* AppHarness::scene() const { return director().getRunningScene(); }

// An empty path gives the scene itself; a tag not found gives null.
eng::Node* AppHarness::find(std::initializer_list<int> tags) const {
  eng::Node* n = scene();
  for (int t : tags) {
    if (!n) return nullptr;
    n = n->getChildByTag(t);
  }
  return n;
}

bool AppHarness::tap(const eng::Node* node) {
  // False means that no touch was sent; true does not say that the node reacted.
  if (!node || !node->isVisibleInTree()) return false;
  eng::Rect r = node->worldBoundingBox();
  tapPoint({r.midX(), r.midY()});
  return true;
}

void AppHarness::tapPoint(eng::Vec2 p) {
  backend_->queue(eng::ScriptedInput::touch(eng::ScriptedInput::Began, 0, p));
  frame();
  backend_->queue(eng::ScriptedInput::touch(eng::ScriptedInput::Ended, 0, p));
  frame();
}

void AppHarness::backKey() {
  backend_->queue(eng::ScriptedInput::back());
  frame();
}

void AppHarness::enterBackground() {
  backend_->queue(eng::ScriptedInput::app(eng::AppEvent::EnterBackground));
  frame();
}

void AppHarness::enterForeground() {
  backend_->queue(eng::ScriptedInput::app(eng::AppEvent::EnterForeground));
  frame();
}

const std::vector<eng::NotificationCenter::Post>& AppHarness::posts() const {
  return eng::NotificationCenter::getInstance()->postLog();
}

const std::vector<eng::AudioEngine::Call>& AppHarness::audioCalls() const {
  return eng::AudioEngine::getInstance()->calls();
}

std::vector<std::string> AppHarness::audio(const std::string& op) const {
  return eng::AudioEngine::getInstance()->namesOf(op);
}
