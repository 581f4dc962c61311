// A round as a player drives it: one tap on a group of ten followed until its bullets have hit the
// monster, one headless frame of the whole round scene while a frenzy burns, and a whole round of
// play tapped through by a simple loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "RoundBench.h"
#include "eng/Director.h"
#include "round/BulletBase.h"

namespace {

// Ten blue cubes in the two bottom rows; every other cube differs from its neighbours.
const std::vector<std::string> kTen = {
    "PGYRPGY", "GYRPGYR", "YRPGYRP", "RPGYRPG", "PGYRPGY", "GYRPGYR", "BBBBBRP", "BBBBBPR",
};

int bulletsIn(const eng::Node* node) {
  int n = dynamic_cast<const BulletBase*>(node) ? 1 : 0;
  for (const auto& child : node->getChildren()) n += bulletsIn(child.get());
  return n;
}

bool boardSettled(const CubeMatrixUI* board) {
  for (const CubePtr& c : board->getCubeArray())
    if (c->getIsMoving() || c->getIsDispearing()) return false;
  return board->getCubeArray().size() == static_cast<size_t>(CubeMatrixUI::kColumns * CubeMatrixUI::kRows);
}

// The first cube of the first group the player could clear, or null.
CubeBase* aClearableCube(CubeMatrixUI* board) {
  for (const CubeGroup& g : board->separateCubeArray())
    if (g.size() >= 3) return g.front();
  return nullptr;
}

void BM_TapAGroupOfTenUntilItsBulletsLand(benchmark::State& state) {
  BenchRound r;
  int frames = 0, bullets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (r.app.director().getRunningScene() && GameDirector::sharedManager()->getCurrentCutTime() < 20000)
      GameDirector::sharedManager()->addCurrentCutTime(30000);
    r.layOut(kTen);
    state.ResumeTiming();
    r.app.tap(r.board->getCubeBaseByLocate(0, 0));
    bullets = bulletsIn(r.app.scene());
    frames = 2;
    while ((bulletsIn(r.app.scene()) > 0 || !boardSettled(r.board)) && frames < 600) {
      r.app.frame();
      ++frames;
    }
  }
  state.counters["frames"] = frames;
  state.counters["bulletsInFlight"] = bullets;
}
BENCHMARK(BM_TapAGroupOfTenUntilItsBulletsLand)->Unit(benchmark::kMillisecond);

void BM_RoundSceneFrameInAFrenzy(benchmark::State& state) {
  BenchRound r;
  GameDirector* director = GameDirector::sharedManager();
  for (auto _ : state) {
    if (!director->getIsCrazyIng() || director->getCurrentCutTime() < 20000) {
      state.PauseTiming();
      director->addCurrentCutTime(30000);
      // Eight valid clears in one tick light the frenzy.
      for (int i = 0; i < 8 && !director->getIsCrazyIng(); ++i) director->addComoNum();
      state.ResumeTiming();
    }
    r.app.frame();
  }
  state.counters["frenzy"] = director->getIsCrazyIng();
}
BENCHMARK(BM_RoundSceneFrameInAFrenzy)->Unit(benchmark::kMicrosecond);

// From the switch to the game scene to the last-chance state: the ready phase and 60 s of play,
// with a tap on a clearable group every half second of game time.
void BM_WholeRoundTappedThrough(benchmark::State& state) {
  int taps = 0, score = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto r = std::make_unique<BenchRound>();
    state.ResumeTiming();
    GameDirector* director = GameDirector::sharedManager();
    taps = 0;
    for (long frame = 0; director->getGameState() != ROUND_LASTCHANCE && frame < 60 * 90; ++frame) {
      if (frame % 30 == 0 && director->getGameState() == ROUND_PLAYING) {
        if (CubeBase* c = aClearableCube(r->board); c && r->app.tap(c)) ++taps;
        frame += 2;
      } else {
        r->app.frame();
      }
    }
    score = director->getTotalScore();
    state.PauseTiming();
    r.reset();
    state.ResumeTiming();
  }
  state.counters["taps"] = taps;
  state.counters["score"] = score;
}
BENCHMARK(BM_WholeRoundTappedThrough)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
