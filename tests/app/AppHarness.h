#pragma once
// Boots the real game on the headless backend in a temporary data folder, with the virtual clock
// and the generated asset pack, and drives it as a player would. Destroying the harness tears the
// game's singletons and the engine down, so every test starts from a fresh world.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "eng/AudioEngine.h"
#include "eng/NotificationCenter.h"
#include "eng/Types.h"

namespace eng {
class Node;
class Scene;
class HeadlessBackend;
class Director;
}  // namespace eng
class AppDelegate;

class AppHarness {
 public:
  struct Options {
    // Local wall-clock start of the virtual clock (seconds since the epoch).
    long long startEpochSeconds = 1798797600;  // 2027-01-01 10:00 UTC
    bool launch = true;                        // run the launch handler at once
  };
  AppHarness();
  explicit AppHarness(const Options& options);
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  void launch();
  // Whole 1/60 s frames until `seconds` have passed (rounded to the nearest frame).
  void advance(double seconds);
  void frame();
  // Runs frames until `pred` holds or `maxSeconds` pass; true when it held.
  template <class Pred>
  bool advanceUntil(Pred pred, double maxSeconds) {
    for (long i = 0, n = static_cast<long>(maxSeconds * 60 + 0.5); i < n; ++i) {
      if (pred()) return true;
      frame();
    }
    return pred();
  }

  eng::Scene* scene() const;
  // A node found from the running scene through a path of tags.
  eng::Node* find(std::initializer_list<int> tags) const;
  // Taps the centre of a node's on-screen rectangle: finger down, a frame, finger up, a frame.
  bool tap(const eng::Node* node);
  void tapPoint(eng::Vec2 designPoint);
  void backKey();
  void enterBackground();
  void enterForeground();

  const std::vector<eng::NotificationCenter::Post>& posts() const;
  const std::vector<eng::AudioEngine::Call>& audioCalls() const;
  std::vector<std::string> audio(const std::string& op) const;
  const std::string& dataDir() const { return dataDir_; }
  eng::HeadlessBackend& backend() const { return *backend_; }
  eng::Director& director() const;

 private:
  Options options_;
  std::string root_, dataDir_;
  eng::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<AppDelegate> app_;
};
