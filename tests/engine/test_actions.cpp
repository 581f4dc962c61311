// Actions: end states on the exact frame, composites that hand on the rest of a frame, reverses,
// frame animations, eases, and call-backs that pull the ground from under their own action.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Log.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"

using namespace eng;
using engtest::EngineFixture;

namespace {

// Runs engine actions on nodes of a live scene, steps the engine a frame at a time and compares
// node state, call-back times and running-action counts with values worked out at 60 frames a
// second. A test sets a node's start state, hands it an action, steps some frames and then checks,
// so the order of those steps decides what is measured. Call-backs record the shared frame
// counter, which moves only when frames are run through the helper that counts them. Later tests
// destroy nodes or stop actions from inside a call-back and check that nothing further fires and
// nothing is left running.
class ActionsTest : public EngineFixture {
 protected:
  // A node on the running scene, so its actions are not paused.
  template <class T = Node>
  std::shared_ptr<T> addNode() {
    // T needs a create() that takes no arguments. The caller and the scene both own the node
    // afterwards, so a test that waits for the node to die must also reset its own pointer.
    auto n = T::create();
    scene()->addChild(n);
    return n;
  }
  // Counts over the whole action manager, not one node, so it can still be asked once the node
  // under test is gone.
  size_t running() { return director_->getActionManager().numberOfRunningActions(); }
  // Runs frames until the node has no action left; returns how many it took (capped).
  int framesUntilIdle(Node& n, int cap = 2000) {
    // This calls frame() directly and leaves frameNo alone, so call-backs that record frameNo need
    // frames() instead. The cap turns an action that never ends into a wrong count rather than a
    // hang; the longest wait here, 10 s, takes 600 frames. A node that is idle from the start
    // gives 0.
    int f = 0;
    while (n.getNumberOfRunningActions() > 0 && f < cap) {
      frame();
      ++f;
    }
    return f;
  }
  // Number of the latest frame run through frames(), so the first one is 1. It starts at 0 for
  // each test, because googletest builds a new fixture object per test, but it runs on between the
  // phases of one test.
  int frameNo = 0;
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frameNo;  // call-backs during the frame see its number
      frame();
    }
  }
};

// Tolerance for values that pass through float interpolation. End states that must be hit exactly
// are compared with EXPECT_EQ instead.
constexpr float kEps = 1e-3f;

// ---- single actions: state at chosen frames ----------------------------------------------

struct Probe {
  // Must lie in 1 to doneAt, since the loop runs no other frames and a probe outside that range
  // would silently never be checked.
  int frame;  // frames after runAction
  std::function<void(Node&)> check;
};
// One row of the table: setup puts the node in its start state, make builds a fresh action, and
// the probes look at the node on chosen frames.
struct StateCase {
  const char* name;
  std::function<void(Node&)> setup;
  std::function<ActionPtr()> make;
  std::vector<Probe> probes;
  // Checked from both sides: the action still runs after frame doneAt - 1 and is gone after frame
  // doneAt.
  int doneAt;  // the frame on which the action ends
};

// Builds a position check for a Probe. The lambda captures nothing, so the arguments should be
// plain constants, as in POS(55, 30).
#define POS(x_, y_)                          \
  [](Node& n) {                              \
    EXPECT_NEAR(n.getPositionX(), x_, kEps); \
    EXPECT_NEAR(n.getPositionY(), y_, kEps); \
  }

