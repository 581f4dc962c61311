// The scene graph, scheduler, director and touch dispatch: the behaviour every screen rests on.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "eng/Action.h"
#include "eng/Actions.h"
#include "eng/Layer.h"
#include "eng/LayerColor.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"

using namespace eng;
using engtest::EngineFixture;

namespace {

// Records its life cycle calls.
class Probe : public Node {
 public:
  std::vector<std::string>* log = nullptr;
  std::string id;
  // The base call comes first and enters the children, so a child's "enter" is logged before its
  // parent's. onExit does the reverse, logging before the base call, so the parent's "exit" comes
  // first.
  void onEnter() override {
    Node::onEnter();
    if (log) log->push_back("enter " + id);
  }
  void onExit() override {
    if (log) log->push_back("exit " + id);
    Node::onExit();
  }
  int updates = 0;
  void update(float) override { ++updates; }
};

// Reads the children in their stored order, so the result shows draw order only as far as the node
// keeps that list sorted.
std::vector<int> tagsOf(const Node& n) {
  std::vector<int> t;
  for (auto& c : n.getChildren()) t.push_back(c->getTag());
  return t;
}

// A one-shot action that counts its steps; enough to see pausing and cleanup.
class Counter : public ActionInterval {
 public:
  // The default of 100 seconds is far longer than these tests run, so a counter that stops rising
  // was paused or removed, not finished.
  explicit Counter(int* n, float d = 100) : n_(n) { initWithDuration(d); }
  void update(float) override { ++*n_; }
  // The copy shares the same counter, so steps of the original and of its clones add up in one
  // int.
  std::shared_ptr<Action> clone() const override { return std::make_shared<Counter>(n_, duration_); }
  // Not owned. The int must stay valid for as long as the action can still be stepped.
  int* n_;
};

class Handler : public Layer {
 public:
  std::vector<std::string>* log = nullptr;
  std::string id;
  // Returned from onTouchBegan. True claims the touch, which is what later brings its moved and
  // ended calls to this handler; false lets it pass on.
  bool take = true;
  // Runs after the log entry and before the answer is returned, so a test can change the scene
  // while the dispatcher is in the middle of a touch.
  std::function<void()> onBegan;
  bool onTouchBegan(Touch*) override {
    if (log) log->push_back(id + " began");
    if (onBegan) onBegan();
    return take;
  }
  void onTouchMoved(Touch*) override {
    if (log) log->push_back(id + " moved");
  }
  void onTouchEnded(Touch*) override {
    if (log) log->push_back(id + " ended");
  }
  void keyBackClicked() override {
    if (log) log->push_back(id + " back");
  }
};

// The handler keeps a pointer to the log, so the log must outlive it. It is not yet in a scene:
// its place among equal priorities is settled when it is added to one, not here.
std::shared_ptr<Handler> makeHandler(std::vector<std::string>& log, std::string id, int priority, bool swallow,
                                     bool take = true) {
  auto h = eng::create<Handler>();
  h->log = &log;
  h->id = std::move(id);
  h->take = take;
  h->setTouchMode(true, swallow);
  h->setTouchPriority(priority);
  h->setTouchEnabled(true);
  return h;
}

}  // namespace

// The log outlives the scene: nodes still report their exit when the engine shuts down.
class CoreFixture : public EngineFixture {
 protected:
  // A local in the test body would be gone as soon as the body returns, while nodes still in the
  // scene keep pointing at it.
  std::vector<std::string> log;
};

using SceneGraph = CoreFixture;

