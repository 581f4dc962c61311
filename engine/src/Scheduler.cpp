#include "eng/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
constexpr double kTimeSlack = 1e-6;  // see the actions: 6 frames of 1/60 s make 0.1 s
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Entry* Scheduler::live(const void* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

Scheduler::Entry& Scheduler::entryFor(const void* target, bool paused) {
  if (Entry* e = live(target)) return *e;
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->paused = paused;
  Entry& ref = *e;
  byTarget_.emplace(target, &ref);
  order_.push_back(std::move(e));
  return ref;
}

void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat,
                         float delay, bool paused) {
  if (!target || !fn) return;
  Entry& e = entryFor(target, paused);
  for (auto& t : e.timers) {
    if (!t->removed && t->key == key) {
      // Scheduling a live key again changes its interval, as a player of the old timer expects.
      t->interval = std::max(0.0f, interval);
      t->fn = std::move(fn);
      return;
    }
  }
  auto t = std::make_shared<Timer>();
  t->key = key;
  t->fn = std::move(fn);
  t->interval = std::max(0.0f, interval);
  t->delay = std::max(0.0f, delay);
  t->useDelay = delay > 0;
  t->repeat = repeat;
  e.timers.push_back(std::move(t));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
  Entry* e = live(target);
  if (!e) return;
  auto& timers = e->timers;
  for (auto& t : timers)
    if (t->key == key) t->removed = true;
  if (!updating_)
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->removed; }), timers.end());
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
  Entry* e = live(target);
  if (!e) return false;
  for (auto& t : e->timers)
    if (!t->removed && t->key == key) return true;
  return false;
}

void Scheduler::scheduleUpdate(const void* target, Callback fn, int priority, bool paused) {
  if (!target || !fn) return;
  Entry& e = entryFor(target, paused);
  e.updateFn = std::move(fn);
  if (e.hasUpdate) {
    if (e.updatePriority != priority) updateOrderDirty_ = true;
    e.updatePriority = priority;
    return;
  }
  e.updatePriority = priority;
  e.updateArrival = arrival_++;
  e.hasUpdate = true;
  // The newest update runs last among its priority: it joins the end while that keeps the order.
  if (!e.listed && !updateOrderDirty_ && (updateOrder_.empty() || updateOrder_.back()->updatePriority <= priority)) {
    updateOrder_.push_back(&e);
    e.listed = true;
  } else {
    updateOrderDirty_ = true;
  }
}

void Scheduler::unscheduleUpdate(const void* target) {
  Entry* e = live(target);
  if (!e) return;
  e->hasUpdate = false;
  if (!updating_) e->updateFn = nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  Entry* e = live(target);
  if (!e) return;
  // The entry may be in use up the stack: it is disarmed here and freed by the next sweep.
  byTarget_.erase(target);
  e->dead = true;
  for (auto& t : e->timers) t->removed = true;
  e->hasUpdate = false;
  if (!updating_) {
    e->timers.clear();
    e->updateFn = nullptr;
  }
}

void Scheduler::unscheduleAll() {
  std::vector<const void*> targets;
  for (auto& e : order_)
    if (!e->dead) targets.push_back(e->target);
  for (auto* t : targets) unscheduleAllForTarget(t);
}

void Scheduler::pauseTarget(const void* target) {
  if (Entry* e = live(target)) e->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  if (Entry* e = live(target)) e->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
  Entry* e = live(target);
  return e && e->paused;
}

size_t Scheduler::timerCount() const {
  size_t n = 0;
  for (auto& e : order_)
    for (auto& t : e->timers)
      if (!t->removed && !e->dead) ++n;
  return n;
}

void Scheduler::update(float rawDt) {
  const float dt = rawDt * timeScale_;
  updating_ = true;
  // Entries registered during this step wait for the next frame.
  const size_t registered = order_.size();

  // Per-frame updates, lower priority first, then in the order they were scheduled.
  if (updateOrderDirty_) {
    for (Entry* e : updateOrder_) e->listed = false;
    updateOrder_.clear();
    for (auto& e : order_)
      if (e->hasUpdate) {
        updateOrder_.push_back(e.get());
        e->listed = true;
      }
    std::stable_sort(updateOrder_.begin(), updateOrder_.end(), [](Entry* a, Entry* b) {
      return a->updatePriority != b->updatePriority ? a->updatePriority < b->updatePriority
                                                    : a->updateArrival < b->updateArrival;
    });
    updateOrderDirty_ = false;
  }
  const size_t updates = updateOrder_.size();
  for (size_t i = 0; i < updates; ++i) {
    Entry* e = updateOrder_[i];
    if (!e->hasUpdate || e->paused) continue;  // unscheduled or paused by an earlier callback
    Callback fn = e->updateFn;                 // the call may replace or drop the stored function
    if (fn) fn(dt);
  }

  for (size_t i = 0; i < registered; ++i) {
    Entry* e = order_[i].get();
    if (e->dead || e->paused || e->timers.empty()) continue;
    const auto timers = e->timers;  // callbacks may add or remove timers
    for (auto& t : timers) {
      if (t->removed) continue;
      if (e->dead || e->paused) break;
      t->elapsed += dt;
      bool fire;
      if (t->useDelay) {
        fire = t->elapsed + kTimeSlack >= t->delay;
        if (fire) {
          t->elapsed -= t->delay;
          t->useDelay = false;
        }
      } else {
        fire = t->elapsed + kTimeSlack >= t->interval;
        if (fire) t->elapsed = std::max(0.0, t->elapsed - t->interval);
      }
      if (!fire) continue;
      // At most once per frame: whatever is left over waits for the next frames.
      if (t->useDelay == false && t->elapsed + kTimeSlack >= t->interval && t->interval > 0)
        t->elapsed = std::min(t->elapsed, t->interval * 2);
      const bool last = t->repeat != kForever && t->fired >= t->repeat;
      ++t->fired;
      if (last) t->removed = true;
      Callback fn = t->fn;
      fn(static_cast<float>(t->interval > 0 ? t->interval : dt));
    }
  }

  updating_ = false;
  sweep();
}

// Drops what was removed during the step, and the entries left with nothing to do.
void Scheduler::sweep() {
  updateOrder_.erase(std::remove_if(updateOrder_.begin(), updateOrder_.end(),
                                    [](Entry* e) {
                                      if (e->hasUpdate) return false;
                                      e->listed = false;
                                      return true;
                                    }),
                     updateOrder_.end());
  for (auto& e : order_) {
    auto& timers = e->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->removed; }), timers.end());
    if (!e->hasUpdate) e->updateFn = nullptr;
    if (!e->dead && timers.empty() && !e->hasUpdate && !e->paused) {
      byTarget_.erase(e->target);
      e->dead = true;
    }
  }
  order_.erase(std::remove_if(order_.begin(), order_.end(), [](const auto& e) { return e->dead; }), order_.end());
}

}  // namespace eng
