#include "eng/Action.h"

#include <algorithm>

#include "eng/Node.h"

namespace eng {

namespace {
// Frame times are sums of 1/60 s; a microsecond of slack lets 60 of them make exactly 1 s.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// ---- ActionInterval -----------------------------------------------------------------------

void ActionInterval::initWithDuration(float d) {
  duration_ = d;
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

bool ActionInterval::isDone() const { return elapsed_ + kTimeSlack >= duration_; }

double ActionInterval::getOvershoot() const { return std::max(0.0, elapsed_ - duration_); }

void ActionInterval::step(float dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  }
  elapsed_ += dt;
  double t = duration_ <= 0 ? 1.0 : elapsed_ / duration_;
  if (elapsed_ + kTimeSlack >= duration_) t = 1.0;
  update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

// ---- ActionInstant ------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  done_ = true;
  update(1);
}

// ---- ActionManager ------------------------------------------------------------------------

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Entry* ActionManager::find(Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(const ActionPtr& action, Node* target, bool paused) {
  if (!action || !target) return;
  Entry* e = find(target);
  if (!e) {
    entries_.push_back(std::make_unique<Entry>());
    e = entries_.back().get();
    e->target = target;
    e->paused = paused;
    byTarget_[target] = e;
  }
  // The same action object cannot run twice at once; a second run restarts nothing.
  if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) return;
  e->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  Node* target = action->getTarget();
  Entry* e = target ? find(target) : nullptr;
  if (!e) {
    for (auto& en : entries_) {
      if (en->removed) continue;
      for (auto& a : en->actions)
        if (a.get() == action) e = en.get();
    }
  }
  if (!e) return;
  for (auto& a : e->actions) {
    if (a.get() == action) {
      ActionPtr keep = std::move(a);
      keep->stop();
      needsCompact_ = true;
      bury(std::move(keep));
      break;
    }
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Entry* e = find(target);
  if (!e) return;
  for (auto& a : e->actions) {
    if (a && a->getTag() == tag) {
      ActionPtr keep = std::move(a);
      keep->stop();
      needsCompact_ = true;
      bury(std::move(keep));
      break;
    }
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Entry* e = find(target);
  if (!e) return;
  byTarget_.erase(target);
  e->removed = true;
  auto actions = std::move(e->actions);
  e->actions.clear();
  for (auto& a : actions)
    if (a) a->stop();
  needsCompact_ = true;
  for (auto& a : actions)
    if (a) bury(std::move(a));
}

void ActionManager::removeAllActions() {
  std::vector<Node*> targets;
  for (auto& e : entries_)
    if (!e->removed) targets.push_back(e->target);
  for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
  Entry* e = find(target);
  if (!e) return nullptr;
  for (auto& a : e->actions)
    if (a && a->getTag() == tag) return a.get();
  return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
  Entry* e = find(target);
  if (!e) return 0;
  return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return a != nullptr; }));
}

size_t ActionManager::numberOfRunningActions() const {
  size_t n = 0;
  for (auto& e : entries_)
    if (!e->removed) n += numberOfRunningActionsInTarget(e->target);
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Entry* e = find(target)) e->paused = false;
}

// Removals only mark what they take away; the list is swept once a frame, after the step, since a
// frame that removes many nodes would otherwise sweep it once for each of them.
void ActionManager::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  for (auto& e : entries_)
    if (!e->removed) e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
  for (auto& e : entries_)
    if (!e->removed && e->actions.empty()) {
      byTarget_.erase(e->target);
      e->removed = true;
    }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->removed; }), entries_.end());
}

// An action taken away while the list is being stepped may be the one stepping (a callback that
// removes its own sequence or node): it lives on until the step is over.
void ActionManager::bury(ActionPtr action) {
  if (updating_) graveyard_.push_back(std::move(action));
}

void ActionManager::update(float dt) {
  updating_ = true;
  // Entries added during this step wait for the next frame.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->removed || e->paused) continue;
    const size_t n = e->actions.size();
    for (size_t k = 0; k < n && !e->removed; ++k) {
      // Not a counted copy: whatever takes it away during the step keeps it in the graveyard.
      Action* a = e->actions[k].get();
      if (!a) continue;
      a->step(dt);
      if (e->removed) break;
      if (k < e->actions.size() && e->actions[k].get() == a && a->isDone()) {
        ActionPtr done = std::move(e->actions[k]);
        done->stop();
        needsCompact_ = true;
        bury(std::move(done));
      }
      if (e->paused) break;
    }
  }
  updating_ = false;
  // Freed outside the step; freeing one may free nodes that take their own actions away.
  std::vector<ActionPtr> dead;
  dead.swap(graveyard_);
  dead.clear();
  compact();  // only does work when something finished or was removed
}

}  // namespace eng