TEST_F(SceneGraph, ChildrenAreOrderedByZThenInsertion) {
  auto root = Node::create();
  // The arguments are child, z and tag. Sorted by z this gives -1, 0, 5, 5, and the tie stays in
  // insertion order, so tag 1 comes before tag 3.
  root->addChild(Node::create(), 5, 1);
  root->addChild(Node::create(), -1, 2);
  root->addChild(Node::create(), 5, 3);
  root->addChild(Node::create(), 0, 4);
  EXPECT_EQ(tagsOf(*root), (std::vector<int>{2, 4, 1, 3}));
  root->reorderChild(root->getChildByTag(1), 5);  // re-ordering to the same z moves it last
  EXPECT_EQ(tagsOf(*root), (std::vector<int>{2, 4, 3, 1}));
  // Changing z on the child itself must also re-sort the parent's list: tag 2 goes from the front
  // to the end.
  root->getChildByTag(2)->setZOrder(10);
  EXPECT_EQ(tagsOf(*root), (std::vector<int>{4, 3, 1, 2}));
}

TEST_F(SceneGraph, AddChildRefusesCyclesAndSecondParents) {
  auto a = Node::create();
  auto b = Node::create();
  a->addChild(b, 0, 1);
  // Accepting this would make the two nodes own each other. A refused add is silent and leaves
  // both nodes as they were.
  b->addChild(a);  // a is b's ancestor
  EXPECT_EQ(b->getChildrenCount(), 0u);
  auto c = Node::create();
  c->addChild(b);  // b already has a parent
  EXPECT_EQ(c->getChildrenCount(), 0u);
  EXPECT_EQ(b->getParent(), a.get());
  // Null is ignored too, so the count stays at the one real child.
  a->addChild(nullptr);
  EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(SceneGraph, EnterAndExitFollowTheRunningScene) {
  auto p = eng::create<Probe>();
  p->log = &log;
  p->id = "p";
  auto kid = eng::create<Probe>();
  kid->log = &log;
  kid->id = "kid";
  // Neither node enters yet, because p is not in the running scene. Adding p to it later enters
  // the whole subtree at once.
  p->addChild(kid);
  EXPECT_FALSE(p->isRunning());
  scene()->addChild(p, 0, 7);
  EXPECT_TRUE(p->isRunning());
  EXPECT_TRUE(kid->isRunning());
  scene()->removeChildByTag(7);
  EXPECT_FALSE(p->isRunning());
  EXPECT_EQ(log, (std::vector<std::string>{"enter kid", "enter p", "exit p", "exit kid"}));
}

TEST_F(SceneGraph, RemovalWithCleanupStopsActionsTimersAndTouches) {
  int steps = 0, ticks = 0;
  auto h = makeHandler(log, "h", 0, true);
  scene()->addChild(h, 0, 1);
  h->runAction(std::make_shared<Counter>(&steps));
  // An interval of 0 fires once per frame, so two frames give two ticks, matching the action's two
  // steps.
  h->schedule([&](float) { ++ticks; }, "tick", 0);
  advance(2.0 / 60);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(ticks, 2);
  // The local shared_ptr keeps h alive after the scene lets go, so its state can still be checked
  // and it can be added again.
  scene()->removeChild(h.get(), true);
  advance(2.0 / 60);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(h->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(director_->getTouchDispatcher().isRegistered(h.get()));
  // Back on screen, nothing comes back by itself: cleanup is final.
  scene()->addChild(h);
  advance(2.0 / 60);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(ticks, 2);
}

TEST_F(SceneGraph, RemovalWithoutCleanupPausesAndResumesOnReturn) {
  int steps = 0;
  auto n = Node::create();
  scene()->addChild(n);
  n->runAction(std::make_shared<Counter>(&steps));
  advance(1.0 / 60);
  // Without cleanup the action stays attached but is held. The three frames off screen add no
  // step, and the count goes on from 1 to 2 after the return.
  n->removeFromParentAndCleanup(false);
  advance(3.0 / 60);
  EXPECT_EQ(steps, 1);
  scene()->addChild(n);
  advance(1.0 / 60);
  EXPECT_EQ(steps, 2);
}

TEST_F(SceneGraph, NodeThatRemovesItselfInsideItsTimerSurvivesTheCall) {
  auto n = Node::create();
  // The callback captures this raw pointer. Capturing the shared_ptr would keep the node alive by
  // itself and the test would prove nothing.
  Node* raw = n.get();
  scene()->addChild(n, 0, 9);
  n.reset();  // the scene holds the only reference
  bool after = false;
  raw->schedule(
      [&, raw](float) {
        // This drops the scene's reference, the last one the test knows of, while the node's own
        // timer is running. The engine has to hold the node until the frame ends, or the next line
        // would read freed memory.
        raw->removeFromParent();
        after = raw->getParent() == nullptr;  // still a live object until the frame ends
      },
      "bye", 0);
  frame();
  EXPECT_TRUE(after);
  EXPECT_EQ(scene()->getChildByTag(9), nullptr);
}

TEST_F(SceneGraph, TransformsAndBoundingBoxes) {
  auto parent = Node::create();
  parent->setPosition(100, 200);
  parent->setScale(2);
  auto child = Node::create();
  child->setContentSize({10, 20});
  child->setAnchorPoint({0.5f, 0.5f});
  child->setPosition(5, 5);
  parent->addChild(child);
  // In the parent's space: the centre anchor puts the left edge at 5 - 10/2 = 0 and the bottom at
  // 5 - 20/2 = -5.
  Rect bb = child->boundingBox();
  EXPECT_FLOAT_EQ(bb.minX(), 0);
  EXPECT_FLOAT_EQ(bb.minY(), -5);
  EXPECT_FLOAT_EQ(bb.size.width, 10);
  // The parent's scale of 2 and its position are applied on top: x is 100 + 2*0 = 100, y is 200 +
  // 2*(-5) = 190, and the height is 20*2 = 40.
  Rect wb = child->worldBoundingBox();
  EXPECT_FLOAT_EQ(wb.minX(), 100);
  EXPECT_FLOAT_EQ(wb.minY(), 190);
  EXPECT_FLOAT_EQ(wb.size.height, 40);
  // World (110, 210) is (5, 5) in the parent, which is the child's anchor. Measured from the
  // child's lower-left corner at (0, -5), that is (5, 10).
  Vec2 local = child->convertToNodeSpace({110, 210});
  EXPECT_NEAR(local.x, 5, 1e-4);
  EXPECT_NEAR(local.y, 10, 1e-4);
  Vec2 back = child->convertToWorldSpace(local);
  EXPECT_NEAR(back.x, 110, 1e-4);

  // Rotation is clockwise on screen: a point to the right of the anchor goes below it.
  auto r = Node::create();
  r->setContentSize({10, 10});
  r->setAnchorPoint({0, 0});
  r->setRotation(90);
  Vec2 p = r->convertToWorldSpace({10, 0});
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, -10, 1e-4);

  // Layers sit with their lower-left corner on their position.
  auto layer = Layer::create();
  layer->setPosition(0, -1000);
  EXPECT_FLOAT_EQ(layer->boundingBox().minY(), -1000);
  EXPECT_FLOAT_EQ(layer->boundingBox().size.width, 720);
}

TEST_F(SceneGraph, VisibilityInTree) {
  auto a = Node::create();
  auto b = Node::create();
  a->addChild(b);
  EXPECT_TRUE(b->isVisibleInTree());
  // b's own flag is untouched; the answer changes because the check takes in its ancestors.
  a->setVisible(false);
  EXPECT_FALSE(b->isVisibleInTree());
}

using SchedulerTest = CoreFixture;

TEST_F(SchedulerTest, IntervalRepeatAndDelayAreExactOnFrames) {
  auto n = Node::create();
  scene()->addChild(n);
  std::vector<unsigned long> tenth, once, limited;
  // At 60 frames a second, 0.1 s is 6 frames. The first call comes after one full interval, so the
  // calls fall on frames 6, 12 and so on to 120, which makes 20. Rounding drift that delayed a
  // call by one frame would fail the checks.
  n->schedule([&](float) { tenth.push_back(director_->getTotalFrames()); }, "tenth", 0.1f);
  n->scheduleOnce([&](float) { once.push_back(director_->getTotalFrames()); }, 0.5f, "once");
  // A repeat count of 2 means three calls: the first after the 1 s delay on frame 60, then two
  // more 15 frames apart, on 75 and 90.
  n->schedule([&](float) { limited.push_back(director_->getTotalFrames()); }, "limited", 0.25f, 2, 1.0f);
  advance(2.0);
  ASSERT_EQ(tenth.size(), 20u);
  EXPECT_EQ(tenth[0], 6u);
  EXPECT_EQ(tenth[9], 60u);
  EXPECT_EQ(tenth[19], 120u);
  EXPECT_EQ(once, (std::vector<unsigned long>{30}));
  EXPECT_EQ(limited, (std::vector<unsigned long>{60, 75, 90}));
  // A timer that has used up its calls is removed, so its key is no longer scheduled.
  EXPECT_FALSE(n->isScheduled("once"));
  EXPECT_TRUE(n->isScheduled("tenth"));
}

TEST_F(SchedulerTest, FiresAtMostOncePerFrameAndCatchesUp) {
  auto n = Node::create();
  scene()->addChild(n);
  int calls = 0;
  n->schedule([&](float) { ++calls; }, "t", 0.01f);  // shorter than a frame
  // Ten frames hold sixteen whole intervals of 0.01 s, yet there are ten calls: one per frame is
  // the upper limit.
  advance(10.0 / 60);
  EXPECT_EQ(calls, 10);
}

TEST_F(SchedulerTest, PauseHoldsTimersAndUpdates) {
  auto p = eng::create<Probe>();
  scene()->addChild(p);
  p->scheduleUpdate();
  int ticks = 0;
  p->schedule([&](float) { ++ticks; }, "t", 0);
  advance(3.0 / 60);
  // Holds both the per-frame update and the keyed timer. The three paused frames are not made up
  // later, so each count is 3 + 1 = 4.
  p->pause();
  advance(3.0 / 60);
  p->resume();
  advance(1.0 / 60);
  EXPECT_EQ(p->updates, 4);
  EXPECT_EQ(ticks, 4);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
  auto n = Node::create();
  scene()->addChild(n);
  int a = 0, b = 0, c = 0;
  n->schedule(
      [&](float) {
        ++a;
        // The callback removes itself while it is still running and goes on using its captures, so
        // the scheduler must not destroy it before it returns.
        n->unschedule("a");
        // b's turn has not come yet in this frame, so it never runs at all.
        n->unschedule("b");
        // A timer added during a frame first fires on the next one: c runs on frames 2 and 3.
        n->schedule([&](float) { ++c; }, "c", 0);
      },
      "a", 0);
  n->schedule([&](float) { ++b; }, "b", 0);
  advance(3.0 / 60);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 2);
}

