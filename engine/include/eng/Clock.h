#pragma once
// Where the engine's time comes from. Frames, timers and the game's wall-clock readers all ask
// the same clock, so a test that advances the virtual clock moves everything together.
#include <atomic>
#include <cstdint>

namespace eng {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds on a steady time line (frame timing).
  virtual double monotonicSeconds() const = 0;
  // Microseconds since the Unix epoch (the game's "now", hour of day, random seeds).
  virtual int64_t epochMicros() const = 0;
  int64_t epochSeconds() const { return epochMicros() / 1000000; }
};

class RealClock : public Clock {
 public:
  double monotonicSeconds() const override;
  int64_t epochMicros() const override;
};

// Starts at a fixed date and moves only when told to. Only the main thread moves it; another
// thread (a server in the same process keeping the game's time) may read it at any moment.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t startEpochMicros = 1798761600LL * 1000000)  // 2027-01-01 00:00 UTC
      : epoch_(startEpochMicros) {}
  double monotonicSeconds() const override { return static_cast<double>(mono()) / 1e6; }
  int64_t epochMicros() const override { return epoch_.load(std::memory_order_relaxed) + mono(); }
  void advanceMicros(int64_t us) { monoMicros_.store(mono() + us, std::memory_order_relaxed); }
  void advance(double seconds) { advanceMicros(static_cast<int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5))); }
  // Moves the wall clock (a new date or hour of day) without moving frame time.
  void setEpochMicros(int64_t us) { epoch_.store(us - mono(), std::memory_order_relaxed); }

 private:
  int64_t mono() const { return monoMicros_.load(std::memory_order_relaxed); }
  std::atomic<int64_t> epoch_;
  std::atomic<int64_t> monoMicros_{0};
};

}  // namespace eng
