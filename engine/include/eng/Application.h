#pragma once
// The game's side of the life cycle, and the loop that drives frames for it.
namespace eng {

class Application {
 public:
  virtual ~Application() = default;
  // Runs once the engine is up; false ends the run at once.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
};

struct RunOptions {
  // Stop after this much game time (seconds); below 0 runs until the game or the platform ends.
  double maxSeconds = -1;
};

// Calls applicationDidFinishLaunching, then runs frames on the engine's backend until the
// director is ended, the platform quits or maxSeconds pass. Headless backends run on their
// virtual clock as fast as they can, in 1/60 s steps; real backends keep the frame interval.
// Returns the process exit code.
int runApplication(Application& app, const RunOptions& options);

// One frame of `dt` seconds. On a headless backend it first waits, in real time, for the replies
// of requests in flight (HttpClient::waitForReplies), then moves the virtual clock; a real
// backend never waits here.
void runOneFrame(double dt);

}  // namespace eng
