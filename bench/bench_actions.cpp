// Stepping running actions: the action manager's share of a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngine.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "headless/HeadlessBackend.h"

namespace {

enum Kind { kMove, kLoop, kMixed };

// `i` matters only for kMixed, where it picks one of four kinds in turn: 1000 nodes get 250 of
// each.
eng::ActionPtr makeAction(Kind kind, int i) {
  switch (kind) {
    case kMove:  // one long move each: the cheapest case
      // At 1/60 s a step this move needs 60 million steps to end, so it keeps running while it is
      // timed.
      return eng::MoveBy::create(1e6f, {1, 1});
    case kLoop:  // what the board's idle cubes and bobbing arrows do
      // The two moves cancel out, so a node is back where it began after each 1 s round.
      return eng::RepeatForever::create(
          eng::Sequence::create({eng::MoveBy::create(0.5f, {0, -8}), eng::MoveBy::create(0.5f, {0, 8})}));
    case kMixed: break;
  }
  // A spread of what screens run: eased scales, spawns, sequences with call-backs, fades.
  switch (i % 4) {
    case 0:
      return eng::RepeatForever::create(eng::Sequence::create(
          {eng::EaseSineOut::create(eng::ScaleTo::create(0.3f, 1.1f, 0.9f)), eng::ScaleTo::create(0.3f, 0.9f, 1.1f)}));
    case 1:
      return eng::RepeatForever::create(
          eng::Spawn::create({eng::RotateBy::create(0.8f, 10),
                              eng::Sequence::create({eng::FadeOut::create(0.4f), eng::FadeIn::create(0.4f)})}));
    case 2:
      return eng::RepeatForever::create(eng::Sequence::create(
          {eng::DelayTime::create(0.25f), eng::CallFunc::create([] {}), eng::JumpBy::create(0.5f, {0, 0}, 20, 1)}));
    default: return eng::RepeatForever::create(eng::Blink::create(1, 3));
  }
}

void stepActions(benchmark::State& state, Kind kind) {
  EngineUp up;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    auto n = eng::Node::create();
    up.scene->addChild(n);
    n->runAction(makeAction(kind, i));
  }
  auto& manager = eng::Director::getInstance()->getActionManager();
  // Calls the manager directly, so drawing and the rest of a frame stay out of the timing, as does
  // the setup above.
  for (auto _ : state) manager.update(1.0f / 60);
  // One item is one action stepped once, which makes the runs with 100 and 1000 nodes comparable.
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_StepMoveBy(benchmark::State& state) { stepActions(state, kMove); }
void BM_StepRepeatForeverSequence(benchmark::State& state) { stepActions(state, kLoop); }
void BM_StepMixedActions(benchmark::State& state) { stepActions(state, kMixed); }
BENCHMARK(BM_StepMoveBy)->Arg(1000);
BENCHMARK(BM_StepRepeatForeverSequence)->Arg(100)->Arg(1000);
BENCHMARK(BM_StepMixedActions)->Arg(1000);

// Building and starting short-lived actions, as the board does for every falling cube.
void BM_RunShortSequences(benchmark::State& state) {
  // Declared before `nodes`, so the vector lets go of its nodes before the engine shuts down.
  EngineUp up;
  std::vector<std::shared_ptr<eng::Node>> nodes;
  for (int i = 0; i < 100; ++i) {
    nodes.push_back(eng::Node::create());
    up.scene->addChild(nodes.back());
  }
  auto& manager = eng::Director::getInstance()->getActionManager();
  for (auto _ : state) {
    for (auto& n : nodes)
      n->runAction(eng::Sequence::create(
          {eng::DelayTime::create(0.01f), eng::MoveTo::create(0.02f, {10, 10}), eng::CallFunc::create([] {})}));
    // Three steps make 0.05 s against the sequence's 0.03 s. Even if the first step only starts
    // it, the other two give 0.033 s, so sequences do not pile up on the nodes from one iteration
    // to the next.
    for (int f = 0; f < 3; ++f) manager.update(1.0f / 60);
  }
  // The 100 has to match the number of nodes created above.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RunShortSequences);

}  // namespace
