/*
 * Moves, scales, fades, animates and otherwise changes a Node over time, and combines such actions
 * into larger ones. Leaf actions receive a progress fraction through update(), while the
 * composites (Sequence, Spawn, Repeat) receive seconds through updateToTime() and pass local time
 * on to their parts with the helpers below. startWithTarget() has to come before any update, since
 * that is where start values are read from the node, and stop() ends the run. Callbacks may stop
 * or restart the action that is calling them; the composites and RepeatForever detect this by
 * comparing run_, which both start and stop increase.
 */
#include "eng/Actions.h"

#include <algorithm>
#include <cmath>

#include "eng/Node.h"
#include "eng/PercentageTarget.h"
#include "eng/Sprite.h"

namespace eng {

namespace {

// The same microsecond of slack as the base classes: sums of 1/60 s frames land a hair on
// either side of round durations.
constexpr double kSlack = 1e-6;
constexpr float kPi = 3.14159265358979f;

// Drives a part to its local `time` (seconds since the part started).
void drivePart(FiniteTimeAction* part, ActionComposite* composite, double time) {
  // A composite gets seconds instead of a fraction, so no precision is lost in a float. The time
  // can be a hair below zero, since the part before may end up to kSlack early; hence the max.
  if (composite) {
    composite->updateToTime(std::max(0.0, time));
    return;
  }
  const double d = part->getDuration();
  // A 2 s part at 0.5 s gets t = 0.25. A part of no length has no fraction to compute and goes
  // straight to its end.
  part->update(d > 0 ? static_cast<float>(std::clamp(time / d, 0.0, 1.0)) : 1.0f);
}

// Lands the part exactly on its end however far the frame ran past it, so that end values are not
// left one frame short.
void finishPart(FiniteTimeAction* part, ActionComposite* composite) {
  if (composite)
    composite->updateToTime(composite->getDuration());
  else
    part->update(1.0f);
}

// With a 1 s part, a local time of 0.9999995 already counts as the end. A part of zero length ends
// at local time 0.
bool partEnds(double localTime, const FiniteTimeAction* part) { return localTime + kSlack >= part->getDuration(); }

// Returns b itself at the end, because a + (b - a) can differ from b by a rounding error.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

// Rounds to nearest and clamps before narrowing; without the clamp, 260 would wrap to 4 instead of
// staying at 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// Works in float because the difference can be negative and t can leave 0..1 under an ease. From
// 200 to 255 at t = 1.1 gives 260.5, which toByte holds at 255.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  return t == 1.0f ? b : toByte(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
}

// Replaces null with a delay of zero length, so Repeat and RepeatForever can use inner_ without
// checking it.
FiniteActionPtr orNothing(const FiniteActionPtr& a) {
  return a ? a : std::static_pointer_cast<FiniteTimeAction>(DelayTime::create(0));
}

// Shared by the interval factories. A negative or NaN duration becomes 0, because std::max keeps
// its first argument unless the second is greater, and the action then completes on its first
// step.
template <class T>
std::shared_ptr<T> withDuration(float d) {
  auto a = std::make_shared<T>();
  a->setDuration(std::max(0.0f, d));
  return a;
}

}  // namespace

// ---- ActionComposite ----------------------------------------------------------------------

void ActionComposite::step(float dt) {
  // Time counts from the first step after a start, and that step's dt is included.
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  }
  elapsed_ += dt;
  // Passes unclamped seconds, so what remains of a frame after one part ends flows into the next
  // part.
  updateToTime(elapsed_);
}

// Entry for callers that know progress as a fraction. From 1 upwards the time is the exact
// duration, so the last part is sure to finish.
void ActionComposite::update(float t) {
  updateToTime(t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_);
}

// ---- Sequence -----------------------------------------------------------------------------

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> actions) {
  auto s = std::make_shared<Sequence>();
  s->init(std::move(actions));
  return s;
}

// Fills actions_, composites_ and starts_ in step: one index addresses the same part in all three.
// Null actions are dropped first to keep them aligned.
void Sequence::init(std::vector<FiniteActionPtr> actions) {
  actions_.clear();
  for (auto& a : actions)
    if (a) actions_.push_back(std::move(a));
  composites_.clear();
  starts_.clear();
  total_ = 0;
  for (auto& a : actions_) {
    // Cached so that the cast is not repeated every frame; null for a leaf. The raw pointer stays
    // valid because actions_ owns the part.
    composites_.push_back(dynamic_cast<ActionComposite*>(a.get()));
    // Parts of 1, 0.5 and 2 s get starts 0, 1 and 1.5, and the total is 3.5.
    starts_.push_back(total_);
    total_ += a->getDuration();
  }
  initWithDuration(static_cast<float>(total_));
}

