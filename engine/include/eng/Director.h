#pragma once
// The director runs frames. Each frame: input the backend polled, per-frame updates and timers,
// actions, finished HTTP replies, then drawing. Everything runs on this one thread.
#include <functional>
#include <memory>
#include <vector>

#include "eng/Backend.h"
#include "eng/Node.h"
#include "eng/Types.h"

namespace eng {

class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
class Clock;

enum class ResolutionPolicy { ShowAll, ExactFit, NoBorder };

class Director : public InputSink {
 public:
  // The one director. Created by Engine::init and destroyed by Engine::shutdown.
  static Director* getInstance();

  explicit Director(Backend& backend);
  ~Director() override;

  Backend& backend() { return backend_; }
  Clock& clock();
  Scheduler& getScheduler() { return *scheduler_; }
  ActionManager& getActionManager() { return *actions_; }
  TouchDispatcher& getTouchDispatcher() { return *touch_; }
  KeypadDispatcher& getKeypadDispatcher() { return *keypad_; }

  // --- scenes -----------------------------------------------------------------------------
  void runWithScene(const std::shared_ptr<Scene>& scene);
  void replaceScene(const std::shared_ptr<Scene>& scene);
  // Fades the old scene out to `color`, then the new one in, over `duration` seconds in all.
  // Input is held back while the fade runs.
  void replaceSceneWithFade(const std::shared_ptr<Scene>& scene, float duration, Color3B color = {0, 0, 0});
  // The scene that overlays belong on: during a fade, the incoming scene.
  Scene* getRunningScene() const;
  std::shared_ptr<Scene> getRunningScenePtr() const;
  bool isInTransition() const { return transition_ != nullptr; }
  void end() { endRequested_ = true; }
  bool isEndRequested() const { return endRequested_; }

  // --- time -------------------------------------------------------------------------------
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation();
  bool isAnimating() const { return animating_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  unsigned long getTotalFrames() const { return frames_; }

  // --- view -------------------------------------------------------------------------------
  void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return design_; }
  Size getWinSize() const { return design_; }
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  // Scale and offset from design space to frame pixels (show-all letter-box).
  float getViewScale() const;
  Vec2 getViewOffset() const;
  Vec2 frameToDesign(Vec2 framePixelTopLeft) const;

  void purgeCachedData();

  // --- frames -----------------------------------------------------------------------------
  // Runs one frame of dt seconds (the caller has advanced the clock). Does nothing but poll
  // input while the animation loop is stopped.
  void mainLoop(float dt);
  // Any thread: queues `fn` for the start of the next frame, before input, in the order queued.
  // Work queued while the queue runs waits for the frame after. Dropped when the director goes.
  static void runOnMainThread(std::function<void()> fn);
  static size_t mainThreadQueueSize();
  // Lifecycle events the backend reported (background/foreground/quit).
  void setAppEventHandler(std::function<void(AppEvent)> h) { appEventHandler_ = std::move(h); }
  // Keeps a removed node alive until the end of the frame, so a node that removes itself from
  // inside its own callback is not destroyed under its own feet.
  void retainUntilEndOfFrame(NodePtr node);

  // InputSink
  void touchBegan(int id, Vec2 p) override;
  void touchMoved(int id, Vec2 p) override;
  void touchEnded(int id, Vec2 p) override;
  void backKey() override;
  void textInput(const std::string& utf8) override;
  void keyEdit(int key) override;
  void appEvent(AppEvent e) override;
  // Text typed while an edit box has the focus goes to this receiver.
  void setTextReceiver(std::function<void(const std::string&)> onText, std::function<void(int)> onKey);
  void clearTextReceiver();

 private:
  class FadeTransition;
  void setNextScene(std::shared_ptr<Scene> scene);
  void drawScene();

  Backend& backend_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<TouchDispatcher> touch_;
  std::unique_ptr<KeypadDispatcher> keypad_;
  std::shared_ptr<Scene> running_;
  std::shared_ptr<FadeTransition> transition_;
  std::vector<NodePtr> graveyard_;
  std::function<void(AppEvent)> appEventHandler_;
  std::function<void(const std::string&)> textReceiver_;
  std::function<void(int)> keyReceiver_;
  Size design_{720, 1280};
  ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
  double interval_ = 1.0 / 60;
  unsigned long frames_ = 0;
  bool paused_ = false;
  bool animating_ = true;
  bool displayStats_ = false;
  bool endRequested_ = false;
};

}  // namespace eng