TEST_F(ActionsTest, EachActionReachesItsStatesOnTheRightFrames) {
  // Expected values follow from the start state and the share of time gone. Turning from 350 to 10
  // passes 360 at half time, not 180. Half of 255 is 127.5, which must come out as opacity 128.
  // Two blinks in 60 frames take 30 frames each, hidden first and then shown, so frames 10 and 40
  // are hidden and 20 and 50 visible.
  const std::vector<StateCase> cases = {
      {"MoveTo",
       [](Node& n) { n.setPosition(10, 10); },
       [] {
         // Half way from (10, 10) to (100, 50) is (10 + 45, 10 + 20) = (55, 30). The end is
         // compared exactly, so leftover interpolation error is not accepted there.
         return MoveTo::create(1, {100, 50});
       },
       {{30, POS(55, 30)}, {60, [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 50)); }}},
       60},
      {"MoveBy",
       [](Node& n) { n.setPosition(10, 10); },
       [] {
         return MoveBy::create(0.5f, {30, -20});
       },
       {{15, POS(25, 0)}, {30, POS(40, -10)}},
       30},
      {"JumpBy two hops",
       [](Node& n) { n.setPosition(0, 0); },
       [] {
         // Two hops share 60 frames, so one hop takes 30. The peaks of 40 fall on frames 15 and
         // 45, and the node touches the ground between them on frame 30, while x moves evenly at
         // one unit a frame.
         return JumpBy::create(1, {60, 0}, 40, 2);
       },
       {{15, POS(15, 40)}, {30, POS(30, 0)}, {45, POS(45, 40)}, {60, POS(60, 0)}},
       60},
      {"JumpTo",
       [](Node& n) { n.setPosition(0, 0); },
       [] {
         // At half time the straight path has reached y = 50 and the hop adds its full height of
         // 50, which gives 100. The hop is back to zero by the end, so only the target remains.
         return JumpTo::create(0.5f, {100, 100}, 50, 1);
       },
       {{15, POS(50, 100)}, {30, [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 100)); }}},
       30},
      {"ScaleTo uniform",
       [](Node& n) { n.setScale(1); },
       [] { return ScaleTo::create(1, 2); },
       {{30, [](Node& n) { EXPECT_NEAR(n.getScaleX(), 1.5f, kEps); }},
        {60,
         [](Node& n) {
           // A single scale argument has to set both axes, hence the check on y as well.
           EXPECT_EQ(n.getScaleX(), 2.0f);
           EXPECT_EQ(n.getScaleY(), 2.0f);
         }}},
       60},
      {"ScaleTo x/y shrinks height to zero",
       [](Node& n) { n.setScale(1); },
       [] { return ScaleTo::create(0.3f, 1, 0); },
       {{18,
         [](Node& n) {
           EXPECT_EQ(n.getScaleX(), 1.0f);
           EXPECT_EQ(n.getScaleY(), 0.0f);
         }}},
       18},
      {"ScaleBy is relative",
       [](Node& n) { n.setScale(2); },
       [] { return ScaleBy::create(1, 3); },
       {{30, [](Node& n) { EXPECT_NEAR(n.getScaleX(), 4, kEps); }},
        {60, [](Node& n) { EXPECT_NEAR(n.getScaleY(), 6, kEps); }}},
       60},
      {"ScaleBy x/y",
       [](Node& n) { n.setScale(2, 4); },
       [] { return ScaleBy::create(0.5f, 1.5f, 0.5f); },
       {{30,
         [](Node& n) {
           // The factors apply to the scale at the start, one per axis: 2 x 1.5 = 3 and 4 x 0.5 =
           // 2. In the uniform case above, 2 grows to 6 and passes 4 at half time, so the factor
           // is not applied again from frame to frame.
           EXPECT_NEAR(n.getScaleX(), 3, kEps);
           EXPECT_NEAR(n.getScaleY(), 2, kEps);
         }}},
       30},
      {"RotateTo",
       [](Node& n) { n.setRotation(0); },
       [] { return RotateTo::create(1, 90); },
       {{30, [](Node& n) { EXPECT_NEAR(n.getRotation(), 45, kEps); }},
        {60, [](Node& n) { EXPECT_EQ(n.getRotation(), 90); }}},
       60},
      {"RotateTo takes the short way",
       [](Node& n) { n.setRotation(350); },
       [] { return RotateTo::create(1, 10); },
       {{30, [](Node& n) { EXPECT_NEAR(n.getRotation(), 360, kEps); }},
        {60, [](Node& n) { EXPECT_EQ(n.getRotation(), 10); }}},
       60},
      {"RotateBy",
       [](Node& n) { n.setRotation(30); },
       [] { return RotateBy::create(0.8f, -20); },
       {{24, [](Node& n) { EXPECT_NEAR(n.getRotation(), 20, kEps); }},
        {48, [](Node& n) { EXPECT_NEAR(n.getRotation(), 10, kEps); }}},
       48},
      {"FadeIn from the current opacity",
       [](Node& n) { n.setOpacity(0); },
       [] { return FadeIn::create(1); },
       {{30, [](Node& n) { EXPECT_EQ(n.getOpacity(), 128); }}, {60, [](Node& n) { EXPECT_EQ(n.getOpacity(), 255); }}},
       60},
      {"FadeOut",
       [](Node& n) { n.setOpacity(255); },
       [] { return FadeOut::create(0.5f); },
       {{15, [](Node& n) { EXPECT_EQ(n.getOpacity(), 128); }}, {30, [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }}},
       30},
      {"FadeTo",
       [](Node& n) { n.setOpacity(200); },
       [] { return FadeTo::create(1, 100); },
       {{30, [](Node& n) { EXPECT_EQ(n.getOpacity(), 150); }}, {60, [](Node& n) { EXPECT_EQ(n.getOpacity(), 100); }}},
       60},
      {"TintTo",
       [](Node& n) {
         n.setColor(Color3B{255, 0, 100});
       },
       [] { return TintTo::create(1, 55, 200, 100); },
       {{30,
         [](Node& n) {
           // Half way, red has gone from 255 to 155 and green from 0 to 100. Blue starts on its
           // target and must not move.
           EXPECT_EQ(n.getColor(), (Color3B{155, 100, 100}));
         }},
        {60,
         [](Node& n) {
           EXPECT_EQ(n.getColor(), (Color3B{55, 200, 100}));
         }}},
       60},
      {"TintBy clamps",
       [](Node& n) {
         n.setColor(Color3B{250, 10, 100});
       },
       [] { return TintBy::create(1, 20, -20, 50); },
       {{60,
         [](Node& n) {
           // 250 + 20 stops at 255 and 10 - 20 stops at 0. Without clamping, a byte would wrap
           // round to 14 and 246. Blue has room and reaches 150.
           EXPECT_EQ(n.getColor(), (Color3B{255, 0, 150}));
         }}},
       60},
      {"Blink hides then shows, ends as it began",
       [](Node& n) { n.setVisible(true); },
       [] { return Blink::create(1, 2); },
       {{10, [](Node& n) { EXPECT_FALSE(n.isVisible()); }},
        {20, [](Node& n) { EXPECT_TRUE(n.isVisible()); }},
        {40, [](Node& n) { EXPECT_FALSE(n.isVisible()); }},
        {50, [](Node& n) { EXPECT_TRUE(n.isVisible()); }},
        {60, [](Node& n) { EXPECT_TRUE(n.isVisible()); }}},
       60},
      {"DelayTime changes nothing",
       [](Node& n) { n.setPosition(5, 5); },
       [] { return DelayTime::create(0.25f); },
       {{15, POS(5, 5)}},
       15},
      {"Hide",
       [](Node& n) { n.setVisible(true); },
       [] { return Hide::create(); },
       {{1, [](Node& n) { EXPECT_FALSE(n.isVisible()); }}},
       1},
      {"Show",
       [](Node& n) { n.setVisible(false); },
       [] { return Show::create(); },
       {{1, [](Node& n) { EXPECT_TRUE(n.isVisible()); }}},
       1},
      {"ToggleVisibility",
       [](Node& n) { n.setVisible(false); },
       [] { return ToggleVisibility::create(); },
       {{1, [](Node& n) { EXPECT_TRUE(n.isVisible()); }}},
       1},
      {"Place",
       [](Node& n) { n.setPosition(5, 5); },
       [] {
         return Place::create({7, 9});
       },
       {{1, POS(7, 9)}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new node per case keeps one case's position, scale or colour from leaking into the next.
    auto n = addNode();
    // The start state must be in place before runAction, as the relative actions take it as their
    // base.
    c.setup(*n);
    n->runAction(c.make());
    for (int f = 1; f <= c.doneAt; ++f) {
      frame();
      for (const auto& p : c.probes)
        if (p.frame == f) p.check(*n);
      // For instant actions doneAt is 1, so this would be frame 0 and the check is skipped; they
      // have no earlier frame to end on.
      if (f == c.doneAt - 1) {
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "ended early";
      }
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "still running after its last frame";
    n->removeFromParent();
  }
}

TEST_F(ActionsTest, DurationsEndOnTheFrameTheyElapse) {
  // Several of these have no exact float form, so adding up 1/60 s steps can land a hair beside
  // the duration. An action must neither end a frame early nor need one more because of that.
  for (float d : {1 / 60.0f, 0.1f, 0.25f, 1 / 3.0f, 0.5f, 0.7f, 1.0f, 1.5f, 2.0f, 10.0f}) {
    SCOPED_TRACE(d);
    // Rounded rather than cut off, so that a product just below a whole number, as 0.7 * 60 may
    // give, still counts as 42.
    const int expected = static_cast<int>(std::lround(d * 60));
    auto a = addNode();
    a->runAction(DelayTime::create(d));
    EXPECT_EQ(framesUntilIdle(*a), expected);
    auto b = addNode();
    b->runAction(MoveBy::create(d, {120, 0}));
    EXPECT_EQ(framesUntilIdle(*b), expected);
    // Exact on purpose: the last step has to land on the full distance whatever the earlier steps
    // added up to.
    EXPECT_EQ(b->getPositionX(), 120);
  }
}

TEST_F(ActionsTest, ProgressToDrivesAProgressTimer) {
  auto bar = ProgressTimer::create(Sprite::create());
  scene()->addChild(bar);
  bar->setPercentage(20);
  // Starts from the bar's present 20, so half way to 100 is 20 + 80 / 2 = 60.
  bar->runAction(ProgressTo::create(0.5f, 100));
  advance(0.25);
  EXPECT_NEAR(bar->getPercentage(), 60, kEps);
  advance(0.25);
  EXPECT_EQ(bar->getPercentage(), 100);
  bar->runAction(ProgressFromTo::create(0.2f, 0, 100));
  // 0.2 s is 12 frames, so the first one shows a twelfth of the range. That also proves the start
  // was taken from the 0 given here and not from the 100 the bar already had.
  frame();
  EXPECT_NEAR(bar->getPercentage(), 100.0f / 12, kEps);
  advance(0.2);
  EXPECT_EQ(bar->getPercentage(), 100);
  EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
  // On a node that is no progress bar it is a plain wait.
  auto plain = addNode();
  plain->runAction(ProgressTo::create(0.1f, 50));
  EXPECT_EQ(framesUntilIdle(*plain), 6);
}

// ---- sequences, spawns and repeats -------------------------------------------------------

TEST_F(ActionsTest, SequenceCallsFireOnExactFrames) {
  auto n = addNode();
  std::vector<std::pair<std::string, int>> log;
  auto mark = [&](const char* what) {
    // frameNo is read through this when the call fires, not when the action is built. The log is
    // held by reference and must outlive the action.
    return CallFunc::create([&log, this, what] { log.emplace_back(what, frameNo); });
  };
  n->runAction(Sequence::create({DelayTime::create(0.25f), mark("a"), DelayTime::create(0.25f), mark("b")}));
  // The sequence is over after 30 frames. The ten extra ones would show a call that fires twice.
  frames(40);
  EXPECT_EQ(log, (std::vector<std::pair<std::string, int>>{{"a", 15}, {"b", 30}}));
}

TEST_F(ActionsTest, BackToBackInstantsFireInOrderInOneFrame) {
  auto n = addNode();
  std::vector<std::pair<std::string, int>> log;
  auto mark = [&](const char* what) {
    return CallFunc::create([&log, this, what] { log.emplace_back(what, frameNo); });
  };
  // Instant steps use up no time. "first" fires on frame 1 without pushing back the wait behind
  // it, so x, y and z share frame 30 and "last" comes on frame 60. Had each step cost a frame, the
  // later numbers would drift.
  n->runAction(Sequence::create({mark("first"), DelayTime::create(0.5f), mark("x"), mark("y"), Hide::create(),
                                 mark("z"), DelayTime::create(0.5f), mark("last")}));
  frames(70);
  EXPECT_EQ(log,
            (std::vector<std::pair<std::string, int>>{{"first", 1}, {"x", 30}, {"y", 30}, {"z", 30}, {"last", 60}}));
  EXPECT_FALSE(n->isVisible());
}

TEST_F(ActionsTest, SequenceHandsTheRestOfAFrameToTheNextPart) {
  auto n = addNode();
  n->runAction(
      Sequence::create({MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {10, 0})}));
  // Three moves of 6 frames take 18 in all only if no frame is lost where one hands over to the
  // next.
  EXPECT_EQ(framesUntilIdle(*n), 18);
  EXPECT_NEAR(n->getPositionX(), 30, kEps);

  // A 0.01 s wait ends inside the first frame; the move gets the other 0.00667 s of it.
  auto m = addNode();
  m->runAction(Sequence::create({DelayTime::create(0.01f), MoveBy::create(0.05f, {100, 0})}));
  frame();
  // In numbers: 0.00667 / 0.05 of 100 is about 13.3 after this frame, and about 46.7 after the
  // next.
  EXPECT_NEAR(m->getPositionX(), 100 * (1 / 60.0f - 0.01f) / 0.05f, 0.01f);
  frame();
  EXPECT_NEAR(m->getPositionX(), 100 * (2 / 60.0f - 0.01f) / 0.05f, 0.01f);
  // The two parts last 0.06 s together, which is 3.6 frames, so the sequence ends during the
  // fourth.
  frame();
  frame();
  EXPECT_EQ(m->getPositionX(), 100);
  EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceOfTheLogoEndsAtFourSeconds) {
  auto n = addNode();
  n->setOpacity(0);
  int shown = 0, done = 0;
  n->runAction(Sequence::create({FadeIn::create(1), DelayTime::create(1), FadeOut::create(1),
                                 CallFunc::create([&] { shown = frameNo; }), FadeIn::create(1),
                                 CallFunc::create([&] { done = frameNo; })}));
  frames(60);
  EXPECT_EQ(n->getOpacity(), 255);
  frames(120);
  EXPECT_EQ(n->getOpacity(), 0);
  // The call comes after three one-second parts: 180 frames. The last fade adds 60 more and ends
  // on 240.
  EXPECT_EQ(shown, 180);
  frames(60);
  EXPECT_EQ(done, 240);
  EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(ActionsTest, RepeatForeverKeepsTheOvershoot) {
  auto n = addNode();
  std::vector<int> calls;
  n->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(1), CallFunc::create([&] { calls.push_back(frameNo); })})));
  frames(600);
  ASSERT_EQ(calls.size(), 10u);
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], 60 * static_cast<int>(i + 1));

  // 0.025 s rounds fall between frames: 40 of them in a second only if no remainder is lost.
  auto m = addNode();
  // A round is 1.5 frames long, so rounds end on frames 2, 3, 5, 6 and so on. If each round began
  // afresh on a frame boundary it would take 2 frames, and a second would hold only 30.
  int quick = 0;
  m->runAction(
      RepeatForever::create(Sequence::create({DelayTime::create(0.025f), CallFunc::create([&] { ++quick; })})));
  frames(60);
  EXPECT_EQ(quick, 40);
}