// Starts no part yet. Each one is started when its turn comes, so it reads the node as its
// predecessor left it: a second MoveBy begins where the first one ended.
void Sequence::startWithTarget(Node* target) {
  ActionComposite::startWithTarget(target);
  ++run_;
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::stop() {
  ++run_;
  // Just the part in progress needs stopping: finished ones were stopped in updateToTime and later
  // ones never began. The flag is cleared first so that a nested stop() does not stop the part
  // twice.
  if (currentStarted_ && current_ < actions_.size()) {
    currentStarted_ = false;
    actions_[current_]->stop();
  }
  ActionComposite::stop();
}

// Judged by parts and not by time, so the sequence is not done until its last part has been
// finished. An empty sequence is done at once.
bool Sequence::isDone() const { return current_ >= actions_.size(); }

// Catches up to `time`, passing through as many parts as the frame covers. With starts 0, 1 and
// 1.5, a call at 1.2 finishes part 0, then starts part 1 and drives it to 0.2. A CallFunc between
// two moves therefore runs even when a long frame skips over it.
void Sequence::updateToTime(double time) {
  // Compared with run_ after calls that can run user code. A difference means this sequence was
  // stopped or restarted meanwhile, and touching current_ then would corrupt the new state. The
  // object itself must outlive the call; ActionManager's graveyard sees to that for actions
  // removed during a step.
  const unsigned run = run_;
  // duration_ is total_ narrowed to float and may be slightly above or below it. Parents finish
  // this sequence by passing duration_, so reaching either value has to count as the end.
  const bool atEnd = time + kSlack >= duration_ || time + kSlack >= total_;
  while (current_ < actions_.size()) {
    FiniteTimeAction* part = actions_[current_].get();
    ActionComposite* composite = composites_[current_];
    if (!currentStarted_) {
      // Set before the start call, so that a stop() arriving during it still reaches the part.
      currentStarted_ = true;
      part->startWithTarget(target_);
      if (run != run_) return;
    }
    const double local = time - starts_[current_];
    if (!atEnd && !partEnds(local, part)) {
      drivePart(part, composite, local);
      return;
    }
    finishPart(part, composite);
    if (run != run_) return;  // the part stopped or restarted this sequence
    // The sequence moves on before stopping the part, so a stop() called from within part->stop()
    // does not find that part still marked as running.
    currentStarted_ = false;
    ++current_;
    part->stop();
  }
}

// Parts hold their own running state, such as start values, so the copy gets clones of them and
// shares none.
ActionPtr Sequence::clone() const {
  std::vector<FiniteActionPtr> parts;
  for (auto& a : actions_) parts.push_back(a->cloneFinite());
  return create(std::move(parts));
}

// Both the order and the parts are reversed: A then B becomes reversed B, then reversed A.
ActionPtr Sequence::reverse() const {
  std::vector<FiniteActionPtr> parts;
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) parts.push_back((*it)->reverseFinite());
  return create(std::move(parts));
}

// ---- Spawn --------------------------------------------------------------------------------

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> actions) {
  auto s = std::make_shared<Spawn>();
  float longest = 0;
  for (auto& a : actions) {
    if (!a) continue;
    // The longest part sets the duration: 1, 3 and 2 s give 3 s.
    longest = std::max(longest, a->getDuration());
    s->composites_.push_back(dynamic_cast<ActionComposite*>(a.get()));
    s->actions_.push_back(std::move(a));
  }
  s->finished_.assign(s->actions_.size(), 0);
  s->initWithDuration(longest);
  return s;
}

void Spawn::startWithTarget(Node* target) {
  ActionComposite::startWithTarget(target);
  ++run_;
  started_ = false;
  finished_.assign(actions_.size(), 0);
  // Counts parts not yet finished; isDone() reads it, so a Spawn without parts is done
  // immediately.
  remaining_ = actions_.size();
}

void Spawn::stop() {
  ++run_;
  if (started_)
    for (size_t i = 0; i < actions_.size(); ++i)
      if (!finished_[i]) {
        // Marked before the call so that a nested stop() skips this part. Parts that finished on
        // their own were already stopped and are left out.
        finished_[i] = 1;
        actions_[i]->stop();
      }
  started_ = false;
  ActionComposite::stop();
}

bool Spawn::isDone() const { return remaining_ == 0; }

void Spawn::updateToTime(double time) {
  const unsigned run = run_;
  if (!started_) {
    started_ = true;
    // All parts start before any of them is driven, so they read the same initial node state.
    for (auto& a : actions_) {
      a->startWithTarget(target_);
      if (run != run_) return;
    }
  }
  const bool atEnd = time + kSlack >= duration_;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction* part = actions_[i].get();
    // With parts of 1 s and 3 s, a call at 1.2 s finishes and stops the first, while the second is
    // driven to t = 0.4.
    if (!atEnd && !partEnds(time, part)) {
      drivePart(part, composites_[i], time);
      // Even an unfinished part can run a callback, for example a Sequence with a CallFunc inside,
      // so the run is checked here as well.
      if (run != run_) return;
      continue;
    }
    finishPart(part, composites_[i]);
    if (run != run_) return;
    // Flag and counter change before part->stop(), so the part is not stopped again if that call
    // leads back into Spawn::stop().
    finished_[i] = 1;
    --remaining_;
    part->stop();
  }
}

