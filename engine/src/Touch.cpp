/*
 * Routes touches and the back and menu keys to registered delegates. A touch lives in active_ from
 * its beginning until it ends or is cancelled, and its phases go through dispatch: targeted
 * handlers come first, getting later phases only of touches they claimed, and standard handlers
 * follow unless a swallowing handler took the touch. Both dispatchers publish themselves in a
 * global pointer on construction, and through it delegates unregister when they are destroyed.
 */
#include "eng/Touch.h"

#include <algorithm>
#include <climits>

namespace eng {

namespace {
TouchDispatcher* gTouch = nullptr;
KeypadDispatcher* gKeypad = nullptr;
}  // namespace

// Held by shared pointer, so a snapshot in a running dispatch can still read the removed flag
// after the handler has left its list.
struct TouchDispatcher::Handler {
  TouchDelegate* delegate;
  int priority;
  bool swallows;
  unsigned long arrival;
  bool removed = false;
  std::vector<int> claimed;  // touch ids this handler took
};

TouchDelegate::~TouchDelegate() {
  // The handlers keep raw pointers, so a dying delegate must leave the lists, even in the middle
  // of a dispatch.
  if (gTouch) gTouch->removeDelegate(this);
}

TouchDispatcher::TouchDispatcher() { gTouch = this; }
TouchDispatcher::~TouchDispatcher() {
  // A dispatcher made later may have taken over the global, and that one must stay.
  if (gTouch == this) gTouch = nullptr;
}
TouchDispatcher* TouchDispatcher::current() { return gTouch; }

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallows) {
  if (!d) return;
  // Keeps a delegate to one entry across both lists. Adding it again drops its claims on running
  // touches and puts it behind others of equal priority.
  removeDelegate(d);
  targeted_.push_back(std::make_shared<Handler>(Handler{d, priority, swallows, arrival_++, false, {}}));
  dirty_ = true;
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* d, int priority) {
  if (!d) return;
  removeDelegate(d);
  standard_.push_back(std::make_shared<Handler>(Handler{d, priority, false, arrival_++, false, {}}));
  dirty_ = true;
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
  for (auto* list : {&targeted_, &standard_}) {
    for (auto& h : *list)
      if (h->delegate == d) h->removed = true;
    list->erase(std::remove_if(list->begin(), list->end(), [d](auto& h) { return h->delegate == d; }), list->end());
  }
}

void TouchDispatcher::removeAllDelegates() {
  for (auto* list : {&targeted_, &standard_}) {
    for (auto& h : *list) h->removed = true;
    list->clear();
  }
}

void TouchDispatcher::setPriority(TouchDelegate* d, int priority) {
  for (auto* list : {&targeted_, &standard_})
    for (auto& h : *list)
      if (h->delegate == d) {
        h->priority = priority;
        // Sorting waits for the next dispatch, so a running one keeps its order.
        dirty_ = true;
      }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* d) const { return getPriority(d) != INT_MIN; }

int TouchDispatcher::getPriority(const TouchDelegate* d) const {
  for (auto* list : {&targeted_, &standard_})
    for (auto& h : *list)
      if (h->delegate == d) return h->priority;
  // INT_MIN is the mark for "not registered", so it cannot serve as a real priority.
  return INT_MIN;
}

size_t TouchDispatcher::delegateCount() const { return targeted_.size() + standard_.size(); }

void TouchDispatcher::sortIfNeeded() {
  if (!dirty_) return;
  auto byPriority = [](const std::shared_ptr<Handler>& a, const std::shared_ptr<Handler>& b) {
    // Lower numbers go first and ties go by registration: priorities 0, -1, 0 run as the second,
    // the first, then the third.
    return a->priority != b->priority ? a->priority < b->priority : a->arrival < b->arrival;
  };
  std::stable_sort(targeted_.begin(), targeted_.end(), byPriority);
  std::stable_sort(standard_.begin(), standard_.end(), byPriority);
  dirty_ = false;
}

