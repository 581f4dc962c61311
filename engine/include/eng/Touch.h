#pragma once
// Touch input. Targeted handlers are asked in priority order (lower first, then registration
// order); a handler takes a touch by returning true from its began, and a swallowing handler
// that takes it hides it from every handler after it. Standard handlers see every touch that
// no swallowing handler took.
#include <memory>
#include <vector>

#include "eng/Types.h"

namespace eng {

class Touch {
 public:
  Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}
  int getId() const { return id_; }
  // Points in design space (720 x 1280, y up).
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }
  void moveTo(Vec2 p) {
    previous_ = location_;
    location_ = p;
  }

 private:
  int id_;
  Vec2 location_, previous_, start_;
};

class TouchDelegate {
 public:
  virtual ~TouchDelegate();
  // Targeted handlers.
  virtual bool onTouchBegan(Touch* touch) { return false; }
  virtual void onTouchMoved(Touch* touch) {}
  virtual void onTouchEnded(Touch* touch) {}
  virtual void onTouchCancelled(Touch* touch) { onTouchEnded(touch); }
  // Standard handlers (all touches of one event).
  virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
  virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
  virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches) { onTouchesEnded(touches); }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
 public:
  TouchDispatcher();
  ~TouchDispatcher();
  static TouchDispatcher* current();  // the live dispatcher, or nullptr during shutdown

  void addTargetedDelegate(TouchDelegate* d, int priority, bool swallows);
  void addStandardDelegate(TouchDelegate* d, int priority);
  void removeDelegate(TouchDelegate* d);
  void removeAllDelegates();
  void setPriority(TouchDelegate* d, int priority);
  bool isRegistered(const TouchDelegate* d) const;
  int getPriority(const TouchDelegate* d) const;  // INT_MIN when absent

  void setDispatchEvents(bool on) { enabled_ = on; }
  bool isDispatchEvents() const { return enabled_; }

  // Entry points for backends and tests: one touch event.
  void touchesBegan(int id, Vec2 designPoint);
  void touchesMoved(int id, Vec2 designPoint);
  void touchesEnded(int id, Vec2 designPoint);
  void touchesCancelled(int id, Vec2 designPoint);

  size_t delegateCount() const;

 private:
  struct Handler;
  void dispatch(TouchPhase phase, Touch* touch);
  void sortIfNeeded();
  std::vector<std::shared_ptr<Handler>> targeted_, standard_;
  std::vector<std::unique_ptr<Touch>> active_;
  unsigned long arrival_ = 0;
  bool enabled_ = true;
  bool dirty_ = false;
};

// The back key goes to every registered delegate, in registration order.
class KeypadDelegate {
 public:
  virtual ~KeypadDelegate();
  virtual void keyBackClicked() {}
  virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
 public:
  KeypadDispatcher();
  ~KeypadDispatcher();
  static KeypadDispatcher* current();
  void addDelegate(KeypadDelegate* d);
  void removeDelegate(KeypadDelegate* d);
  void removeAllDelegates() { delegates_.clear(); }
  void dispatchBack();
  void dispatchMenu();
  size_t delegateCount() const { return delegates_.size(); }

 private:
  std::vector<KeypadDelegate*> delegates_;
};

}  // namespace eng