ActionPtr Spawn::clone() const {
  std::vector<FiniteActionPtr> parts;
  for (auto& a : actions_) parts.push_back(a->cloneFinite());
  return create(std::move(parts));
}

ActionPtr Spawn::reverse() const {
  // A shorter part played backwards has to end with the others, so it waits first.
  std::vector<FiniteActionPtr> parts;
  for (auto& a : actions_) {
    FiniteActionPtr r = a->reverseFinite();
    // With parts of 1 s and 3 s, the reversed 1 s part first waits 2 s, mirroring the 2 s it was
    // idle at the end of the forward run.
    if (a->getDuration() < duration_) r = Sequence::create({DelayTime::create(duration_ - a->getDuration()), r});
    parts.push_back(r);
  }
  return create(std::move(parts));
}

// ---- Repeat -------------------------------------------------------------------------------

std::shared_ptr<Repeat> Repeat::create(const FiniteActionPtr& action, unsigned times) {
  auto r = std::make_shared<Repeat>();
  r->inner_ = orNothing(action);
  r->composite_ = dynamic_cast<ActionComposite*>(r->inner_.get());
  // Without an action there is nothing to repeat: zero rounds make isDone() true from the start.
  r->times_ = action ? times : 0;
  r->initWithDuration(r->inner_->getDuration() * static_cast<float>(r->times_));
  return r;
}

void Repeat::startWithTarget(Node* target) {
  ActionComposite::startWithTarget(target);
  ++run_;
  loop_ = 0;
  innerStarted_ = false;
}

void Repeat::stop() {
  ++run_;
  // A round in progress is stopped; between rounds innerStarted_ is false and the inner action has
  // already been stopped.
  if (innerStarted_) {
    innerStarted_ = false;
    inner_->stop();
  }
  ActionComposite::stop();
}

bool Repeat::isDone() const { return loop_ >= times_; }

// Same catch-up loop as in Sequence, with rounds in place of parts. For an inner action of 0.5 s,
// a call at 0.7 s finishes round 0, starts round 1 and drives it to 0.2 s. An inner action of no
// length runs all its rounds in one call.
void Repeat::updateToTime(double time) {
  const unsigned run = run_;
  const bool atEnd = time + kSlack >= duration_;
  const double d = inner_->getDuration();
  while (loop_ < times_) {
    if (!innerStarted_) {
      innerStarted_ = true;
      inner_->startWithTarget(target_);
      if (run != run_) return;
    }
    // Multiplied from the round number instead of subtracted round by round, so rounding errors do
    // not build up.
    const double local = time - static_cast<double>(loop_) * d;
    if (!atEnd && !partEnds(local, inner_.get())) {
      drivePart(inner_.get(), composite_, local);
      return;
    }
    finishPart(inner_.get(), composite_);
    if (run != run_) return;
    // Cleared before inner_->stop() so that a nested stop() leaves the finished round alone.
    innerStarted_ = false;
    ++loop_;
    inner_->stop();
  }
}

ActionPtr Repeat::clone() const { return create(inner_->cloneFinite(), times_); }
ActionPtr Repeat::reverse() const { return create(inner_->reverseFinite(), times_); }

// ---- RepeatForever ------------------------------------------------------------------------

std::shared_ptr<RepeatForever> RepeatForever::create(const FiniteActionPtr& action) {
  auto r = std::make_shared<RepeatForever>();
  r->inner_ = orNothing(action);
  r->composite_ = dynamic_cast<ActionComposite*>(r->inner_.get());
  return r;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  ++run_;
  loopElapsed_ = 0;
  loops_ = 0;
  innerStarted_ = false;
}

void RepeatForever::stop() {
  ++run_;
  if (innerStarted_) {
    innerStarted_ = false;
    inner_->stop();
  }
  Action::stop();
}

// Keeps just the time within the present round. With a 1 s inner action, 0.98 s elapsed and a dt
// of 0.05, the round finishes and the next begins in the same frame at 0.03 s. A longer frame
// plays through every round it covers, so callbacks in them are not lost.
void RepeatForever::step(float dt) {
  const unsigned run = run_;
  const double d = inner_->getDuration();
  loopElapsed_ += dt;
  for (;;) {
    if (!innerStarted_) {
      innerStarted_ = true;
      inner_->startWithTarget(target_);
      if (run != run_) return;
    }
    if (loopElapsed_ + kSlack < d) {
      drivePart(inner_.get(), composite_, loopElapsed_);
      return;
    }
    finishPart(inner_.get(), composite_);
    if (run != run_) return;
    innerStarted_ = false;
    ++loops_;
    inner_->stop();
    if (d <= 0) {  // a round of no length: once per frame, or this would never return
      loopElapsed_ = 0;
      return;
    }
    // Carries the remainder over instead of resetting to 0, which would make the loop drift by
    // part of a frame per round. It can go negative by up to kSlack; drivePart clamps that for
    // composites and leaves alike.
    loopElapsed_ -= d;
  }
}

