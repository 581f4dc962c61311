// The board on a full 7 x 8 grid in a real round: the group split that the refill, the monster
// and the taps ask for, and one frame of the board's own work (the refill check, the monster's
// balancing check and every cube's fall check).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RoundBench.h"

namespace {

// A full board with six groups of three and many pairs and singles: rich enough that the monster
// leaves it alone (not poor, not over-rich), so every frame does the same work.
const std::vector<std::string> kFull = {
    "PBRGRBP", "BGYBYGB", "PPRGRYY", "BGYBYGY", "RRRGRBP", "BGYBYGB", "PBRGGGP", "BBBGPGB",
};

// A round played to its first Playing frame, with the board laid out as kFull.
struct FullBoard : BenchRound {
  FullBoard() { layOut(kFull); }
};

void BM_SeparateCubeArrayFullBoard(benchmark::State& state) {
  FullBoard f;
  ArrOfArrayCount count;
  for (auto _ : state) {
    CubeGroups groups = f.board->separateCubeArray();
    count = CubeMatrixUI::getArrOfArrayCount(groups);
    benchmark::DoNotOptimize(groups.data());
  }
  state.counters["clearGroups"] = count.clearGroups;
  state.counters["clearCubes"] = count.clearCubes;
}
BENCHMARK(BM_SeparateCubeArrayFullBoard)->Unit(benchmark::kMicrosecond);

// What the scheduler runs for the board in one frame while playing: its update and the fall
// check of each of the 56 cubes (none falls, none spawns, the monster finds nothing to do).
void BM_BoardFrameFullBoard(benchmark::State& state) {
  FullBoard f;
  const float dt = 1.0f / 60;
  for (auto _ : state) {
    f.board->updateCubeUI(dt);
    for (const CubePtr& c : f.board->getCubeArray()) c->updateCheckMove(dt);
  }
  state.counters["cubes"] = static_cast<double>(f.board->getCubeArray().size());
  state.counters["shoot"] = f.board->getIsShoot();
}
BENCHMARK(BM_BoardFrameFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
