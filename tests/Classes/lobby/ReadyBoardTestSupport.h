#pragma once
// The ready board as a player meets it: the main menu, a profile and a catalogue of the case, the
// board slid in, and fingers on its cells and buttons. The loopback fixture puts the reference
// game server behind the real transport and counts what reached it.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/HttpClient.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/DialogBase.h"
#include "lobby/LoveHeartMenu.h"
#include "lobby/ReadyBoard.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "pets_shops/ToolTuiSong.h"
#include "quillet/server/GameServer.h"
#include "round/GameDirector.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace readytest {

inline UserManager* user() { return UserManager::shareManager(); }
inline GameDirector* director() { return GameDirector::sharedManager(); }

// Eight props at their catalogue prices; prop 28 opens at level 5.
inline void catalogue(const std::string& buffs = "0") {
  gdm()->setProsInf("8%21$100$1%22$35$1%23$300$1%24$300$1%25$500$1%26$600$1%27$500$1%28$800$5");
  gdm()->setBufferInf(buffs);
  gdm()->initDiscountInfo("1%0.9");  // bullet 1.0, props 0.9
}

struct Player {
  int mints = 500;
  int crystals = 50;
  int hearts = 5;
  int rounds = 0;
  std::map<int, int> owned{};  // prop type -> owned count; every other prop 0
};

// The prop list of the profile record: every prop named, so none keeps an earlier count.
inline std::string propList(const std::map<int, int>& owned) {
  std::string text;
  for (int type = 21; type <= 28; ++type) {
    if (type > 21) text += '$';
    auto it = owned.find(type);
    text += std::to_string(type) + "*" + std::to_string(it == owned.end() ? 0 : it->second) + "*0";
  }
  return text;
}

inline void player(const Player& p) {
  user()->freshUserData(userInfo({{0, "7"},
                                  {1, "cat"},
                                  {7, std::to_string(p.mints)},
                                  {8, std::to_string(p.crystals)},
                                  {9, std::to_string(p.hearts)},
                                  {11, std::to_string(p.rounds)},
                                  {14, "1234"},
                                  {23, propList(p.owned)}}));
}

inline ReadyBoard* boardIn(AppHarness& app) {
  return dynamic_cast<ReadyBoard*>(app.find({1, MainMenuScene::kTagReadyBoard}));
}

// The main board's start: the board slides in over the main menu.
inline ReadyBoard* openBoard(AppHarness& app) {
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowReadyBoard, "11");
  app.advance(0.6);
  return boardIn(app);
}

inline eng::TableViewCell* cellOf(AppHarness& app, ReadyBoard* board, int index) {
  eng::TableView* table = board->getPropList()->getTable();
  table->scrollToIndex(index);
  app.frame();
  return table->cellAtIndex(index);
}

inline void tapCell(AppHarness& app, ReadyBoard* board, int index) {
  eng::TableViewCell* cell = cellOf(app, board, index);
  ASSERT_NE(cell, nullptr) << "cell " << index;
  ASSERT_TRUE(app.tap(cell->getChildByTag(DialogBase::kTagCellBack))) << "cell " << index;
}

inline void tapButton(AppHarness& app, ReadyBoard* board, int tag) {
  STBButton* b = board->getButton(tag);
  ASSERT_NE(b, nullptr) << "button " << tag;
  ASSERT_TRUE(app.tap(b)) << "button " << tag;
}

// What a cell's digits of that tag show; "-" when they are not there.
inline std::string digitsOf(eng::Node* cell, int tag) {
  auto* label = cell ? dynamic_cast<eng::LabelAtlas*>(cell->getChildByTag(tag)) : nullptr;
  return label && label->isVisible() ? label->getString() : "-";
}

inline Frame* frameIn(AppHarness& app) { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }

inline ToolTuiSong* offerIn(AppHarness& app) {
  for (const auto& c : app.scene()->getChildren())
    if (auto* offer = dynamic_cast<ToolTuiSong*>(c.get())) return offer;
  return nullptr;
}

inline std::vector<std::string> postedTexts(AppHarness& app, const std::string& name) {
  std::vector<std::string> out;
  for (auto& p : app.posts())
    if (p.name == name && p.payload.hasText()) out.push_back(p.payload.asText());
  return out;
}

inline size_t postCount(AppHarness& app, const std::string& name) {
  size_t n = 0;
  for (auto& p : app.posts())
    if (p.name == name) ++n;
  return n;
}

// The value of a query's key in a request address, "" when it is missing.
inline std::string queryValue(const std::string& url, const std::string& key) {
  size_t at = url.find('?');
  while (at != std::string::npos) {
    size_t end = url.find('&', at + 1);
    std::string pair = url.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (pair.rfind(key + "=", 0) == 0) {
      std::string v = pair.substr(key.size() + 1), out;
      for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size()) {
          out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += v[i];
        }
      }
      return out;
    }
    at = end;
  }
  return "";
}

// A new player logged in on the reference server, in the main menu.
class Loopback : public ::testing::Test {
 protected:
  void start(const std::string& economy = "") {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server, economy));
    app = std::make_unique<AppHarness>();
    transport = installTransport<RecordingTransport>();
    gotoMainMenu(*app);
    // The weekly login box that opens by itself is not what these cases are about.
    user()->setSignInPending(false);
    HttpManager::getInstance()->HttpSendData(
        HTTP_LOGIN, HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                             {"ch-1", "116.40", "39.90", "x", "3", "1", "ready-player"}));
    ASSERT_TRUE(waitFor(
        *app, [&] { return user()->getUid() != -1; }, 10));
    // A new player is asked for a name first; this one goes straight on.
    app->scene()->removeChildByTag(TAG_MODIFYNAME);
    announcementsAlreadyRead();
    eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
    app->frame();
  }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  RecordingTransport* transport = nullptr;
};

}  // namespace readytest