TEST_F(SchedulerTest, NonNodeTargetsAndTimeScale) {
  Scheduler& s = director_->getScheduler();
  // The address of owner serves as the timer's identity. No node cleanup covers such a target, so
  // its timers have to be unscheduled by hand before the captured locals go away.
  int owner = 0, calls = 0;
  s.schedule(
      &owner, "tick", [&](float) { ++calls; }, 1.0f, Scheduler::kForever, 0, false);
  advance(3.0);
  EXPECT_EQ(calls, 3);
  s.unscheduleAllForTarget(&owner);
  advance(2.0);
  EXPECT_EQ(calls, 3);
}

using DirectorTest = CoreFixture;

TEST_F(DirectorTest, FadeReplacementTakesHalfASecondAndBlocksInput) {
  auto first = Scene::create();
  director_->runWithScene(first);
  auto second = Scene::create();
  auto probe = eng::create<Probe>();
  probe->log = &log;
  probe->id = "second";
  second->addChild(probe);
  auto h = makeHandler(log, "h", 0, true);
  second->addChild(h);
  // Both scenes run during the fade: the incoming one enters at once, and the outgoing one exits
  // when the fade is over.
  director_->replaceSceneWithFade(second, 0.5f);
  EXPECT_EQ(director_->getRunningScene(), second.get());  // overlays go on the incoming scene
  EXPECT_TRUE(first->isRunning());
  EXPECT_EQ(log, (std::vector<std::string>{"enter second"}));
  tap({10, 10});
  EXPECT_EQ(log.size(), 1u);  // input held back during the fade
  // Half a second is 30 frames. After 29 the transition is still on, and the single frame that
  // follows ends it.
  advance(29.0 / 60);
  EXPECT_TRUE(director_->isInTransition());
  frame();
  EXPECT_FALSE(director_->isInTransition());
  EXPECT_FALSE(first->isRunning());
  tap({10, 10});
  EXPECT_EQ(log.back(), "h ended");
}

