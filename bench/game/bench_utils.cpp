// Reading a server record field by field: the split cache turns it into one split.
#include <benchmark/benchmark.h>

#include <string>

#include "Base/GameUtils.h"

namespace {

void BM_GetStrByIndexWalk2000(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::to_string(i * 7) + "%";
  text.pop_back();
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < 2000; ++i) sum += static_cast<long>(GetStrByIndex(text, i, '%').size());
    benchmark::DoNotOptimize(sum);
    // A different text next round, so every round pays for its one split.
    text[0] = text[0] == '0' ? '1' : '0';
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_GetStrByIndexWalk2000);

}  // namespace