ActionPtr RepeatForever::clone() const { return create(inner_->cloneFinite()); }
ActionPtr RepeatForever::reverse() const { return create(inner_->reverseFinite()); }

// ---- DelayTime ----------------------------------------------------------------------------

std::shared_ptr<DelayTime> DelayTime::create(float d) { return withDuration<DelayTime>(d); }
ActionPtr DelayTime::clone() const { return create(duration_); }

// ---- MoveBy / MoveTo ----------------------------------------------------------------------

std::shared_ptr<MoveBy> MoveBy::create(float d, const Vec2& delta) {
  auto a = withDuration<MoveBy>(d);
  a->delta_ = delta;
  return a;
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // previous_ is the position this action last wrote. At the start nothing has been written, so it
  // equals the node's own position.
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever else moved the node since the last frame shifts the whole path.
  start_ += target_->getPosition() - previous_;
  // With start (0, 0) and delta (100, 0), t = 0.5 gives (50, 0). If something then shifts the node
  // by (0, 20), start_ becomes (0, 20) and t = 0.6 gives (60, 20). This is how two MoveBy actions
  // on one node add up.
  Vec2 p = start_ + delta_ * t;
  target_->setPosition(p);
  // Without this the action would take its own last move for an outside one and add it again on
  // the next frame.
  previous_ = p;
}

ActionPtr MoveBy::clone() const { return create(duration_, delta_); }
ActionPtr MoveBy::reverse() const { return create(duration_, -delta_); }

std::shared_ptr<MoveTo> MoveTo::create(float d, const Vec2& position) {
  auto a = withDuration<MoveTo>(d);
  a->end_ = position;
  return a;
}

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

// Writes absolute positions between start_ and end_, so unlike MoveBy it overrides other movement
// of the node.
void MoveTo::update(float t) {
  if (target_) target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

ActionPtr MoveTo::clone() const { return create(duration_, end_); }

// ---- JumpBy / JumpTo ----------------------------------------------------------------------

namespace {
// Height above the straight path at t for `jumps` equal parabolic hops.
float hop(float t, float height, unsigned jumps) {
  // An ease can push t above 1, where fmod would begin another hop; from 1 on the node stays on
  // the ground.
  if (jumps == 0 || t >= 1.0f) return 0;
  float f = std::fmod(t * static_cast<float>(jumps), 1.0f);
  // 4f(1 - f) is 0 at both ends of a hop and 1 in its middle. With 2 jumps and height 80, t =
  // 0.125 gives f = 0.25 and 60, t = 0.25 gives the full 80, and t = 0.5 is back at 0.
  return height * 4 * f * (1 - f);
}
}  // namespace

std::shared_ptr<JumpBy> JumpBy::create(float d, const Vec2& delta, float height, unsigned jumps) {
  auto a = withDuration<JumpBy>(d);
  a->delta_ = delta;
  a->height_ = height;
  a->jumps_ = jumps;
  return a;
}

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
  if (!target_) return;
  // Takes in outside movement as MoveBy does. previous_ includes the hop height, so the hop is not
  // mistaken for such movement.
  start_ += target_->getPosition() - previous_;
  Vec2 p = start_ + delta_ * t + Vec2(0, hop(t, height_, jumps_));
  target_->setPosition(p);
  previous_ = p;
}

ActionPtr JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
// The height keeps its sign: a hop is symmetrical in time, so the way back also rises.
ActionPtr JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

std::shared_ptr<JumpTo> JumpTo::create(float d, const Vec2& position, float height, unsigned jumps) {
  auto a = withDuration<JumpTo>(d);
  a->end_ = position;
  a->height_ = height;
  a->jumps_ = jumps;
  return a;
}

void JumpTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void JumpTo::update(float t) {
  if (!target_) return;
  // The hop is added to y alone, on top of the straight line from start_ to end_.
  target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t) + hop(t, height_, jumps_));
}

ActionPtr JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

// ---- ScaleTo / ScaleBy --------------------------------------------------------------------

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float scale) { return create(d, scale, scale); }

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
  auto a = withDuration<ScaleTo>(d);
  a->endX_ = sx;
  a->endY_ = sy;
  return a;
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!target_) return;
  target_->setScaleX(lerp(startX_, endX_, t));
  target_->setScaleY(lerp(startY_, endY_, t));
}

ActionPtr ScaleTo::clone() const { return create(duration_, endX_, endY_); }

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float scale) { return create(d, scale, scale); }

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
  auto a = withDuration<ScaleBy>(d);
  a->byX_ = sx;
  a->byY_ = sy;
  return a;
}

// Turns the factors into absolute end values and leaves the rest to ScaleTo. The base call has to
// come first, since it reads startX_ and startY_: a scale of 2 with factor 1.5 ends at 3. Running
// it again starts from 3, so factors compound.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

ActionPtr ScaleBy::clone() const { return create(duration_, byX_, byY_); }