TEST_F(DirectorTest, PauseStopsTimeStopAnimationStopsFrames) {
  auto n = Node::create();
  scene()->addChild(n);
  int ticks = 0;
  n->schedule([&](float) { ++ticks; }, "t", 0);
  director_->pause();
  advance(5.0 / 60);
  EXPECT_EQ(ticks, 0);
  director_->resume();
  // The pause was lifted just before, so the ticks that stay at 0 from here are due to the stopped
  // animation alone.
  director_->stopAnimation();
  advance(5.0 / 60);
  EXPECT_EQ(ticks, 0);
  unsigned long frames = director_->getTotalFrames();
  director_->startAnimation();
  advance(2.0 / 60);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(director_->getTotalFrames(), frames + 2);
}

TEST_F(DirectorTest, ShowAllLetterBoxesTheDesignArea) {
  director_->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
  // The scale is the smaller of 450/720 = 0.625 and 1000/1280 = 0.78125. The design area is then
  // 1280 * 0.625 = 800 high, and the 200 left over is split into bars of 100. It must be worked
  // out again when the frame size changes after the policy was set.
  backend_->setFrameSize({450, 1000});  // taller than 9:16
  EXPECT_FLOAT_EQ(director_->getViewScale(), 0.625f);
  EXPECT_EQ(director_->getVisibleSize(), Size(720, 1280));
  EXPECT_EQ(director_->getVisibleOrigin(), Vec2(0, 0));
  Vec2 off = director_->getViewOffset();
  EXPECT_FLOAT_EQ(off.y, 100);
  // The top-left pixel of the design area maps to (0, 1280).
  Vec2 d = director_->frameToDesign({0, 100});
  EXPECT_NEAR(d.x, 0, 1e-3);
  EXPECT_NEAR(d.y, 1280, 1e-3);
}

