#pragma once
// A fresh headless engine per test: virtual clock, a temporary writable folder, the asset pack
// on the search path. Time moves only through advance(), in 1/60 s frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/Node.h"
#include "headless/HeadlessBackend.h"

namespace engtest {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto base = std::filesystem::temp_directory_path() /
                ("quillet-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    tempDir_ = base.string();
    auto backend = std::make_unique<eng::HeadlessBackend>();
    backend_ = backend.get();
    eng::EngineConfig cfg;
    cfg.searchPaths = {tempDir_ + "/assets", QUILLET_ASSET_DIR};
    cfg.writablePath = tempDir_ + "/writable";
    std::filesystem::create_directories(tempDir_ + "/assets");
    ASSERT_TRUE(eng::Engine::init(std::move(backend), cfg));
    director_ = eng::Director::getInstance();
  }
  void TearDown() override {
    eng::Engine::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }

  static constexpr double kFrame = 1.0 / 60;
  // Runs whole frames until `seconds` have passed (rounded to the nearest frame).
  void advance(double seconds) {
    long frames = static_cast<long>(seconds * 60 + 0.5);
    for (long i = 0; i < frames; ++i) frame();
  }
  void frame() {
    backend_->virtualClock().advanceMicros(16667);
    director_->mainLoop(static_cast<float>(kFrame));
  }
  eng::Scene* scene() {
    if (!director_->getRunningScene()) director_->runWithScene(eng::Scene::create());
    return director_->getRunningScene();
  }
  // Touches go straight to the dispatcher (no frame needed).
  void touchDown(eng::Vec2 p, int id = 0) { director_->touchBegan(id, p); }
  void touchMove(eng::Vec2 p, int id = 0) { director_->touchMoved(id, p); }
  void touchUp(eng::Vec2 p, int id = 0) { director_->touchEnded(id, p); }
  void tap(eng::Vec2 p, int id = 0) {
    touchDown(p, id);
    touchUp(p, id);
  }
  // Writes a file into the test's own asset folder; returns its full path.
  std::string writeAsset(const std::string& name, const std::string& bytes) {
    auto path = std::filesystem::path(tempDir_) / "assets" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A PNG signature and header chunk of the given size: all the headless backend reads.
  std::string writePng(const std::string& name, int w, int h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&b](uint32_t v) {
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xff));
    };
    be32(13);
    b += "IHDR";
    be32(static_cast<uint32_t>(w));
    be32(static_cast<uint32_t>(h));
    b += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC: not checked by the size reader
    return writeAsset(name, b);
  }

  eng::HeadlessBackend* backend_ = nullptr;
  eng::Director* director_ = nullptr;
  std::string tempDir_;

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
};

}  // namespace engtest
