#pragma once
// Every concrete action: moves, jumps, scales, turns, fades, tints, delays, call-backs, frame
// animations, eases, and the composites (Sequence, Spawn, Repeat, RepeatForever).
//
// Timing is exact to the frame: composites drive their parts by time (doubles), not by a float
// fraction, so a part that ends inside a frame hands the rest of that frame to the next part, and
// instant parts placed back to back all fire in the same frame. Relative actions (MoveBy, JumpBy,
// ScaleBy, RotateBy) are relative to the node's state when they start; the To actions end exactly
// on their target value.
//
// Safety: a call-back may remove its own target, stop its actions or run new ones. Composites
// notice that they were stopped (or restarted) during a part and return at once without touching
// the target again.
#include <functional>
#include <memory>
#include <vector>

#include "eng/Action.h"
#include "eng/Animation.h"
#include "eng/Types.h"

namespace eng {

class Sprite;
class PercentageTarget;

// ---- composites ---------------------------------------------------------------------------

// An interval action made of parts, driven by time in seconds from its start.
class ActionComposite : public ActionInterval {
 public:
  void step(float dt) override;
  void update(float t) override;
  // Brings every part to the state at `time` seconds after the start; reaching the duration
  // completes every part.
  virtual void updateToTime(double time) = 0;

 protected:
  // Bumped on every start and stop; a change seen after a part ran means "leave now".
  unsigned run_ = 0;
};

// Parts one after another. Sequence::create({a, b, c}); null parts are skipped.
class Sequence : public ActionComposite {
 public:
  static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override;
  void updateToTime(double time) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
  const std::vector<FiniteActionPtr>& getActions() const { return actions_; }

 private:
  void init(std::vector<FiniteActionPtr> actions);
  std::vector<FiniteActionPtr> actions_;
  std::vector<ActionComposite*> composites_;  // each part as a composite, or null
  std::vector<double> starts_;                // start time of each part
  double total_ = 0;
  size_t current_ = 0;
  bool currentStarted_ = false;
};

// Parts at the same time; lasts as long as the longest.
class Spawn : public ActionComposite {
 public:
  static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override;
  void updateToTime(double time) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  std::vector<FiniteActionPtr> actions_;
  std::vector<ActionComposite*> composites_;
  std::vector<char> finished_;
  size_t remaining_ = 0;
  bool started_ = false;
};

// One action `times` times over; each round starts from the state the previous one left.
class Repeat : public ActionComposite {
 public:
  static std::shared_ptr<Repeat> create(const FiniteActionPtr& action, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override;
  void updateToTime(double time) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
  unsigned getTimes() const { return times_; }
  unsigned getCompletedLoops() const { return loop_; }

 private:
  FiniteActionPtr inner_;
  ActionComposite* composite_ = nullptr;
  unsigned times_ = 0;
  unsigned loop_ = 0;
  bool innerStarted_ = false;
};

// One action over and over until it is stopped. The time past the end of a round goes into the
// next round; an action of no duration runs once per frame.
class RepeatForever : public Action {
 public:
  static std::shared_ptr<RepeatForever> create(const FiniteActionPtr& action);
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override { return false; }
  void step(float dt) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
  const FiniteActionPtr& getInnerAction() const { return inner_; }
  unsigned long getCompletedLoops() const { return loops_; }