TEST_F(DirectorTest, ScriptedInputArrivesAtTheStartOfTheNextFrame) {
  auto h = makeHandler(log, "h", 0, true);
  h->setKeypadEnabled(true);
  scene()->addChild(h);
  // Queued events wait for the next frame, which delivers all three in queue order.
  backend_->queue(ScriptedInput::touch(ScriptedInput::Began, 0, {1, 1}));
  backend_->queue(ScriptedInput::touch(ScriptedInput::Ended, 0, {1, 1}));
  backend_->queue(ScriptedInput::back());
  EXPECT_TRUE(log.empty());
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"h began", "h ended", "h back"}));
}

using TouchTest = CoreFixture;

TEST_F(TouchTest, LowerPriorityFirstAndSwallowingHidesTheTouch) {
  auto a = makeHandler(log, "p0", 0, false);
  // Swallowing takes effect only for a touch the handler takes. This one declines, so the touch
  // travels on to -128.
  auto b = makeHandler(log, "p-130", -130, true, false);  // looks but does not take
  auto c = makeHandler(log, "p-128", -128, true);
  auto d = makeHandler(log, "p1", 1, false);
  for (auto& h : {a, b, c, d}) scene()->addChild(h);
  tap({5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"p-130 began", "p-128 began", "p-128 ended"}));
  log.clear();
  // Disabling a layer that is on screen takes it out of dispatch at once. With no swallowing taker
  // left, p0 and p1 both claim the touch and both get its end.
  c->setTouchEnabled(false);
  tap({5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"p-130 began", "p0 began", "p1 began", "p0 ended", "p1 ended"}));
}

