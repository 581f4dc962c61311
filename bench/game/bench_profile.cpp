// Reading the account record, which almost every server reply carries in full.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "AppHarness.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "data/UserSelf.h"

namespace {

// A login-sized record: every position, all eight props, a location and a downloaded head.
const std::string kRecord =
    "1234567%Quillet player%http://pics.example/u/face1234567.png%0%98765%4567890%35%125000%860%5%12%"
    "3456%88000%27%150200%30%48%120%98%40%22%321%200%21*12*30$22*5*14$23*8*9$24*3*2$25*6*11$26*1*0$27*0*4$"
    "28*2*7%116.407396*39.904211*Beijing%1%150%600%77%1500%4200%95%880";

void BM_ReadUserInfoRecord(benchmark::State& state) {
  UserSelf u;
  for (auto _ : state) {
    u.readUserInfo(kRecord, GameDataManager::upLevelneedExpericeByGrade);
    benchmark::DoNotOptimize(u.grade);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kRecord.size()));
}
BENCHMARK(BM_ReadUserInfoRecord);

// The whole reply step: the record, the head picture found on the device, the flags checked.
void BM_FreshUserData(benchmark::State& state) {
  AppHarness app{AppHarness::Options{.launch = false}};
  UserManager* user = UserManager::shareManager();
  std::ofstream(UserManager::localPicPath("http://pics.example/u/face1234567.png")) << "png";
  for (auto _ : state) {
    user->freshUserData(kRecord);
    benchmark::DoNotOptimize(user->getTotalMints());
  }
}
BENCHMARK(BM_FreshUserData);

}  // namespace
