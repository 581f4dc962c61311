// One touch (down and up) through 100 targeted handlers: plain layers that decline it, and
// menus whose items it misses, with a taker at the end so the whole chain is walked.
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/Layer.h"
#include "eng/Menu.h"
#include "eng/Touch.h"
#include "headless/HeadlessBackend.h"

namespace {

class Decliner : public eng::Layer {
 public:
  bool takes = false;
  bool onTouchBegan(eng::Touch*) override { return takes; }
};

// Puts a taker last in the chain (priority 100), then times one touch down and up through all
// `handlers` of it.
void touchThroughAll(benchmark::State& state, EngineUp& up, int handlers) {
  auto taker = eng::create<Decliner>();
  taker->takes = true;
  taker->setTouchPriority(100);
  taker->setTouchEnabled(true);
  up.scene->addChild(taker);
  auto& dispatcher = eng::Director::getInstance()->getTouchDispatcher();
  for (auto _ : state) {
    dispatcher.touchesBegan(0, {360, 640});
    dispatcher.touchesEnded(0, {360, 640});
  }
  state.SetItemsProcessed(state.iterations() * handlers);
}

void BM_TouchThroughLayers(benchmark::State& state) {
  EngineUp up;
  const int handlers = static_cast<int>(state.range(0));
  for (int i = 0; i < handlers - 1; ++i) {
    auto layer = eng::create<Decliner>();
    layer->setTouchPriority(i % 7 - 3);
    layer->setTouchEnabled(true);
    up.scene->addChild(layer);
  }
  touchThroughAll(state, up, handlers);
}
BENCHMARK(BM_TouchThroughLayers)->Arg(100);

void BM_TouchThroughMenus(benchmark::State& state) {
  EngineUp up;
  const int handlers = static_cast<int>(state.range(0));
  for (int i = 0; i < handlers - 1; ++i) {
    auto menu = eng::Menu::create();
    menu->setTouchPriority(-128 + i % 5);
    for (int k = 0; k < 2; ++k) {
      auto item = eng::MenuItem::create([](eng::MenuItem*) {});
      item->setContentSize({80, 60});
      item->setPosition(100.f + 200.f * static_cast<float>(k), 100);
      menu->addChild(item);
    }
    up.scene->addChild(menu);
  }
  touchThroughAll(state, up, handlers);
}
BENCHMARK(BM_TouchThroughMenus)->Arg(100);

}  // namespace