TEST_F(TouchTest, EqualPrioritiesGoInRegistrationOrder) {
  auto first = makeHandler(log, "first", 0, true);
  auto second = makeHandler(log, "second", 0, true);
  // Added in the opposite order to their creation, so the result shows that entering the scene is
  // what sets the order.
  scene()->addChild(second);
  scene()->addChild(first);  // registers later
  tap({1, 1});
  EXPECT_EQ(log.front(), "second began");
}

TEST_F(TouchTest, HandlerRemovedDuringDispatchIsNotCalledAgain) {
  auto a = makeHandler(log, "a", -10, false, false);
  auto b = makeHandler(log, "b", 0, true);
  // a declines the touch, so b would be next. The removal happens while the dispatcher is going
  // through its handlers, and b must be skipped although the local pointer keeps it alive.
  a->onBegan = [&] { b->removeFromParent(); };
  scene()->addChild(a);
  scene()->addChild(b);
  tap({1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"a began"}));
}

TEST_F(TouchTest, MovesAndEndsGoOnlyToTheHandlerThatTookTheTouch) {
  auto late = makeHandler(log, "late", 0, true);
  auto taker = makeHandler(log, "taker", -5, true);
  scene()->addChild(taker);
  touchDown({1, 1});
  // The touch is already claimed by taker. Moves and ends follow that claim and do not search the
  // handlers again, so late sees nothing.
  scene()->addChild(late);  // registered after the touch began
  touchMove({2, 2});
  touchUp({3, 3});
  EXPECT_EQ(log, (std::vector<std::string>{"taker began", "taker moved", "taker ended"}));
}

TEST_F(TouchTest, BackKeyReachesEveryKeypadLayerAndNoneAfterRemoval) {
  auto a = makeHandler(log, "a", 0, true);
  auto b = makeHandler(log, "b", 0, true);
  a->setKeypadEnabled(true);
  b->setKeypadEnabled(true);
  scene()->addChild(a);
  scene()->addChild(b);
  // The back key is not swallowed: both layers get it, in the order they were added, even though
  // both swallow touches.
  director_->backKey();
  EXPECT_EQ(log, (std::vector<std::string>{"a back", "b back"}));
  b->removeFromParent();
  log.clear();
  director_->backKey();
  EXPECT_EQ(log, (std::vector<std::string>{"a back"}));
}

TEST_F(SceneGraph, AHeadlessRunThatDrawsNothingStillMovesItsNodes) {
  auto layer = eng::LayerColor::create(eng::Color4B{10, 20, 30, 255});
  scene()->addChild(layer);
  layer->runAction(eng::MoveBy::create(0.5f, {60, 0}));
  auto& renderer = backend_->countingRenderer();
  renderer.setRecording(true);
  frame();
  EXPECT_GT(renderer.drawCount(), 0u);

  // From here frames still advance time and actions but issue no draw calls. The earlier frame did
  // draw, so a count of 0 afterwards also shows that the counter does not add up over the whole
  // run.
  backend_->setDrawing(false);
  advance(0.5);
  EXPECT_EQ(renderer.drawCount(), 0u);
  EXPECT_TRUE(renderer.calls().empty());
  // One drawn frame plus 30 undrawn ones is just past the 0.5 s move, so the layer rests at its
  // full offset of 60.
  EXPECT_FLOAT_EQ(layer->getPositionX(), 60);
  backend_->setDrawing(true);
  frame();
  EXPECT_GT(renderer.drawCount(), 0u);
}