TEST_F(ActionsTest, RepeatRunsItsTimesBackToBack) {
  auto n = addNode();
  int calls = 0;
  n->runAction(Repeat::create(Sequence::create({DelayTime::create(0.025f), CallFunc::create([&] { ++calls; })}), 40));
  EXPECT_EQ(framesUntilIdle(*n), 60);
  EXPECT_EQ(calls, 40);

  // Each round starts where the last one ended.
  auto m = addNode();
  // Three rounds of 12 frames give 36, and the offsets add up to (30, 15). Going back to the first
  // start in each round would leave the node at (10, 5).
  m->runAction(Repeat::create(MoveBy::create(0.2f, {10, 5}), 3));
  EXPECT_EQ(framesUntilIdle(*m), 36);
  EXPECT_NEAR(m->getPositionX(), 30, kEps);
  EXPECT_NEAR(m->getPositionY(), 15, kEps);

  // The pet head's rock: +10, -20, +10 forever comes back to 0 after each round.
  auto head = addNode();
  head->runAction(RepeatForever::create(
      Sequence::create({RotateBy::create(0.3f, 10), RotateBy::create(0.6f, -20), RotateBy::create(0.3f, 10)})));
  // One round is 18 + 36 + 18 = 72 frames. The first check is at the end of the first turn, the
  // second at the end of the round.
  frames(18);
  EXPECT_NEAR(head->getRotation(), 10, kEps);
  frames(54);
  EXPECT_NEAR(head->getRotation(), 0, kEps);
  // Nine more rounds, to show that small errors do not pile up in the angle.
  frames(72 * 9);
  EXPECT_NEAR(head->getRotation(), 0, kEps);
}