ActionPtr ScaleBy::reverse() const {
  // Scaling by 0 cannot be undone; its reverse leaves the scale alone.
  return create(duration_, byX_ != 0 ? 1 / byX_ : 1, byY_ != 0 ? 1 / byY_ : 1);
}

// ---- RotateTo / RotateBy ------------------------------------------------------------------

std::shared_ptr<RotateTo> RotateTo::create(float d, float degrees) {
  auto a = withDuration<RotateTo>(d);
  a->end_ = degrees;
  return a;
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
  // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20; from 10
  // to 350 it is 340, which becomes -20. An exact half turn keeps its sign.
  diff_ = std::fmod(end_ - start_, 360.0f);
  if (diff_ > 180) diff_ -= 360;
  if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
  // The last step sets end_ itself: from 350 to 10 the path runs up to 370, and the node should
  // report the requested 10.
  if (target_) target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

ActionPtr RotateTo::clone() const { return create(duration_, end_); }

std::shared_ptr<RotateBy> RotateBy::create(float d, float degrees) {
  auto a = withDuration<RotateBy>(d);
  a->angle_ = degrees;
  return a;
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float t) {
  // The angle is not reduced to one turn, so 720 really spins the node twice.
  if (target_) target_->setRotation(start_ + angle_ * t);
}

ActionPtr RotateBy::clone() const { return create(duration_, angle_); }
ActionPtr RotateBy::reverse() const { return create(duration_, -angle_); }

// ---- fades and tints ----------------------------------------------------------------------

std::shared_ptr<FadeTo> FadeTo::create(float d, uint8_t opacity) {
  auto a = withDuration<FadeTo>(d);
  a->end_ = opacity;
  return a;
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  // Starts from the opacity found at the start, so a fade that replaces an interrupted one
  // continues without a jump.
  if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

ActionPtr FadeTo::clone() const { return create(duration_, end_); }

std::shared_ptr<FadeIn> FadeIn::create(float d) {
  auto a = withDuration<FadeIn>(d);
  // Does not set the node to 0 first: a node that is already at 255 shows no change, and one at
  // 100 fades from 100.
  a->end_ = 255;
  return a;
}
ActionPtr FadeIn::clone() const { return create(duration_); }
// The reverse goes to 0, not to the opacity the node had before the fade.
ActionPtr FadeIn::reverse() const { return FadeOut::create(duration_); }

std::shared_ptr<FadeOut> FadeOut::create(float d) {
  auto a = withDuration<FadeOut>(d);
  a->end_ = 0;
  return a;
}
ActionPtr FadeOut::clone() const { return create(duration_); }
ActionPtr FadeOut::reverse() const { return FadeIn::create(duration_); }

std::shared_ptr<TintTo> TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
  auto a = withDuration<TintTo>(d);
  a->end_ = Color3B{r, g, b};
  return a;
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  target_->setColor(
      Color3B{lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)});
}

ActionPtr TintTo::clone() const { return create(duration_, end_); }

std::shared_ptr<TintBy> TintBy::create(float d, int dr, int dg, int db) {
  auto a = withDuration<TintBy>(d);
  a->dr_ = dr;
  a->dg_ = dg;
  a->db_ = db;
  return a;
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getColor();
}

void TintBy::update(float t) {
  if (!target_) return;
  // Offsets are signed, so a tint can also darken. From 200 with an offset of 100, t = 0.5 gives
  // 250 and t = 1 gives 300, held at 255.
  auto ch = [t](uint8_t s, int d) { return toByte(static_cast<float>(s) + static_cast<float>(d) * t); };
  target_->setColor(Color3B{ch(start_.r, dr_), ch(start_.g, dg_), ch(start_.b, db_)});
}

ActionPtr TintBy::clone() const { return create(duration_, dr_, dg_, db_); }
// Negating the offsets restores the colour as long as no channel was clamped: 200 + 100 stops at
// 255, and going back by 100 gives 155.
ActionPtr TintBy::reverse() const { return create(duration_, -dr_, -dg_, -db_); }

// ---- visibility ---------------------------------------------------------------------------

std::shared_ptr<Blink> Blink::create(float d, unsigned times) {
  auto a = withDuration<Blink>(d);
  a->times_ = times;
  return a;
}

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  original_ = target->isVisible();
}

void Blink::stop() {
  // Also covers a run that is cut short: removed during a hidden half, the action would otherwise
  // leave the node invisible.
  if (target_) target_->setVisible(original_);
  ActionInterval::stop();
}

void Blink::update(float t) {
  if (!target_ || times_ == 0) return;
  // The end restores the visibility found at the start, so a node that was hidden before the blink
  // is hidden again.
  if (t >= 1.0f) {
    target_->setVisible(original_);
    return;
  }
  // Each blink is hidden for its first half and shown for the second.
  const float slice = 1.0f / static_cast<float>(times_);
  // With 2 blinks a slice is 0.5: t = 0.1 is hidden, 0.3 is shown, and 0.6 has a remainder of 0.1
  // and is hidden again.
  target_->setVisible(std::fmod(t, slice) > slice / 2);
}

