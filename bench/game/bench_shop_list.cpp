// The shops' goods list: building a mint shop from a catalogue of 100 goods (and a list of 1000
// rows, as long as any list of the game gets), and one frame of a fling through it: the table's
// deceleration step, the cells it recycles and refreshes, and the rest of the frame's work.
#include <benchmark/benchmark.h>

#include <string>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/NotificationCenter.h"
#include "eng/TableView.h"
#include "headless/HeadlessBackend.h"
#include "pets_shops/BaseShop.h"
#include "pets_shops/GoldShop.h"
#include "ui/ShopTableView.h"

namespace {

std::string goods(int n) {
  std::string list = std::to_string(n);
  for (int i = 1; i <= n; ++i)
    list += "%" + std::to_string(i) + "$" + std::to_string(1000 * i + 100) + "$" + std::to_string(10 * i);
  return list;
}

struct ShopBench {
  explicit ShopBench(int rows) {
    eng::NotificationCenter::getInstance()->setRecordPosts(false);
    app.backend().setDrawing(false);
    app.director().runWithScene(eng::Scene::create());
    app.frame();
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {8, "100"}}));
    gdm()->setGoodsInfo(GOODS_MINT, goods(rows));
  }
  AppHarness app{quietStart()};
};

void BM_BuildMintShop(benchmark::State& state) {
  ShopBench b(static_cast<int>(state.range(0)));
  GoldShop::create();  // the sheet is loaded once per game, not per shop
  for (auto _ : state) {
    auto shop = GoldShop::create();
    benchmark::DoNotOptimize(shop.get());
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_BuildMintShop)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A finger flicks the list up (or back down at its end) between the measured frames.
void fling(AppHarness& app, float from, float to) {
  using In = eng::ScriptedInput;
  const float x = 200;
  app.backend().queue(In::touch(In::Began, 1, {x, from}));
  app.frame();
  for (int i = 1; i <= 3; ++i) {
    app.backend().queue(In::touch(In::Moved, 1, {x, from + (to - from) * static_cast<float>(i) / 3}));
    app.frame();
  }
  app.backend().queue(In::touch(In::Ended, 1, {x, to}));
  app.frame();
}

void BM_FlingFrame(benchmark::State& state) {
  ShopBench b(static_cast<int>(state.range(0)));
  SceneManager::sharedManager()->showMintNumsShop();
  b.app.advance(0.5);
  auto* shop = dynamic_cast<GoldShop*>(b.app.find({TAG_MINTSHOP}));
  eng::TableView* table = shop ? shop->getBaseShop()->getTableView()->getTable() : nullptr;
  if (!table) {
    state.SkipWithError("no shop list");
    return;
  }
  // The part of the list on screen: the table's own rectangle is its whole content.
  const eng::Vec2 origin = table->convertToWorldSpace({0, 0});
  const float low = origin.y + 100, high = origin.y + table->getViewSize().height - 100;
  bool up = true;
  long frames = 0, flings = 0;
  for (auto _ : state) {
    if (!table->isScrolling()) {
      state.PauseTiming();
      const float before = table->getContentOffset().y;
      fling(b.app, up ? low : high, up ? high : low);
      // At an end the list cannot move that way: turn round.
      if (!table->isScrolling() || table->getContentOffset().y == before) up = !up;
      ++flings;
      state.ResumeTiming();
    }
    b.app.frame();
    ++frames;
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["framesPerFling"] = flings ? static_cast<double>(frames) / static_cast<double>(flings) : 0;
  state.counters["liveCells"] = static_cast<double>(table->liveCellCount());
}
BENCHMARK(BM_FlingFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