TEST_F(ActionsTest, SpawnRunsPartsTogetherForTheLongest) {
  auto n = addNode();
  int called = 0;
  // Both calls write the same variable, but the second stores a hundred times the frame number. So
  // 1 means the spawn's own call fired on frame 1, and 6000 means the following call waited for
  // the longest part and fired on frame 60.
  n->runAction(Sequence::create({Spawn::create({MoveBy::create(1, {60, 0}), RotateBy::create(0.5f, 90),
                                                CallFunc::create([&] { called = frameNo; })}),
                                 CallFunc::create([&] { called = frameNo * 100; })}));
  frames(1);
  EXPECT_EQ(called, 1);
  frames(29);
  EXPECT_NEAR(n->getRotation(), 90, kEps);
  EXPECT_NEAR(n->getPositionX(), 30, kEps);
  frames(30);
  // The turn finished 30 frames ago. Its result must stay put while the longer move goes on.
  EXPECT_EQ(n->getRotation(), 90);
  EXPECT_NEAR(n->getPositionX(), 60, kEps);
  EXPECT_EQ(called, 6000);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, NestedCompositesKeepExactTime) {
  auto n = addNode();
  std::vector<int> calls;
  auto mark = [&] { return CallFunc::create([&] { calls.push_back(frameNo); }); };
  // 0.1 + 3 × 0.05 + spawn(0.2) + 0.05 = 0.5 s
  n->runAction(Sequence::create({
      Sequence::create({DelayTime::create(0.1f), mark()}),
      Repeat::create(Sequence::create({DelayTime::create(0.05f), mark()}), 3),
      Spawn::create({Sequence::create({DelayTime::create(0.2f), mark()}), DelayTime::create(0.1f)}),
      DelayTime::create(0.05f),
      mark(),
  }));
  // The running times are 0.1, then 0.15, 0.2 and 0.25 for the repeats, 0.45 for the spawn's
  // longer branch and 0.5 for the end, which are frames 6, 9, 12, 15, 27 and 30. The spawn's
  // shorter wait changes nothing.
  frames(29);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  frames(1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(calls, (std::vector<int>{6, 9, 12, 15, 27, 30}));
}

// ---- relative and absolute ---------------------------------------------------------------

TEST_F(ActionsTest, RelativeActionsStartFromTheStateWhenTheyStart) {
  auto n = addNode();
  n->setPosition(100, 100);
  // A relative part takes its base when its turn comes. The second move starts from (0, 0) and
  // ends at (10, 20); based on the position at runAction it would end at (110, 120). The last jump
  // likewise goes from (50, 50) to (40, 50).
  n->runAction(Sequence::create({MoveTo::create(0.5f, {0, 0}), MoveBy::create(0.5f, {10, 20}),
                                 MoveTo::create(0.5f, {50, 50}), JumpBy::create(0.5f, {-10, 0}, 30, 1)}));
  frames(30);
  // On its last frame the move ends exactly; the next move already has the rest of that frame.
  EXPECT_NEAR(n->getPositionX(), 0, kEps);
  EXPECT_NEAR(n->getPositionY(), 0, kEps);
  frames(30);
  EXPECT_NEAR(n->getPositionX(), 10, kEps);
  EXPECT_NEAR(n->getPositionY(), 20, kEps);
  frames(60);
  EXPECT_NEAR(n->getPositionX(), 40, kEps);
  EXPECT_NEAR(n->getPositionY(), 50, kEps);
}

TEST_F(ActionsTest, ConcurrentMovesAddUp) {
  auto n = addNode();
  n->runAction(MoveBy::create(1, {100, 0}));
  n->runAction(MoveBy::create(0.5f, {0, 40}));
  frames(30);
  EXPECT_NEAR(n->getPositionX(), 50, kEps);
  EXPECT_NEAR(n->getPositionY(), 40, kEps);
  // Only the horizontal move is still running here. It has to add its steps to the present
  // position, because writing start plus offset would wipe out both the nudge and the 40 left by
  // the finished move.
  n->setPosition(n->getPosition() + Vec2(0, 10));  // the game nudges it too
  frames(30);
  EXPECT_NEAR(n->getPositionX(), 100, kEps);
  EXPECT_NEAR(n->getPositionY(), 50, kEps);
}

// ---- reverse and clone -------------------------------------------------------------------

TEST_F(ActionsTest, ReversesUndoTheirAction) {
  struct Case {
    const char* name;
    std::function<FiniteActionPtr()> make;
    std::function<void(Node&)> check;  // after the reverse, from the start state
  };
  // Matches the position set in the loop below. Scale and rotation are expected at 1 and 0, where
  // a new node begins.
  auto atStart = [](Node& n) {
    EXPECT_NEAR(n.getPositionX(), 10, kEps);
    EXPECT_NEAR(n.getPositionY(), 20, kEps);
    EXPECT_NEAR(n.getScaleX(), 1, kEps);
    EXPECT_NEAR(n.getScaleY(), 1, kEps);
    EXPECT_NEAR(n.getRotation(), 0, kEps);
  };
  // Not each case returns to its start. FadeIn and Show have fixed targets, so their reverses are
  // a fade to 0 and a hide, whatever the node looked like before.
  const std::vector<Case> cases = {
      {"MoveBy",
       [] {
         return MoveBy::create(0.5f, {30, -40});
       },
       atStart},
      {"JumpBy",
       [] {
         return JumpBy::create(0.5f, {30, 0}, 20, 3);
       },
       atStart},
      {"ScaleBy", [] { return ScaleBy::create(0.5f, 2, 0.5f); }, atStart},
      {"RotateBy", [] { return RotateBy::create(0.5f, 270); }, atStart},
      {"Sequence",
       [] {
         return Sequence::create({MoveBy::create(0.2f, {5, 0}), ScaleBy::create(0.1f, 3), RotateBy::create(0.1f, 45)});
       },
       atStart},
      {"Spawn",
       [] {
         return Spawn::create({MoveBy::create(0.4f, {5, 5}), RotateBy::create(0.1f, 45)});
       },
       atStart},
      {"Repeat",
       [] {
         return Repeat::create(MoveBy::create(0.1f, {1, 2}), 4);
       },
       atStart},
      {"Eased",
       [] {
         return EaseBackOut::create(MoveBy::create(0.5f, {30, 0}));
       },
       atStart},
      {"FadeIn", [] { return FadeIn::create(0.2f); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
      {"Show", [] { return Show::create(); }, [](Node& n) { EXPECT_FALSE(n.isVisible()); }},
      {"TintBy", [] { return TintBy::create(0.2f, -100, 0, 0); },
       [](Node& n) { EXPECT_EQ(n.getColor(), Color3B::WHITE); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto n = addNode();
    n->setPosition(10, 20);
    auto a = c.make();
    // The reverse is made before the action has run, so it cannot depend on a state recorded
    // during the run. It then plays from wherever the action left the node.
    n->runAction(Sequence::create({a, a->reverseFinite()}));
    framesUntilIdle(*n);
    c.check(*n);
    n->removeFromParent();
  }
}

TEST_F(ActionsTest, ReverseOrderAndTiming) {
  // A reversed sequence plays its parts last first.
  auto n = addNode();
  auto seq = Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 20})});
  // Forward order would give (10, 0) at half time. Reversed, the vertical move comes first and is
  // negated, which gives (0, -20).
  n->runAction(seq->reverse());
  frames(30);
  EXPECT_NEAR(n->getPositionX(), 0, kEps);
  EXPECT_NEAR(n->getPositionY(), -20, kEps);

  // A reversed spawn keeps its length; the short part waits and ends with the long one.
  auto m = addNode();
  auto spawn = Spawn::create({MoveBy::create(1, {60, 0}), RotateBy::create(0.5f, 90)});
  auto rev = spawn->reverseFinite();
  EXPECT_FLOAT_EQ(rev->getDuration(), 1);
  m->runAction(rev);
  // At half time the move is half undone and the turn has not begun, the mirror image of the
  // forward run, where the turn was over by then.
  frames(30);
  EXPECT_NEAR(m->getRotation(), 0, kEps);
  EXPECT_NEAR(m->getPositionX(), -30, kEps);
  frames(30);
  EXPECT_NEAR(m->getRotation(), -90, kEps);
  EXPECT_EQ(m->getNumberOfRunningActions(), 0u);

  EXPECT_FLOAT_EQ(DelayTime::create(0.3f)->reverseFinite()->getDuration(), 0.3f);
  EXPECT_FLOAT_EQ(Blink::create(2, 4)->reverseFinite()->getDuration(), 2);
  EXPECT_FLOAT_EQ(Repeat::create(DelayTime::create(0.5f), 3)->reverseFinite()->getDuration(), 1.5f);
  EXPECT_NE(std::dynamic_pointer_cast<FadeOut>(FadeIn::create(1)->reverse()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<FadeIn>(FadeOut::create(1)->reverse()), nullptr);
}

TEST_F(ActionsTest, ClonesRunIndependently) {
  auto a = addNode();
  auto b = addNode();
  int calls = 0;
  auto seq = Sequence::create({MoveBy::create(0.5f, {10, 0}), CallFunc::create([&] { ++calls; })});
  a->runAction(seq);
  frames(15);
  // Cloned while the original is half way through. The copy must start at zero progress, so 15
  // frames later the original has moved 10 and the copy 5. Both carry the same call-back, hence
  // the shared counter ends at 2.
  b->runAction(seq->clone());
  frames(15);
  EXPECT_NEAR(a->getPositionX(), 10, kEps);
  EXPECT_NEAR(b->getPositionX(), 5, kEps);
  frames(15);
  EXPECT_NEAR(b->getPositionX(), 10, kEps);
  EXPECT_EQ(calls, 2);
  // A finished action may run again, from the start.
  a->runAction(seq);
  frames(30);
  EXPECT_NEAR(a->getPositionX(), 20, kEps);
  EXPECT_EQ(calls, 3);
}

// ---- eases -------------------------------------------------------------------------------

TEST_F(ActionsTest, EasesBendTimeAndEndOnTheTarget) {
  struct Case {
    const char* name;
    std::function<ActionPtr(std::shared_ptr<ActionInterval>)> wrap;
    // Measured on frames 15 and 30 of 60, where plain linear motion would give 25 and 50.
    float at15, at30;  // x out of 100 after a quarter and half of the second
  };
  const float pi = 3.14159265f;
  // With t = 0.25 and rate 2, EaseIn gives t² = 0.0625, EaseOut 1 - 0.75² = 0.4375 and EaseInOut
  // 2t² = 0.125. The bounce gives 7.5625 x 0.0625 = 0.47265625. Multiplied by the distance of 100,
  // these are the figures in the table.
  const std::vector<Case> cases = {
      {"EaseIn", [](auto a) { return EaseIn::create(a, 2); }, 6.25f, 25},
      {"EaseOut", [](auto a) { return EaseOut::create(a, 2); }, 43.75f, 75},
      {"EaseInOut", [](auto a) { return EaseInOut::create(a, 2); }, 12.5f, 50},
      {"EaseSineIn", [](auto a) { return EaseSineIn::create(a); }, 100 * (1 - std::cos(pi / 8)),
       100 * (1 - std::cos(pi / 4))},
      {"EaseSineOut", [](auto a) { return EaseSineOut::create(a); }, 100 * std::sin(pi / 8), 100 * std::sin(pi / 4)},
      {"EaseSineInOut", [](auto a) { return EaseSineInOut::create(a); }, 50 * (1 - std::cos(pi / 4)), 50},
      {"EaseBounceOut", [](auto a) { return EaseBounceOut::create(a); }, 47.265625f, 76.5625f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto n = addNode();
    n->runAction(c.wrap(MoveBy::create(1, {100, 0})));
    frames(15);
    EXPECT_NEAR(n->getPositionX(), c.at15, 0.01f);
    frames(15);
    EXPECT_NEAR(n->getPositionX(), c.at30, 0.01f);
    // Brings the count to 59. Bending time must not change the length, so the action is still
    // running here and ends on the next frame.
    frames(29);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-4f);
    n->removeFromParent();
  }
}

TEST_F(ActionsTest, OvershootingEasesPassTheTargetAndSettleOnIt) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    auto n = addNode();
    auto move = MoveTo::create(1, {100, 0});
    // The casts give both branches of the conditional one common type, as the two create() calls
    // return different ones.
    n->runAction(which == 0 ? ActionPtr(EaseBackOut::create(move)) : ActionPtr(EaseElasticOut::create(move)));
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
      frame();
      // The peak lies somewhere inside the run, so it is gathered frame by frame. An engine that
      // cut the eased progress off at 1 would never get above 100.
      highest = std::max(highest, n->getPositionX());
    }
    EXPECT_GT(highest, 100.5f);
    EXPECT_EQ(n->getPositionX(), 100);
    n->removeFromParent();
  }
}

