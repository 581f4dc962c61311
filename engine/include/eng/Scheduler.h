#pragma once
// Timers and per-frame updates, stepped by the director once per frame on the engine's clock.
// An interval timer fires at most once per frame and carries the remainder to the next frames.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned kForever = 0xFFFFFFFEu;

  Scheduler();
  ~Scheduler();

  // `repeat` extra calls after the first (kForever for no end); a delay > 0 sets the first call.
  void schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat, float delay,
                bool paused);
  void unschedule(const void* target, const std::string& key);
  bool isScheduled(const void* target, const std::string& key) const;
  // Per-frame updates run before timers, in order of priority (lower first), then registration.
  void scheduleUpdate(const void* target, Callback fn, int priority, bool paused);
  void unscheduleUpdate(const void* target);
  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();
  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  // Scales every dt handed to callbacks (1 = real time).
  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  void update(float dt);
  size_t timerCount() const;

 private:
  struct Timer {
    std::string key;
    Callback fn;
    double interval;
    double elapsed = 0;
    double delay;
    bool useDelay;
    unsigned repeat;
    unsigned fired = 0;
    bool removed = false;
  };
  struct Entry {
    const void* target;
    std::vector<std::shared_ptr<Timer>> timers;
    Callback updateFn;
    int updatePriority = 0;
    unsigned long updateArrival = 0;
    bool hasUpdate = false;
    bool paused = false;
    bool dead = false;    // unscheduled whole; freed by the next step's sweep
    bool listed = false;  // stands in updateOrder_
  };
  Entry& entryFor(const void* target, bool paused);
  Entry* live(const void* target) const;
  void sweep();
  // Every entry in registration order, for deterministic stepping; an entry is freed only by the
  // sweep at the end of a step, so pointers to it hold through a step and between steps.
  std::vector<std::unique_ptr<Entry>> order_;
  std::unordered_map<const void*, Entry*> byTarget_;  // the live entry of each target
  std::vector<Entry*> updateOrder_;  // per-frame updates in calling order; unscheduled ones are skipped
  bool updateOrderDirty_ = true;     // needs sorting again (a priority changed, an update came back)
  unsigned long arrival_ = 0;
  float timeScale_ = 1;
  bool updating_ = false;
};

}  // namespace eng
