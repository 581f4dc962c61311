/*
 * Reads the steady clock in seconds for measuring intervals, and the system clock in microseconds
 * for wall time.
 */
#include "eng/Clock.h"

#include <chrono>

namespace eng {

double RealClock::monotonicSeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::epochMicros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace eng
