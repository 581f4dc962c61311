// Whole headless frames: updates, timers, actions and the draw traversal over a scene.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "eng/Actions.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/Sprite.h"
#include "headless/HeadlessBackend.h"

namespace {

class Ticker : public eng::Node {
 public:
  void update(float dt) override { setRotation(getRotation() + dt); }
};

// A tree of `nodes` nodes, ten to a parent, each updating every frame.
void BM_FrameOverTree(benchmark::State& state) {
  EngineUp up;
  const int nodes = static_cast<int>(state.range(0));
  std::vector<eng::Node*> parents{up.scene.get()};
  for (int i = 0; i < nodes; ++i) {
    auto n = eng::create<Ticker>();
    n->setContentSize({10, 10});
    parents[static_cast<size_t>(i / 10)]->addChild(n);
    n->scheduleUpdate();
    parents.push_back(n.get());
  }
  for (auto _ : state) eng::runOneFrame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_FrameOverTree)->Arg(1000);

// About what a round puts on screen: 200 sprites, half of them moving.
void BM_RoundSizedFrame(benchmark::State& state) {
  EngineUp up;
  auto board = eng::Node::create();
  up.scene->addChild(board);
  for (int i = 0; i < 200; ++i) {
    auto s = eng::Sprite::create("z_TigerBall.png");
    s->setPosition(static_cast<float>(i % 7) * 90, static_cast<float>(i / 7) * 90);
    board->addChild(s);
    if (i % 2 == 0)
      s->runAction(eng::RepeatForever::create(
          eng::Sequence::create({eng::MoveBy::create(0.5f, {0, -90}), eng::MoveBy::create(0.5f, {0, 90})})));
  }
  for (auto _ : state) eng::runOneFrame(1.0 / 60);
}
BENCHMARK(BM_RoundSizedFrame);

}  // namespace
