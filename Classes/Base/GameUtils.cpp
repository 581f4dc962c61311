#include "Base/GameUtils.h"

#include <cstdlib>
#include <ctime>

#include "eng/Clock.h"
#include "eng/Director.h"

namespace {
int64_t nowMicros() {
  if (auto* d = eng::Director::getInstance()) return d->clock().epochMicros();
  return eng::RealClock().epochMicros();
}
}  // namespace

int getNowTimeSecond() { return static_cast<int>(nowMicros() / 1000000); }

int getHourTime() {
  std::time_t t = static_cast<std::time_t>(nowMicros() / 1000000);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour;
}

int getRandNums(int n) {
  if (n == 0) return 0;
  int64_t us = nowMicros();
  long ms = static_cast<long>((us / 1000000) * 1000 + (us % 1000000) / 1000);
  srand48(ms);
  return static_cast<int>(lrand48() % n);
}