 private:
  FiniteActionPtr inner_;
  ActionComposite* composite_ = nullptr;
  double loopElapsed_ = 0;
  unsigned long loops_ = 0;
  unsigned run_ = 0;
  bool innerStarted_ = false;
};

// ---- waiting ------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
 public:
  static std::shared_ptr<DelayTime> create(float d);
  ActionPtr clone() const override;
};

// ---- position -----------------------------------------------------------------------------

// Moves by `delta`. Other position changes made meanwhile (another action, the game) add to it.
class MoveBy : public ActionInterval {
 public:
  static std::shared_ptr<MoveBy> create(float d, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 protected:
  Vec2 delta_, start_, previous_;
};

class MoveTo : public ActionInterval {
 public:
  static std::shared_ptr<MoveTo> create(float d, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  Vec2 end_, start_;
};

// `jumps` parabolic hops of `height` while moving by `delta`.
class JumpBy : public ActionInterval {
 public:
  static std::shared_ptr<JumpBy> create(float d, const Vec2& delta, float height, unsigned jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 protected:
  Vec2 delta_, start_, previous_;
  float height_ = 0;
  unsigned jumps_ = 1;
};

class JumpTo : public ActionInterval {
 public:
  static std::shared_ptr<JumpTo> create(float d, const Vec2& position, float height, unsigned jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  Vec2 end_, start_;
  float height_ = 0;
  unsigned jumps_ = 1;
};

// ---- scale and rotation -------------------------------------------------------------------

class ScaleTo : public ActionInterval {
 public:
  static std::shared_ptr<ScaleTo> create(float d, float scale);
  static std::shared_ptr<ScaleTo> create(float d, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 protected:
  float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
 public:
  static std::shared_ptr<ScaleBy> create(float d, float scale);
  static std::shared_ptr<ScaleBy> create(float d, float sx, float sy);
  void startWithTarget(Node* target) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  float byX_ = 1, byY_ = 1;
};

// Turns the short way round and ends exactly on `degrees`.
class RotateTo : public ActionInterval {
 public:
  static std::shared_ptr<RotateTo> create(float d, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  float end_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static std::shared_ptr<RotateBy> create(float d, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  float angle_ = 0, start_ = 0;
};

// ---- opacity and colour -------------------------------------------------------------------

// From the node's opacity when it starts to `opacity`.
class FadeTo : public ActionInterval {
 public:
  static std::shared_ptr<FadeTo> create(float d, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 protected:
  uint8_t end_ = 255, start_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static std::shared_ptr<FadeIn> create(float d);
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  static std::shared_ptr<FadeOut> create(float d);
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};

class TintTo : public ActionInterval {
 public:
  static std::shared_ptr<TintTo> create(float d, uint8_t r, uint8_t g, uint8_t b);
  static std::shared_ptr<TintTo> create(float d, const Color3B& c) { return create(d, c.r, c.g, c.b); }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  Color3B end_, start_;
};

// Adds to each channel of the colour the node has when it starts (clamped to 0..255).
class TintBy : public ActionInterval {
 public:
  static std::shared_ptr<TintBy> create(float d, int dr, int dg, int db);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  int dr_ = 0, dg_ = 0, db_ = 0;
  Color3B start_;
};

// ---- visibility ---------------------------------------------------------------------------

// Hides and shows the node `times` times; it ends in the visibility it started with.
class Blink : public ActionInterval {
 public:
  static std::shared_ptr<Blink> create(float d, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  unsigned times_ = 1;
  bool original_ = true;
};

class Show : public ActionInstant {
 public:
  static std::shared_ptr<Show> create();
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};

class Hide : public ActionInstant {
 public:
  static std::shared_ptr<Hide> create();
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};

class ToggleVisibility : public ActionInstant {
 public:
  static std::shared_ptr<ToggleVisibility> create();
  void update(float t) override;
  ActionPtr clone() const override;
};

// Puts the node at a position at once.
class Place : public ActionInstant {
 public:
  static std::shared_ptr<Place> create(const Vec2& position);
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  Vec2 position_;
};

// ---- call-backs ---------------------------------------------------------------------------

// Calls a function; the second form gets the node the action runs on.
class CallFunc : public ActionInstant {
 public:
  static std::shared_ptr<CallFunc> create(std::function<void()> fn);
  static std::shared_ptr<CallFunc> create(std::function<void(Node*)> fn);
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  std::function<void()> fn_;
  std::function<void(Node*)> fnNode_;
};

// The node-receiving form under its own name, for call sites that want to say so.
class CallFuncN {
 public:
  static std::shared_ptr<CallFunc> create(std::function<void(Node*)> fn) { return CallFunc::create(std::move(fn)); }
};

// Removes the node from its parent, with cleanup (its actions and timers stop). The director
// keeps the node alive to the end of the frame, so whatever is running on it returns safely.
class RemoveSelf : public ActionInstant {
 public:
  static std::shared_ptr<RemoveSelf> create();
  void update(float t) override;
  ActionPtr clone() const override;
};

// ---- progress bars and frame animations ---------------------------------------------------

// Drives a PercentageTarget (a progress timer) from its percentage when it starts to `percent`.
class ProgressTo : public ActionInterval {
 public:
  static std::shared_ptr<ProgressTo> create(float d, float percent);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  PercentageTarget* bar_ = nullptr;
  float end_ = 100, start_ = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  static std::shared_ptr<ProgressFromTo> create(float d, float from, float to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  PercentageTarget* bar_ = nullptr;
  float from_ = 0, to_ = 100;
};

// Plays an Animation on a Sprite: frame i shows from i × delay; the last frame stays unless the
// animation restores the original frame when the action stops.
class Animate : public ActionInterval {
 public:
  static std::shared_ptr<Animate> create(const AnimationPtr& animation);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
  const AnimationPtr& getAnimation() const { return animation_; }
  // The index of the frame last shown, -1 before the first.
  int getCurrentFrameIndex() const { return shown_; }

 private:
  AnimationPtr animation_;
  Sprite* sprite_ = nullptr;
  SpriteFramePtr original_;
  int shown_ = -1;
  long shownLoop_ = -1;
};

// ---- eases --------------------------------------------------------------------------------

// Plays an interval action with its time bent by ease(t); ease(0) = 0 and ease(1) = 1.
class ActionEase : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  virtual float ease(float t) const = 0;
  const std::shared_ptr<ActionInterval>& getInnerAction() const { return inner_; }

 protected:
  void initWithAction(const std::shared_ptr<ActionInterval>& action);
  std::shared_ptr<ActionInterval> inner_;
  ActionComposite* composite_ = nullptr;
};

// The eases shaped by one number: create() takes it (with the default given, if any) and the
// class keeps it as `field_`.
#define ENG_DECLARE_EASE_WITH(Name, field, ...)                                                                  \
  class Name : public ActionEase {                                                                               \
   public:                                                                                                       \
    static std::shared_ptr<Name> create(const std::shared_ptr<ActionInterval>& action, float field __VA_ARGS__); \
    float ease(float t) const override;                                                                          \
    ActionPtr clone() const override;                                                                            \
    ActionPtr reverse() const override;                                                                          \
                                                                                                                 \
   private:                                                                                                      \
    float field##_ = 0;                                                                                          \
  };
// t^rate.
ENG_DECLARE_EASE_WITH(EaseIn, rate)
// 1 - (1 - t)^rate: EaseIn played backwards.
ENG_DECLARE_EASE_WITH(EaseOut, rate)
ENG_DECLARE_EASE_WITH(EaseInOut, rate)
// Springs past the end and settles; `period` is the length of one wobble as a fraction of the
// duration (0.3 by default).
ENG_DECLARE_EASE_WITH(EaseElasticOut, period, = 0.3f)
ENG_DECLARE_EASE_WITH(EaseElasticIn, period, = 0.3f)
#undef ENG_DECLARE_EASE_WITH

#define ENG_DECLARE_EASE(Name)                                                          \
  class Name : public ActionEase {                                                      \
   public:                                                                              \
    static std::shared_ptr<Name> create(const std::shared_ptr<ActionInterval>& action); \
    float ease(float t) const override;                                                 \
    ActionPtr clone() const override;                                                   \
    ActionPtr reverse() const override;                                                 \
  };
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBounceIn)
ENG_DECLARE_EASE(EaseBounceOut)
#undef ENG_DECLARE_EASE

}  // namespace eng