TEST_F(ActionsTest, EaseOverASequenceFiresItsCallsAtTheEasedTime) {
  auto n = addNode();
  int at = 0;
  // t² reaches the middle (0.5) at t = 0.7071: frame 43 of 60.
  n->runAction(EaseIn::create(Sequence::create({MoveBy::create(0.5f, {50, 0}), CallFunc::create([&] { at = frameNo; }),
                                                MoveBy::create(0.5f, {50, 0})}),
                              2));
  frames(60);
  // On frame 42 the eased time is 0.7² = 0.49, just short of the middle. On frame 43 it is about
  // 0.514, so the call fires there.
  EXPECT_EQ(at, 43);
  EXPECT_NEAR(n->getPositionX(), 100, kEps);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// ---- frame animations --------------------------------------------------------------------

class AnimateTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    // Picture i is 10 * i wide, so the sprite's content size also tells which frame is on show.
    // The original is 50 x 50 and matches none of them.
    for (int i = 1; i <= 3; ++i) writePng("ani_" + std::to_string(i) + ".png", 10 * i, 10);
    writePng("orig.png", 50, 50);
  }
  std::shared_ptr<Sprite> sprite() {
    auto s = Sprite::create("orig.png");
    scene()->addChild(s);
    return s;
  }
};

TEST_F(AnimateTest, FrameNamesFromAFormatOrAPrefix) {
  // A name with a %d pattern has the number put in its place. A name without one is a prefix and
  // gets the number and ".png" added.
  EXPECT_EQ(Animation::frameName("loveAni_%d.png", 3), "loveAni_3.png");
  EXPECT_EQ(Animation::frameName("z_xiaochu", 5), "z_xiaochu5.png");
  // Width and zero padding are honoured: 7 becomes "07" with %02d and is padded with two spaces
  // with %3d.
  EXPECT_EQ(Animation::frameName("n_%02d.png", 7), "n_07.png");
  EXPECT_EQ(Animation::frameName("n_%3d.png", 7), "n_  7.png");
  // Anything else after a percent sign is text, never a printf conversion.
  EXPECT_EQ(Animation::frameName("a%s%n_", 1), "a%s%n_1.png");
  EXPECT_EQ(Animation::frameName("100%_%d.png", 2), "100%_2.png");
}

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndKeepsTheLast) {
  auto s = sprite();
  // The arguments after the pattern are the first number, how many frames there are and the delay
  // of one frame.
  auto anim = Animation::createWithFrameNames("ani_%d.png", 1, 3, 0.1f);
  ASSERT_EQ(anim->getFrameCount(), 3u);
  auto animate = Animate::create(anim);
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
  s->runAction(animate);
  frames(1);
  EXPECT_EQ(s->getPictureName(), "ani_1.png");
  frames(4);
  EXPECT_EQ(s->getPictureName(), "ani_1.png");
  // 0.1 s is 6 frames, so the second picture comes up on frame 6 itself, the third on frame 12,
  // and the action ends on frame 18.
  frames(1);
  EXPECT_EQ(s->getPictureName(), "ani_2.png");
  EXPECT_EQ(s->getContentSize(), Size(20, 10));
  frames(6);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");
  frames(6);
  EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
  auto s = sprite();
  auto anim = Animation::createWithFrameNames("ani_", 1, 3, 0.1f);
  anim->setRestoreOriginalFrame(true);
  s->runAction(Animate::create(anim));
  frames(12);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");
  frames(6);
  EXPECT_EQ(s->getPictureName(), "orig.png");
  EXPECT_EQ(s->getContentSize(), Size(50, 50));
  // Stopped early, too.
  s->runAction(Animate::create(anim));
  frames(7);
  EXPECT_EQ(s->getPictureName(), "ani_2.png");
  // Stopping has to restore as well, otherwise the sprite would be stuck on ani_2.png, the picture
  // it shows at this point.
  s->stopAllActions();
  EXPECT_EQ(s->getPictureName(), "orig.png");
  // A sprite destroyed while it animates, without cleanup: the restore must not touch it.
  s->runAction(Animate::create(anim));
  s->runAction(Blink::create(1, 3));
  frames(3);
  // Without cleanup the actions stay registered for a sprite that is about to lose its last owner.
  // The next frame must drop both of them without reaching for the dead sprite.
  s->removeFromParentAndCleanup(false);
  std::weak_ptr<Sprite> weak = s;
  s.reset();
  frames(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(running(), 0u);
}

TEST_F(AnimateTest, LoopsRepeatsAndReverse) {
  auto s = sprite();
  auto anim = Animation::createWithFileNames("ani_%d.png", 1, 3, 0.1f);
  anim->setLoops(2);
  auto animate = Animate::create(anim);
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
  s->runAction(animate);
  // One loop is 18 frames, so at this point the second has just begun and shows the first picture
  // again.
  frames(18);
  EXPECT_EQ(s->getPictureName(), "ani_1.png");  // second loop
  frames(18);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");
  EXPECT_EQ(s->getNumberOfRunningActions(), 0u);

  s->runAction(Animate::create(Animation::createWithFrameNames("ani_%d.png", 1, 3, 0.1f))->reverse());
  frames(1);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");
  frames(17);
  EXPECT_EQ(s->getPictureName(), "ani_1.png");

  // The flames: an animation repeated n times, then gone.
  std::weak_ptr<Sprite> weak = s;
  s->runAction(
      Sequence::create({Repeat::create(Animate::create(Animation::createWithFrameNames("ani_%d.png", 1, 3, 0.1f)), 5),
                        RemoveSelf::create()}));
  s.reset();
  // Five rounds of 18 frames end on frame 90. On 89 the sprite must still be alive; the two frames
  // that follow cover the removal and the release.
  frames(89);
  EXPECT_FALSE(weak.expired());
  frames(2);
  EXPECT_TRUE(weak.expired());
}

TEST_F(AnimateTest, AMissingFrameKeepsItsTimeSlot) {
  auto s = sprite();
  std::vector<std::string> logs;
  // The sink refers to the local vector, so it is taken out again as soon as the animation has
  // been built.
  setLogSink([&](const std::string& l) { logs.push_back(l); });
  auto anim = Animation::createWithFrameNames("ani_%d.png", 2, 3, 0.1f);  // 2, 3 and the missing 4
  setLogSink({});
  ASSERT_EQ(anim->getFrameCount(), 3u);
  // The missing picture leaves an empty entry instead of being dropped, which keeps the length at
  // three delays.
  EXPECT_EQ(anim->getFrames()[2], nullptr);
  EXPECT_FALSE(logs.empty());
  s->runAction(Animate::create(anim));
  // The empty slot begins on this frame. With nothing to show, the sprite keeps ani_3.png until
  // the action ends on frame 18.
  frames(12);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");
  frames(5);
  EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
  frames(1);
  EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(s->getPictureName(), "ani_3.png");

  // On a node that is no sprite it only takes its time.
  auto plain = addNode();
  plain->runAction(Animate::create(Animation::createWithFrameNames("ani_%d.png", 1, 3, 0.1f)));
  EXPECT_EQ(framesUntilIdle(*plain), 18);
}

// ---- call-backs that change the ground under the action ---------------------------------

TEST_F(ActionsTest, CallFuncReceivesItsTarget) {
  auto n = addNode();
  Node* got = nullptr;
  n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&](Node* t) { got = t; })}));
  auto m = addNode();
  Node* got2 = nullptr;
  m->runAction(CallFuncN::create([&](Node* t) { got2 = t; }));
  frames(6);
  EXPECT_EQ(got, n.get());
  EXPECT_EQ(got2, m.get());
}

