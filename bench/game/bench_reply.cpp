// The reply handler on a whole login reply as the reference server sends it: the envelope, the
// common block (profile, pets, catalogue, messages), "replayTime" and the login's own step.
#include <benchmark/benchmark.h>

#include <string>

#include "../../tests/Classes/LoginReplySupport.h"
#include "AppHarness.h"
#include "eng/NotificationCenter.h"
#include "net/HttpManager.h"

namespace {

void BM_ReplyLogin(benchmark::State& state) {
  AppHarness app;
  auto* http = HttpManager::getInstance();
  const std::string address = HttpManager::getRequestAddress(HTTP_LOGIN) + "?channelId=abc";
  const std::string body = returningPlayerLoginReply();
  eng::NotificationCenter::getInstance()->setRecordPosts(false);
  for (auto _ : state) http->handleReply(address, body);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReplyLogin)->Unit(benchmark::kMicrosecond);

void BM_ReplyEnvelope(benchmark::State& state) {
  const std::string body = returningPlayerLoginReply();
  for (auto _ : state) benchmark::DoNotOptimize(HttpManager::parseEnvelope(body));
}
BENCHMARK(BM_ReplyEnvelope)->Unit(benchmark::kMicrosecond);

}  // namespace
