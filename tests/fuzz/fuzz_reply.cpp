// The whole reply handler on whatever bytes a server (or something pretending to be one) sends:
// the game runs headless, every input is handled as the reply to one request of the catalogue,
// and the frame after it delivers whatever the handler sent in turn. Nothing may crash, hang,
// overrun or leak, whichever head, result and content the bytes spell.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Base/AppDelegate.h"
#include "Base/SceneManager.h"
#include "eng/Application.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/HttpClient.h"
#include "eng/NotificationCenter.h"
#include "headless/HeadlessBackend.h"
#include "net/HttpManager.h"

namespace {

const int kTypes[] = {0, 1, 2, 4, 5, 6, 7, 9, 10, 13, 14, 15, 16, 17, 20, 21, 22};

struct Game {
  std::unique_ptr<AppDelegate> app;
  Game() {
    static const std::string dir =
        (std::filesystem::temp_directory_path() / ("quillet-fuzz-reply-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    // The game lives until the process ends, and so does its folder: gone at the run's end.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    eng::EngineConfig cfg;
    cfg.writablePath = dir;
    eng::Engine::init(std::make_unique<eng::HeadlessBackend>(), cfg);
    eng::NotificationCenter::getInstance()->setRecordPosts(false);
    app = std::make_unique<AppDelegate>();
    app->applicationDidFinishLaunching();
    eng::runOneFrame(1.0 / 60);
  }
};

Game& game() {
  static Game* g = new Game();  // lives for the whole run, like the game's own singletons
  return *g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game();
  // The first byte picks the request the reply answers; the rest is the body.
  int type = size ? kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])] : 0;
  std::string body = size ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
  auto* http = HttpManager::getInstance();
  if (size && (data[0] & 0x80)) {
    // A picture download that arrived: stored, then matched with the profile or announced.
    eng::HttpResponse picture;
    picture.succeeded = true;
    picture.responseCode = 200;
    picture.url = "http://127.0.0.1:1/pic/fuzz.png";
    picture.body = body;
    http->HttpPicResponce(picture);
  } else {
    http->handleReply(HttpManager::getRequestAddress(type) + "?uid=1", body);
  }
  // Requests the reply sent (the ranking after the coordinates, a head picture) come back as
  // failures with no transport, and are handled too.
  eng::runOneFrame(1.0 / 60);
  eng::runOneFrame(1.0 / 60);
  // Keep the scene from growing across inputs: overlays go, as the player would close them.
  if (eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene()) {
    for (int tag : {TAG_FRAME, TAG_WAITING, TAG_MODIFYNAME}) scene->removeChildByTag(tag);
  }
  return 0;
}
