#include "eng/Application.h"

#include <cmath>

#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/HttpClient.h"
#include "eng/Log.h"

namespace eng {

void runOneFrame(double dt) {
  Director* d = Director::getInstance();
  Backend* b = Engine::backend();
  if (!d || !b) return;
  if (b->isHeadless()) {
    // The virtual clock runs far ahead of any real server. Its replies are waited for here, in
    // real time, so that each lands in the frame right after the one that sent it and a run
    // plays out the same however fast or slow the server answers (within its time-outs).
    HttpClient::getInstance()->waitForReplies();
    if (auto* vc = dynamic_cast<VirtualClock*>(&b->clock())) vc->advance(dt);
  }
  d->mainLoop(static_cast<float>(dt));
}

int runApplication(Application& app, const RunOptions& options) {
  Director* d = Director::getInstance();
  Backend* b = Engine::backend();
  if (!d || !b) {
    log("run: the engine is not initialised");
    return 1;
  }
  d->setAppEventHandler([&app](AppEvent e) {
    if (e == AppEvent::EnterBackground) app.applicationDidEnterBackground();
    if (e == AppEvent::EnterForeground) app.applicationWillEnterForeground();
  });
  if (!app.applicationDidFinishLaunching()) return 1;

  Clock& clock = b->clock();
  double gameTime = 0;
  double last = clock.monotonicSeconds();
  while (!d->isEndRequested()) {
    double dt;
    if (b->isHeadless()) {
      dt = d->getAnimationInterval();
    } else {
      b->waitForNextFrame(d->getAnimationInterval());
      double now = clock.monotonicSeconds();
      // A long stall (debugger, dragged window) must not fast-forward the game.
      dt = std::min(now - last, 0.25);
      last = now;
    }
    runOneFrame(dt);
    gameTime += dt;
    if (options.maxSeconds >= 0 && gameTime + 1e-9 >= options.maxSeconds) break;
  }
  d->setAppEventHandler(nullptr);
  return 0;
}

}  // namespace eng
