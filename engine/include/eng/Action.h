#pragma once
// Actions change a node over time. The action manager steps every running action once per
// frame; finite actions map elapsed time to a fraction t in [0, 1] and reach t = 1 on the frame
// at which their duration has elapsed (within a microsecond, so 60 frames of 1/60 s make 1 s).
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class Action : public std::enable_shared_from_this<Action> {
 public:
  virtual ~Action() = default;
  // Called once when the action starts on `target`.
  virtual void startWithTarget(Node* target) { target_ = target; }
  // Called when the action is removed, finished or not.
  virtual void stop() { target_ = nullptr; }
  virtual bool isDone() const = 0;
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  // Sets the state at fraction t (0..1) of the action; used by composite actions.
  virtual void update(float t) {}
  virtual std::shared_ptr<Action> clone() const = 0;
  // A fresh action that plays this one backwards (actions without a sensible reverse return a clone).
  virtual std::shared_ptr<Action> reverse() const { return clone(); }

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;
  int tag_ = -1;
};
using ActionPtr = std::shared_ptr<Action>;

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  std::shared_ptr<FiniteTimeAction> cloneFinite() const { return std::static_pointer_cast<FiniteTimeAction>(clone()); }
  std::shared_ptr<FiniteTimeAction> reverseFinite() const {
    return std::static_pointer_cast<FiniteTimeAction>(reverse());
  }

 protected:
  float duration_ = 0;
};
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// An action with a duration: step() accumulates time and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  bool isDone() const override;
  void step(float dt) override;
  double getElapsed() const { return elapsed_; }
  // The time past the end from the last step (what a repeat or sequence carries on with).
  double getOvershoot() const;

 protected:
  void initWithDuration(float d);
  double elapsed_ = 0;
  bool firstTick_ = true;
};

// Runs at once: update(1) on its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  bool isDone() const override { return done_; }
  void step(float dt) override;

 protected:
  bool done_ = false;
};

// Steps the actions of every node. Entries are kept per target; a paused target's actions wait.
class ActionManager {
 public:
  ActionManager();
  ~ActionManager();

  void addAction(const ActionPtr& action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, Node* target) const;
  size_t numberOfRunningActionsInTarget(Node* target) const;
  size_t numberOfRunningActions() const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  void update(float dt);

 private:
  struct Entry {
    Node* target;
    std::vector<ActionPtr> actions;
    bool paused = false;
    bool removed = false;
  };
  Entry* find(Node* target) const;
  void compact();
  void bury(ActionPtr action);
  std::vector<ActionPtr> graveyard_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<Node*, Entry*> byTarget_;
  bool updating_ = false;
  bool needsCompact_ = false;
};

}  // namespace eng
