// The desktop game: the engine on a window (or headless), the game's launch handler, the loop.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base/AppDelegate.h"
#include "Bot.h"
#include "BotInput.h"
#ifdef QUILLET_HAVE_SDL
#include "Tour.h"
#endif
#include "DesktopHost.h"
#include "DesktopOptions.h"
#include "EmbeddedServer.h"
#include "eng/Application.h"
#include "eng/AudioEngine.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Engine.h"
#include "eng/HttpClient.h"
#include "eng/NotificationCenter.h"
#include "eng/SerialHttpTransport.h"
#include "headless/HeadlessBackend.h"
#include "net/JavaBridge.h"
#include "net/ServerAddress.h"
#ifdef QUILLET_HAVE_SDL
#include "sdl/SdlBackend.h"
#endif

namespace {

// The headless game's clock, read by the built-in server's threads. It moves only between frames,
// after every reply has come in, so a request sent in a frame is served at that frame's time
// however fast the server is: a run repeats.
std::atomic<const eng::VirtualClock*> gGameClock{nullptr};
std::atomic<long long> gGameEpochSeconds{0};  // before the clock exists

int runBot(AppDelegate& app, const DesktopOptions& opts) {
  auto input = makeTouchInput(*eng::Engine::backend());
  if (!input) {
    std::fprintf(stderr, "quillet: this backend takes no touches from the bot\n");
    return 1;
  }
  Bot::Options o;
  o.rounds = opts.rounds;
  o.seed = opts.seed;
  o.reportFile = opts.report;
  Bot bot(o, *input);
  int rc = runDriven(
      app,
      [&] {
        // Nor the sounds the engine records for tests: a bot's run is long.
        eng::AudioEngine::getInstance()->clearCalls();
        bot.afterFrame();
        if (!bot.stuckReason().empty()) {
          std::fprintf(stderr, "quillet: the bot is stuck: %s\n", bot.stuckReason().c_str());
          return true;
        }
        return bot.finished();
      },
      opts.seconds, /*paced=*/!opts.headless);
  if (rc == 0 && !bot.finished()) rc = 3;
  return rc;
}

#ifdef QUILLET_HAVE_SDL
int runTour(AppDelegate& app, const DesktopOptions& opts) {
  auto* sdl = dynamic_cast<eng::SdlBackend*>(eng::Engine::backend());
  auto input = sdl ? makeTouchInput(*sdl) : nullptr;
  if (!input) {
    std::fprintf(stderr, "quillet: the tour draws its pictures with the window backend (not --headless)\n");
    return 1;
  }
  Bot::Options o;
  o.rounds = 1000000;  // the tour ends the run, not the bot
  o.seed = opts.seed;
  o.quiet = true;
  Bot bot(o, *input);
  Tour tour(opts.tourDir, *input, bot, *sdl);
  int rc = runDriven(
      app, [&] { return tour.afterFrame(); }, opts.seconds, /*paced=*/false);
  std::printf("tour: %zu pictures in %s\n", tour.saved().size(), opts.tourDir.c_str());
  bool missed = false;
  for (const auto& m : tour.missing()) {
    std::printf("tour: missing %s\n", m.c_str());
    missed = missed || m.find("(not shown") == std::string::npos;
  }
  return rc ? rc : missed ? 3 : 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  DesktopOptions opts;
  std::string error;
  if (!parseDesktopOptions(std::vector<std::string>(argv + 1, argv + argc), opts, error)) {
    std::fprintf(stderr, "quillet: %s\n%s", error.c_str(), desktopUsage().c_str());
    return 2;
  }
  if (opts.help) {
    std::printf("%s", desktopUsage().c_str());
    return 0;
  }
  if (opts.assetDir.empty()) opts.assetDir = QUILLET_DEFAULT_ASSET_DIR;

  // The desktop's stand-in for the phone's platform services, and its settings (desktop.json).
  auto host = std::make_shared<DesktopHost>(opts.dataDir);
  if (!opts.user.empty()) {
    host->setUserName(opts.user);
  } else if (!opts.tourDir.empty()) {
    // The tour starts as a player nobody has seen yet, so it meets the new player's screens.
    host->setUserName("tour-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(::getpid()));
  }
  const DesktopSettings& settings = host->settings();

  // The game plays against its own server unless it was given one, on the command line or in
  // the settings.
  const std::string chosen = opts.server.empty() ? settings.server : opts.server;
  std::unique_ptr<quillet::server::GameServer> server;
  if (chosen.empty()) {
    // A bot's run repeats only if the server's draws (the wheel) do too.
    // A headless bot plays on the virtual clock, far ahead of the wall's: its server keeps the
    // same time, or the hearts it waits for would come back only on the wall's.
    std::function<long long()> clock;
    if (opts.bot && opts.headless) {
      gGameEpochSeconds = Bot::epochSecondsForSeed(opts.seed);
      clock = [] {
        const eng::VirtualClock* c = gGameClock.load(std::memory_order_acquire);
        return c ? c->epochSeconds() : gGameEpochSeconds.load(std::memory_order_relaxed);
      };
    }
    server = startEmbeddedServer(opts.dataDir, opts.assetDir, serverScoreKey(), &error,
                                 opts.bot || opts.seedGiven ? opts.seed + 1 : 0, std::move(clock));
    if (server)
      setServerBaseUrl(server->baseUrl());
    else
      std::fprintf(stderr, "quillet: the built-in game server did not start (%s); playing offline\n", error.c_str());
  } else {
    setServerBaseUrl(serverUrlFor(chosen));
  }

  std::unique_ptr<eng::Backend> backend;
#ifdef QUILLET_HAVE_SDL
  if (!opts.headless) backend = std::make_unique<eng::SdlBackend>();
#endif
  if (!backend) {
    // Nothing looks at a headless run's frames.
    auto headless = std::make_unique<eng::HeadlessBackend>();
    headless->setDrawing(false);
    // A bot's run is repeatable: the game's clock starts from its seed.
    if (opts.bot) headless->virtualClock().setEpochMicros(Bot::epochSecondsForSeed(opts.seed) * 1000000);
    gGameClock.store(&headless->virtualClock(), std::memory_order_release);
    backend = std::move(headless);
  }

  eng::EngineConfig cfg;
  cfg.searchPaths = {opts.assetDir};
  cfg.writablePath = opts.dataDir;
  cfg.backend.windowWidth = opts.windowWidth;
  cfg.backend.windowHeight = opts.windowHeight;
  if (!eng::Engine::init(std::move(backend), cfg)) {
    gGameClock.store(nullptr, std::memory_order_release);
    std::fprintf(stderr, "quillet: could not start the %s backend\n", opts.headless ? "headless" : "window");
    return 1;
  }
  eng::CurlHttpSettings http;
  http.connectTimeoutMs = settings.connectTimeoutSeconds * 1000L;
  http.totalTimeoutMs = settings.requestTimeoutSeconds * 1000L;
  std::unique_ptr<eng::HttpTransport> transport = std::make_unique<eng::CurlHttpTransport>(http);
  // A headless run plays on the virtual clock and must repeat: its requests reach the server, and
  // their replies the game, in the order they were sent.
  if (opts.headless) transport = std::make_unique<eng::SerialHttpTransport>(std::move(transport));
  eng::HttpClient::getInstance()->setTransport(std::move(transport));
  JavaBridge::setHost(host);
  // The engine keeps every notification posted for the tests that read them; a player's run keeps
  // none, or a long session would hold them all.
  eng::NotificationCenter::getInstance()->setRecordPosts(false);
  int rc;
  {
    AppDelegate app;
    if (opts.bot) {
      rc = runBot(app, opts);
    } else if (!opts.tourDir.empty()) {
#ifdef QUILLET_HAVE_SDL
      rc = runTour(app, opts);
#else
      std::fprintf(stderr, "quillet: the tour needs the window backend, and this build has none\n");
      rc = 1;
#endif
    } else {
      eng::RunOptions run;
      run.maxSeconds = opts.seconds;
      rc = eng::runApplication(app, run);
    }
    if (!opts.screenshot.empty() && !eng::Engine::backend()->saveScreenshot(opts.screenshot)) {
      std::fprintf(stderr, "quillet: could not save a screenshot to %s%s\n", opts.screenshot.c_str(),
                   opts.headless ? " (the headless backend draws nothing)" : "");
      rc = rc ? rc : 1;
    }
  }
  JavaBridge::setHost(nullptr);
  // The server's threads read the game's clock, which goes with the engine.
  server.reset();
  gGameClock.store(nullptr, std::memory_order_release);
  eng::Engine::shutdown();
  return rc;
}
