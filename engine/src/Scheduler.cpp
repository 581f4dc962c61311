#include "eng/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
constexpr double kTimeSlack = 1e-6;  // see the actions: 6 frames of 1/60 s make 0.1 s
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Entry& Scheduler::entryFor(const void* target, bool paused) {
  auto it = entries_.find(target);
  if (it != entries_.end()) return *it->second;
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->paused = paused;
  Entry& ref = *e;
  entries_.emplace(target, std::move(e));
  order_.push_back(target);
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
  auto it = entries_.find(target);
  if (it == entries_.end()) return;
  auto& timers = it->second->timers;
  for (auto& t : timers)
    if (t->key == key) t->removed = true;
  if (!updating_)
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->removed; }), timers.end());
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
  auto it = entries_.find(target);
  if (it == entries_.end()) return false;
  for (auto& t : it->second->timers)
    if (!t->removed && t->key == key) return true;
  return false;
}

void Scheduler::scheduleUpdate(const void* target, Callback fn, int priority, bool paused) {
  if (!target || !fn) return;
  Entry& e = entryFor(target, paused);
  e.updateFn = std::move(fn);
  if (!e.hasUpdate || e.updatePriority != priority) updateOrderDirty_ = true;
  e.updatePriority = priority;
  if (!e.hasUpdate) e.updateArrival = arrival_++;
  e.hasUpdate = true;
}

void Scheduler::unscheduleUpdate(const void* target) {
  auto it = entries_.find(target);
  if (it == entries_.end()) return;
  it->second->hasUpdate = false;
  updateOrderDirty_ = true;
  if (!updating_) it->second->updateFn = nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  auto it = entries_.find(target);
  if (it == entries_.end()) return;
  if (updating_) {
    // The entry may be in use up the stack; disarm it and let update() drop it.
    for (auto& t : it->second->timers) t->removed = true;
    it->second->hasUpdate = false;
    updateOrderDirty_ = true;
    return;
  }
  updateOrderDirty_ = true;
  entries_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
}

void Scheduler::unscheduleAll() {
  std::vector<const void*> targets = order_;
  for (auto* t : targets) unscheduleAllForTarget(t);
}

void Scheduler::pauseTarget(const void* target) {
  auto it = entries_.find(target);
  if (it != entries_.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  auto it = entries_.find(target);
  if (it != entries_.end()) it->second->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
  auto it = entries_.find(target);
  return it != entries_.end() && it->second->paused;
}

size_t Scheduler::timerCount() const {
  size_t n = 0;
  for (auto& [k, e] : entries_)
    for (auto& t : e->timers)
      if (!t->removed) ++n;
  return n;
}

void Scheduler::update(float rawDt) {
  const float dt = rawDt * timeScale_;
  updating_ = true;
  const std::vector<const void*> order = order_;

  // Per-frame updates, lower priority first, then in the order they were scheduled. Entries
  // are not freed while updating_ is set, so the cached pointers stay valid through the loop.
  if (updateOrderDirty_) {
    updateOrder_.clear();
    for (auto* target : order) {
      auto it = entries_.find(target);
      if (it != entries_.end() && it->second->hasUpdate) updateOrder_.push_back(it->second.get());
    }
    std::stable_sort(updateOrder_.begin(), updateOrder_.end(), [](Entry* a, Entry* b) {
      return a->updatePriority != b->updatePriority ? a->updatePriority < b->updatePriority
                                                    : a->updateArrival < b->updateArrival;
    });
    updateOrderDirty_ = false;
  }
  const std::vector<Entry*> updates = updateOrder_;
  for (Entry* e : updates) {
    if (!e->hasUpdate || e->paused) continue;  // unscheduled or paused by an earlier callback
    Callback fn = e->updateFn;                 // the call may replace or drop the stored function
    if (fn) fn(dt);
  }

  for (auto* target : order) {
    auto it = entries_.find(target);
    if (it == entries_.end()) continue;
    Entry* e = it->second.get();
    if (e->paused || e->timers.empty()) continue;
    const auto timers = e->timers;  // callbacks may add or remove timers
    for (auto& t : timers) {
      if (t->removed) continue;
      auto again = entries_.find(target);
      if (again == entries_.end() || again->second.get() != e || e->paused) break;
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
  // Drop what was removed during the step.
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto& timers = it->second->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->removed; }), timers.end());
    if (!it->second->hasUpdate) it->second->updateFn = nullptr;
    if (timers.empty() && !it->second->hasUpdate && !it->second->paused) {
      const void* target = it->first;
      updateOrderDirty_ = true;
      order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