TEST_F(ActionsTest, CallFuncThatRemovesItsTarget) {
  auto n = addNode();
  std::weak_ptr<Node> weak = n;
  // The call-back holds a raw pointer, because a shared one would let the action keep its own
  // target alive and the expiry check below could not succeed.
  Node* raw = n.get();
  int after = 0;
  n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
  // Both branches have a call due on frame 6. The first removes the node, after which neither the
  // rest of its own sequence nor the other branch may fire, so the counter stays 0.
  n->runAction(
      Spawn::create({Sequence::create({DelayTime::create(0.1f), CallFunc::create([raw] { raw->removeFromParent(); }),
                                       CallFunc::create([&] { ++after; }), MoveBy::create(1, {10, 0})}),
                     Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++after; })})}));
  n.reset();
  frames(6);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(running(), 0u);
  frames(2);
  EXPECT_TRUE(weak.expired());
}

TEST_F(ActionsTest, RemoveSelfEndsTheSequenceAndFreesTheNode) {
  auto parent = addNode();
  auto n = Node::create();
  parent->addChild(n);
  std::weak_ptr<Node> weak = n;
  bool later = false;
  n->runAction(
      Sequence::create({FadeOut::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { later = true; })}));
  n.reset();
  // The fade takes 6 frames and the removal falls on the last of them. The node may live until
  // that frame is over, so its release is checked one frame later.
  frames(6);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_FALSE(later);
  frames(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, CallFuncThatRemovesTheParentOfItsTarget) {
  auto parent = addNode();
  auto child = Node::create();
  parent->addChild(child);
  Node* rawParent = parent.get();
  std::weak_ptr<Node> weakChild = child;
  parent->runAction(MoveBy::create(1, {10, 0}));
  // The call-back, on frame 3, removes the parent and with it the node whose action is being run
  // at that moment. The test has given up both pointers by then, so the scene is the last outside
  // owner.
  child->runAction(
      Sequence::create({DelayTime::create(0.05f), CallFunc::create([rawParent] { rawParent->removeFromParent(); }),
                        MoveBy::create(1, {1, 1})}));
  parent.reset();
  child.reset();
  frames(5);
  EXPECT_EQ(running(), 0u);
  EXPECT_TRUE(weakChild.expired());
}

