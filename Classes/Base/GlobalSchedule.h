#pragma once
// The heart clock: a one-second tick for the whole life of the application, on the engine's
// scheduler rather than on a scene, so it runs across scene changes and stops only while the
// director is paused (the application in the background). It gives a heart every 600 seconds
// below five and catches up on the time spent in the background.
class GlobalSchedule {
 public:
  static constexpr int kSecondsPerHeart = 600;
  static constexpr int kMaxHeartsByTime = 5;

  static GlobalSchedule* m_pSchedule;

  // Creates the clock and ticks globalUpdate every `interval` seconds after `delay`, forever.
  // Only one clock may exist; a second start is refused with a log line.
  static void start(float interval, float delay);
  static GlobalSchedule* getInstance() { return m_pSchedule; }
  // Takes the clock off the scheduler and deletes it (application shutdown).
  static void destroy();

  void globalUpdate(float dt);

  // Reports a heart the clock has just given ("/logic/thewReplay.php", "uid=%d", no waiting
  // indicator); the reply's account record sets the true count.
  void sendHeartRequest();

  // The catch-up after `elapsed` seconds away, from `hearts` and `countdown` (seconds to the next
  // heart). Hearts reached by time stop at five, and then the countdown keeps its value.
  struct CatchUp {
    int hearts;
    int countdown;
    bool sendRequest;  // the hearts went up
  };
  static CatchUp catchUp(int hearts, int countdown, int elapsed);

 private:
  GlobalSchedule() = default;
};
