// The desktop game: the engine on a window (or headless), the game's launch handler, the loop.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Base/AppDelegate.h"
#include "Bot.h"
#include "BotInput.h"
#include "DesktopHost.h"
#include "DesktopOptions.h"
#include "EmbeddedServer.h"
#include "eng/Application.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Engine.h"
#include "eng/HttpClient.h"
#include "headless/HeadlessBackend.h"
#include "net/JavaBridge.h"
#include "net/ServerAddress.h"
#ifdef QUILLET_HAVE_SDL
#include "sdl/SdlBackend.h"
#endif

namespace {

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
  if (!opts.user.empty()) host->setUserName(opts.user);
  const DesktopSettings& settings = host->settings();

  // The game plays against its own server unless it was given one, on the command line or in
  // the settings.
  const std::string chosen = opts.server.empty() ? settings.server : opts.server;
  std::unique_ptr<quillet::server::GameServer> server;
  if (chosen.empty()) {
    // A bot's run repeats only if the server's draws (the wheel) do too.
    server = startEmbeddedServer(opts.dataDir, opts.assetDir, serverScoreKey(), &error, opts.bot ? opts.seed + 1 : 0);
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
    backend = std::move(headless);
  }

  eng::EngineConfig cfg;
  cfg.searchPaths = {opts.assetDir};
  cfg.writablePath = opts.dataDir;
  cfg.backend.windowWidth = opts.windowWidth;
  cfg.backend.windowHeight = opts.windowHeight;
  if (!eng::Engine::init(std::move(backend), cfg)) {
    std::fprintf(stderr, "quillet: could not start the %s backend\n", opts.headless ? "headless" : "window");
    return 1;
  }
  eng::CurlHttpSettings http;
  http.connectTimeoutMs = settings.connectTimeoutSeconds * 1000L;
  http.totalTimeoutMs = settings.requestTimeoutSeconds * 1000L;
  eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>(http));
  JavaBridge::setHost(host);
  int rc;
  {
    AppDelegate app;
    if (opts.bot) {
      rc = runBot(app, opts);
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
  eng::Engine::shutdown();
  return rc;
}