ActionPtr Blink::clone() const { return create(duration_, times_); }

std::shared_ptr<Show> Show::create() { return std::make_shared<Show>(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
ActionPtr Show::clone() const { return create(); }
ActionPtr Show::reverse() const { return Hide::create(); }

std::shared_ptr<Hide> Hide::create() { return std::make_shared<Hide>(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
ActionPtr Hide::clone() const { return create(); }
ActionPtr Hide::reverse() const { return Show::create(); }

std::shared_ptr<ToggleVisibility> ToggleVisibility::create() { return std::make_shared<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
  // Unlike Show and Hide, a second call undoes the first, so this depends on one update per run.
  // Sequence, Spawn and Repeat finish a part once per run.
  if (target_) target_->setVisible(!target_->isVisible());
}
ActionPtr ToggleVisibility::clone() const { return create(); }

std::shared_ptr<Place> Place::create(const Vec2& position) {
  auto a = std::make_shared<Place>();
  a->position_ = position;
  return a;
}
void Place::update(float) {
  if (target_) target_->setPosition(position_);
}
ActionPtr Place::clone() const { return create(position_); }

// ---- call-backs ---------------------------------------------------------------------------

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
  auto a = std::make_shared<CallFunc>();
  a->fn_ = std::move(fn);
  return a;
}

std::shared_ptr<CallFunc> CallFunc::create(std::function<void(Node*)> fn) {
  auto a = std::make_shared<CallFunc>();
  a->fnNode_ = std::move(fn);
  return a;
}

void CallFunc::update(float) {
  // The call may stop this action and drop every other owner of it; stay alive until it returns.
  auto self = weak_from_this().lock();
  Node* target = target_;
  // Each factory fills one of the two functions. If the one given is empty, neither branch runs
  // and the action does nothing.
  if (fn_)
    fn_();
  else if (fnNode_)
    fnNode_(target);
}

ActionPtr CallFunc::clone() const {
  // Built by hand because each create() sets a single function, while a copy has to carry over
  // both fields. Pointers captured in the functions are shared with the original.
  auto a = std::make_shared<CallFunc>();
  a->fn_ = fn_;
  a->fnNode_ = fnNode_;
  return a;
}

std::shared_ptr<RemoveSelf> RemoveSelf::create() { return std::make_shared<RemoveSelf>(); }

void RemoveSelf::update(float) {
  // Holds the action alive as in CallFunc, because removing the node can drop the last owner of
  // this action.
  auto self = weak_from_this().lock();
  // When the removal stops an enclosing Sequence, its run_ check ends the update there and later
  // parts do not run. RemoveSelf therefore belongs at the end.
  if (Node* target = target_) target->removeFromParentAndCleanup(true);
}

ActionPtr RemoveSelf::clone() const { return create(); }

// ---- progress -----------------------------------------------------------------------------

std::shared_ptr<ProgressTo> ProgressTo::create(float d, float percent) {
  auto a = withDuration<ProgressTo>(d);
  a->end_ = percent;
  return a;
}

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // A node that is no PercentageTarget gives null; the action then runs for its full time without
  // effect, which keeps the timing of a surrounding sequence.
  bar_ = dynamic_cast<PercentageTarget*>(target);
  start_ = bar_ ? bar_->getPercentage() : 0;
}

void ProgressTo::update(float t) {
  if (target_ && bar_) bar_->setPercentage(lerp(start_, end_, t));
}

ActionPtr ProgressTo::clone() const { return create(duration_, end_); }

std::shared_ptr<ProgressFromTo> ProgressFromTo::create(float d, float from, float to) {
  auto a = withDuration<ProgressFromTo>(d);
  a->from_ = from;
  a->to_ = to;
  return a;
}

// Reads no start value from the bar: the first update moves it to the path beginning at from_,
// whatever it showed before.
void ProgressFromTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  bar_ = dynamic_cast<PercentageTarget*>(target);
}

void ProgressFromTo::update(float t) {
  if (target_ && bar_) bar_->setPercentage(lerp(from_, to_, t));
}

ActionPtr ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ActionPtr ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

// ---- Animate ------------------------------------------------------------------------------

std::shared_ptr<Animate> Animate::create(const AnimationPtr& animation) {
  auto a = std::make_shared<Animate>();
  a->animation_ = animation ? animation : Animation::create();
  // A loop count of 0 is played once. update() applies the same minimum, and the two must agree or
  // the frames would not fit the duration.
  const unsigned loops = std::max(1u, a->animation_->getLoops());
  a->initWithDuration(a->animation_->getDuration() * static_cast<float>(loops));
  return a;
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  sprite_ = dynamic_cast<Sprite*>(target);
  // The frame is remembered just when the animation asks for it to be restored; original_ stays
  // null otherwise and stop() leaves the last frame showing.
  original_ = sprite_ && animation_->getRestoreOriginalFrame() ? sprite_->displayFrame() : nullptr;
  // -1 matches no frame or loop, so the first update is sure to set one.
  shown_ = -1;
  shownLoop_ = -1;
}

void Animate::stop() {
  // Cast again: stop also runs while the node is being destroyed, when it is no Sprite any more.
  if (original_ && target_)
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setDisplayFrame(original_);
  // Dropped after use, so a second stop() does not put the old frame back over a newer one.
  original_.reset();
  sprite_ = nullptr;
  ActionInterval::stop();
}

void Animate::update(float t) {
  if (!target_ || !sprite_) return;
  const auto& frames = animation_->getFrames();
  const long n = static_cast<long>(frames.size());
  if (n == 0) return;
  const long loops = std::max(1L, static_cast<long>(animation_->getLoops()));
  long loop, index;
  // The end is handled apart from the division below, so the last frame is shown whatever the
  // rounding.
  if (t >= 1.0f) {
    loop = loops - 1;
    index = n - 1;
  } else {
    // Frame i starts at i × delay; the small bias keeps a frame boundary that falls on a frame
    // from being missed by float rounding.
    long unit = static_cast<long>(std::floor(static_cast<double>(t) * static_cast<double>(loops * n) + 1e-4));
    // Units count frames across all loops. With 4 frames and 2 loops, t = 0.7 gives 5.6, so unit
    // 5: loop 1, frame 1. The clamp keeps the bias, or a negative t, from indexing outside the
    // list.
    unit = std::clamp(unit, 0L, loops * n - 1);
    loop = unit / n;
    index = unit % n;
  }
  // Skips the sprite call while the same frame is due. The loop is compared too, so a single-frame
  // animation sets its frame again on each loop.
  if (index == shown_ && loop == shownLoop_) return;
  shown_ = static_cast<int>(index);
  shownLoop_ = loop;
  // A null entry keeps the previous frame on screen for its share of the time.
  if (const auto& frame = frames[static_cast<size_t>(index)]) sprite_->setDisplayFrame(frame);
}

ActionPtr Animate::clone() const { return create(animation_); }

ActionPtr Animate::reverse() const {
  // Reverses a copy of the list, since the animation may be shared with other actions and must
  // keep its order.
  std::vector<SpriteFramePtr> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
  auto a = Animation::createWithSpriteFrames(std::move(frames), animation_->getDelayPerUnit(), animation_->getLoops());
  a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
  return create(a);
}

// ---- eases --------------------------------------------------------------------------------

void ActionEase::initWithAction(const std::shared_ptr<ActionInterval>& action) {
  // Null becomes an empty delay, so the other methods can use inner_ unchecked.
  inner_ = action ? action : std::static_pointer_cast<ActionInterval>(DelayTime::create(0));
  composite_ = dynamic_cast<ActionComposite*>(inner_.get());
  initWithDuration(inner_->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The inner action is started directly and never stepped: update() feeds it eased progress, and
  // the ease alone keeps the clock.
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  // Passed on so that inner actions with something to restore, such as Blink or Animate, do so
  // when the ease is stopped.
  inner_->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  // The ends bypass the curve, which may miss them slightly: EaseElasticOut can still be about
  // 0.001 off at t = 1. In between, e may leave 0..1 for the back and elastic curves.
  const float e = t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t);
  // Composites move forward through their parts, so once e reaches 1 they finish, even if the
  // curve dips below 1 afterwards.
  if (composite_)
    composite_->updateToTime(e == 1.0f ? static_cast<double>(duration_) : static_cast<double>(e) * duration_);
  else
    inner_->update(e);
}

namespace {
std::shared_ptr<ActionInterval> reversedInner(const std::shared_ptr<ActionInterval>& inner) {
  // The cast is unchecked and relies on an interval action reversing into another interval action;
  // clonedInner relies on the same for clone().
  return std::static_pointer_cast<ActionInterval>(inner->reverse());
}
std::shared_ptr<ActionInterval> clonedInner(const std::shared_ptr<ActionInterval>& inner) {
  return std::static_pointer_cast<ActionInterval>(inner->clone());
}

// Four parabolas that meet at 1 and dip to 0, 0.75, 0.9375 and 0.984375. At t = 0.5 the second
// applies: t becomes about -0.045 and the result is 0.765625. Since 7.5625 is 2.75 squared, the
// first arc reaches 1 exactly at 1 / 2.75. Expects t within 0..1.
float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Sets how far the back curves swing past their ends: with this value EaseBackIn falls to about
// -0.1 near t = 0.42.
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

// Defines create() and clone() for an ease without a parameter. The clone copies the inner action
// as well, because that holds running state which two eases must not share.
#define ENG_EASE_CREATE(Name)                                                         \
  std::shared_ptr<Name> Name::create(const std::shared_ptr<ActionInterval>& action) { \
    auto e = std::make_shared<Name>();                                                \
    e->initWithAction(action);                                                        \
    return e;                                                                         \
  }                                                                                   \
  ActionPtr Name::clone() const { return create(clonedInner(inner_)); }

// The same for an ease with one float parameter, kept in Field and handed on to the clone.
#define ENG_EASE_RATE_CREATE(Name, Field)                                                          \
  std::shared_ptr<Name> Name::create(const std::shared_ptr<ActionInterval>& action, float value) { \
    auto e = std::make_shared<Name>();                                                             \
    e->initWithAction(action);                                                                     \
    e->Field = value;                                                                              \
    return e;                                                                                      \
  }                                                                                                \
  ActionPtr Name::clone() const { return create(clonedInner(inner_), Field); }

// At rate 2, t = 0.5 gives 0.25, a slow start; rate 1 is linear, and a rate below 1 starts fast.
ENG_EASE_RATE_CREATE(EaseIn, rate_)
float EaseIn::ease(float t) const { return std::pow(t, rate_); }
// In and Out swap on reversal so that the motion is retraced exactly: 1 - easeIn(1 - t) equals
// easeOut(t). The other In/Out pairs below follow the same rule.
ActionPtr EaseIn::reverse() const { return EaseOut::create(reversedInner(inner_), rate_); }

ENG_EASE_RATE_CREATE(EaseOut, rate_)
float EaseOut::ease(float t) const { return 1 - std::pow(1 - t, rate_); }
ActionPtr EaseOut::reverse() const { return EaseIn::create(reversedInner(inner_), rate_); }

ENG_EASE_RATE_CREATE(EaseInOut, rate_)
float EaseInOut::ease(float t) const {
  // Splits the time into halves. At rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; both
  // halves meet at 0.5.
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate_);
  return 1 - 0.5f * std::pow(2 - t, rate_);
}
// The curve is symmetrical about its middle, so it serves as its own counterpart.
ActionPtr EaseInOut::reverse() const { return EaseInOut::create(reversedInner(inner_), rate_); }

ENG_EASE_CREATE(EaseSineIn)
float EaseSineIn::ease(float t) const { return 1 - std::cos(t * kPi / 2); }
ActionPtr EaseSineIn::reverse() const { return EaseSineOut::create(reversedInner(inner_)); }

ENG_EASE_CREATE(EaseSineOut)
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2); }
ActionPtr EaseSineOut::reverse() const { return EaseSineIn::create(reversedInner(inner_)); }

