// One post reaching 50 observers: what a game event (a score change, a mail badge) costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "eng/NotificationCenter.h"

namespace {

// `others` registrations on unrelated names sit beside the 50, as on a busy screen.
void postToFiftyObservers(benchmark::State& state) {
  const int others = static_cast<int>(state.range(0));
  auto* nc = eng::NotificationCenter::getInstance();
  nc->setRecordPosts(false);
  std::vector<int> observers(50 + others);
  long long sum = 0;
  for (int i = 0; i < 50; ++i) {
    nc->addObserver(&observers[i], "score_changed", [&sum](const eng::NotificationPayload& p) { sum += p.asInt(); });
  }
  for (int i = 0; i < others; ++i) {
    nc->addObserver(&observers[50 + i], "other_" + std::to_string(i % 20),
                    [&sum](const eng::NotificationPayload&) { ++sum; });
  }
  const std::string name = "score_changed";
  for (auto _ : state) {
    nc->postNotification(name, 1);
    benchmark::DoNotOptimize(sum);
  }
  if (sum != 50LL * static_cast<long long>(state.iterations())) state.SkipWithError("wrong observers called");
  eng::NotificationCenter::destroyInstance();
}
BENCHMARK(postToFiftyObservers)->Arg(0)->Arg(450);

}  // namespace