void TouchDispatcher::dispatch(TouchPhase phase, Touch* touch) {
  sortIfNeeded();
  // Work on snapshots: handlers may register or remove handlers (themselves included) while
  // they run; a removed handler is skipped from then on.
  auto targeted = targeted_;
  bool swallowed = false;
  const int id = touch->getId();
  for (auto& h : targeted) {
    if (h->removed) continue;
    if (phase == TouchPhase::Began) {
      if (h->delegate->onTouchBegan(touch)) {
        // The callback may have removed its own handler, in which case there is nobody left to
        // follow the touch.
        if (!h->removed) h->claimed.push_back(id);
        if (h->swallows) {
          swallowed = true;
          break;
        }
      }
    } else {
      auto it = std::find(h->claimed.begin(), h->claimed.end(), id);
      if (it == h->claimed.end()) continue;
      // The claim is released before the callback, which could change the list and make the
      // iterator invalid.
      if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) h->claimed.erase(it);
      if (phase == TouchPhase::Moved)
        h->delegate->onTouchMoved(touch);
      else if (phase == TouchPhase::Ended)
        h->delegate->onTouchEnded(touch);
      else
        h->delegate->onTouchCancelled(touch);
      // A handler that does not swallow lets the touch travel on, so several handlers can follow
      // the same one.
      if (h->swallows) {
        swallowed = true;
        break;
      }
    }
  }
  if (swallowed) return;
  // Copied after the targeted callbacks, so a standard handler they added gets this event already.
  auto standard = standard_;
  // Standard delegates take a list, but it holds a single touch: two fingers arrive as two calls.
  std::vector<Touch*> set{touch};
  for (auto& h : standard) {
    if (h->removed) continue;
    switch (phase) {
      case TouchPhase::Began: h->delegate->onTouchesBegan(set); break;
      case TouchPhase::Moved: h->delegate->onTouchesMoved(set); break;
      case TouchPhase::Ended: h->delegate->onTouchesEnded(set); break;
      case TouchPhase::Cancelled: h->delegate->onTouchesCancelled(set); break;
    }
  }
}

void TouchDispatcher::touchesBegan(int id, Vec2 p) {
  if (!enabled_) return;
  // A new touch with a live id replaces it (a lost "up" from the platform).
  active_.erase(std::remove_if(active_.begin(), active_.end(), [id](auto& t) { return t->getId() == id; }),
                active_.end());
  for (auto* list : {&targeted_, &standard_})
    for (auto& h : *list) h->claimed.erase(std::remove(h->claimed.begin(), h->claimed.end(), id), h->claimed.end());
  // Allocated separately, so the pointer passed to handlers stays valid when active_ grows.
  active_.push_back(std::make_unique<Touch>(id, p));
  Touch* t = active_.back().get();
  dispatch(TouchPhase::Began, t);
}

void TouchDispatcher::touchesMoved(int id, Vec2 p) {
  if (!enabled_) return;
  for (auto& t : active_)
    if (t->getId() == id) {
      t->moveTo(p);
      dispatch(TouchPhase::Moved, t.get());
      return;
    }
}

void TouchDispatcher::touchesEnded(int id, Vec2 p) {
  if (!enabled_) return;
  for (size_t i = 0; i < active_.size(); ++i)
    if (active_[i]->getId() == id) {
      // Taken out of active_ before the dispatch, so a callback that starts a touch with the same
      // id cannot destroy this one; it lives until the return.
      std::unique_ptr<Touch> t = std::move(active_[i]);
      active_.erase(active_.begin() + static_cast<long>(i));
      t->moveTo(p);
      dispatch(TouchPhase::Ended, t.get());
      return;
    }
}

// Unlike the other three, this works while the dispatcher is disabled, so touches that are still
// live can be closed.
void TouchDispatcher::touchesCancelled(int id, Vec2 p) {
  for (size_t i = 0; i < active_.size(); ++i)
    if (active_[i]->getId() == id) {
      std::unique_ptr<Touch> t = std::move(active_[i]);
      active_.erase(active_.begin() + static_cast<long>(i));
      t->moveTo(p);
      dispatch(TouchPhase::Cancelled, t.get());
      return;
    }
}

// ---- keypad -------------------------------------------------------------------------------

KeypadDelegate::~KeypadDelegate() {
  if (gKeypad) gKeypad->removeDelegate(this);
}

KeypadDispatcher::KeypadDispatcher() { gKeypad = this; }
KeypadDispatcher::~KeypadDispatcher() {
  if (gKeypad == this) gKeypad = nullptr;
}
KeypadDispatcher* KeypadDispatcher::current() { return gKeypad; }

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
  // Null and repeated registration are ignored, so a key press reaches a delegate once.
  if (d && std::find(delegates_.begin(), delegates_.end(), d) == delegates_.end()) delegates_.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
  delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), d), delegates_.end());
}

void KeypadDispatcher::dispatchBack() {
  // A callback may remove or destroy other delegates, so the loop walks a copy and looks up each
  // pointer in the real list before using it. Delegates added meanwhile wait for the next press.
  auto snapshot = delegates_;
  for (auto* d : snapshot)
    if (std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end()) d->keyBackClicked();
}

void KeypadDispatcher::dispatchMenu() {
  // The same copy and check as for the back key.
  auto snapshot = delegates_;
  for (auto* d : snapshot)
    if (std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end()) d->keyMenuClicked();
}

}  // namespace eng