TEST_F(ActionsTest, CallFuncThatStopsAllActionsOfItsTarget) {
  auto n = addNode();
  Node* raw = n.get();
  int after = 0;
  n->runAction(MoveBy::create(1, {100, 0}));
  n->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(0.1f), CallFunc::create([raw] { raw->stopAllActions(); }),
                        CallFunc::create([&] { ++after; })})));
  frames(12);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  // The plain move was stopped along with the loop that made the call, so the node must stand
  // still from here on.
  const float x = n->getPositionX();
  frames(6);
  EXPECT_EQ(n->getPositionX(), x);
}

TEST_F(ActionsTest, CallFuncThatRestartsOrAddsActionsOnItsTarget) {
  auto n = addNode();
  Node* raw = n.get();
  int rounds = 0;
  // Stops everything and runs its own sequence again from the start.
  std::shared_ptr<Sequence> seq;
  // seq is captured by reference because it is still null while this expression is being built; a
  // copy would stay null. It also keeps the sequence from owning itself through its call-back.
  seq = Sequence::create({DelayTime::create(0.1f), CallFunc::create([&rounds, raw, &seq] {
                            ++rounds;
                            raw->stopAllActions();
                            // Starts the very sequence that is calling this function. The new run
                            // must begin at its first part and the old one must not go on, or the
                            // last call would add 100. Three rounds of 6 frames fit well within
                            // the 30.
                            if (rounds < 3) raw->runAction(seq);
                          }),
                          CallFunc::create([&rounds] { rounds += 100; })});
  n->runAction(seq);
  frames(30);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

  // Runs something new while its own sequence goes on.
  auto m = addNode();
  Node* rawM = m.get();
  int ended = 0;
  m->runAction(Sequence::create({CallFunc::create([rawM] {
                                   rawM->runAction(MoveBy::create(0.5f, {30, 0}));
                                 }),
                                 DelayTime::create(0.5f), CallFunc::create([&] { ended = frameNo; })}));
  // One frame more than the half second, as a move added during a frame may get its first step
  // only on the next.
  frames(31);
  EXPECT_NEAR(m->getPositionX(), 30, kEps);
  EXPECT_GT(ended, 0);
  seq.reset();
}