// Half a cosine wave from 0 to 1: t = 0.25 gives about 0.146, t = 0.5 gives 0.5.
ENG_EASE_CREATE(EaseSineInOut)
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1); }
ActionPtr EaseSineInOut::reverse() const { return EaseSineInOut::create(reversedInner(inner_)); }

ENG_EASE_CREATE(EaseBackIn)
float EaseBackIn::ease(float t) const { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }
ActionPtr EaseBackIn::reverse() const { return EaseBackOut::create(reversedInner(inner_)); }

ENG_EASE_CREATE(EaseBackOut)
float EaseBackOut::ease(float t) const {
  // Shifts t to -1..0, which mirrors EaseBackIn; the result rises to about 1.1 near t = 0.58
  // before it settles at 1.
  t -= 1;
  return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
ActionPtr EaseBackOut::reverse() const { return EaseBackIn::create(reversedInner(inner_)); }

// Mirrors bounceOut in time and value, so the small bounces come first and the long arc last.
ENG_EASE_CREATE(EaseBounceIn)
float EaseBounceIn::ease(float t) const { return 1 - bounceOut(1 - t); }
ActionPtr EaseBounceIn::reverse() const { return EaseBounceOut::create(reversedInner(inner_)); }

ENG_EASE_CREATE(EaseBounceOut)
float EaseBounceOut::ease(float t) const { return bounceOut(t); }
ActionPtr EaseBounceOut::reverse() const { return EaseBounceIn::create(reversedInner(inner_)); }

ENG_EASE_RATE_CREATE(EaseElasticOut, period_)
float EaseElasticOut::ease(float t) const {
  // A period of 0 or less falls back to 0.3, avoiding a division by zero. With 0.3, t = 0.15 puts
  // the sine at its peak and gives about 1.35. period_ keeps the value as given, so clones and
  // reverses fall back the same way.
  const float p = period_ > 0 ? period_ : 0.3f;
  return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
}
ActionPtr EaseElasticOut::reverse() const { return EaseElasticIn::create(reversedInner(inner_), period_); }

ENG_EASE_RATE_CREATE(EaseElasticIn, period_)
float EaseElasticIn::ease(float t) const {
  const float p = period_ > 0 ? period_ : 0.3f;
  // Shifts t to -1..0 so that the swing grows towards the end: with a period of 0.3, t = 0.85
  // gives about -0.35, the mirror of EaseElasticOut at 0.15.
  t -= 1;
  return -std::pow(2.0f, 10 * t) * std::sin((t - p / 4) * 2 * kPi / p);
}
ActionPtr EaseElasticIn::reverse() const { return EaseElasticOut::create(reversedInner(inner_), period_); }

#undef ENG_EASE_CREATE
#undef ENG_EASE_RATE_CREATE

}  // namespace eng