TEST_F(ActionsTest, StopActionFromItsOwnCallback) {
  auto n = addNode();
  Node* raw = n.get();
  // Filled in by runAction below. The call-back reads it by reference and fires on frame 3, by
  // which time it is set.
  Action* self = nullptr;
  int after = 0;
  auto seq = Sequence::create({DelayTime::create(0.05f), CallFunc::create([&, raw] { raw->stopAction(self); }),
                               CallFunc::create([&] { ++after; })});
  self = n->runAction(seq);
  n->runAction(RepeatForever::create(RotateBy::create(1, 60)));
  frames(6);
  EXPECT_EQ(after, 0);
  // Only the named action stops; the endless turn on the same node goes on.
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  EXPECT_GT(n->getRotation(), 0);
}

// ---- pausing -----------------------------------------------------------------------------

TEST_F(ActionsTest, PausingANodePausesItsActions) {
  auto n = addNode();
  int fired = 0;
  n->runAction(Sequence::create({MoveBy::create(1, {60, 0}), CallFunc::create([&] { fired = frameNo; })}));
  frames(30);
  n->pause();
  frames(30);
  EXPECT_NEAR(n->getPositionX(), 30, kEps);
  n->resume();
  frames(30);
  // 30 frames of moving, 30 of standing still and 30 more of moving: a pause shifts the end by its
  // own length and costs no progress.
  EXPECT_EQ(fired, 90);
  EXPECT_EQ(n->getPositionX(), 60);

  // Off the tree (removed without cleanup) it waits too, and goes on when it comes back.
  auto m = addNode();
  m->runAction(MoveBy::create(1, {60, 0}));
  frames(15);
  // The test's own pointer keeps the node alive while it is off the tree. After 15 frames of
  // progress and 15 of waiting, 45 more complete the second.
  m->removeFromParentAndCleanup(false);
  frames(15);
  EXPECT_NEAR(m->getPositionX(), 15, kEps);
  scene()->addChild(m);
  frames(45);
  EXPECT_EQ(m->getPositionX(), 60);
  EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EmptyAndDegenerateActionsDoNotHang) {
  auto n = addNode();
  // These four have nothing to do and must finish within a few frames: no parts, a null part, a
  // null action to repeat, and a real action repeated zero times, which must not move the node.
  n->runAction(Sequence::create({}));
  n->runAction(Spawn::create({nullptr}));
  n->runAction(Repeat::create(nullptr, 3));
  n->runAction(Repeat::create(MoveBy::create(1, {1, 0}), 0));
  int ticks = 0;
  // An instant action takes no time, so repeating it without a limit could spin for ever inside
  // one frame. It has to run once a frame, which makes 3 ticks in 3 frames.
  n->runAction(RepeatForever::create(CallFunc::create([&] { ++ticks; })));
  n->runAction(RepeatForever::create(nullptr));
  frames(3);
  EXPECT_EQ(ticks, 3);
  // The two endless repeats are what remains, the one around null included: it idles until it is
  // stopped.
  EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(n->getPositionX(), 0);
  n->stopAllActions();
  // With nothing inside them these have no length, so they must be gone after a single frame.
  n->runAction(Animate::create(nullptr));
  n->runAction(EaseIn::create(nullptr, 2));
  frames(1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
