#pragma once
// A logged-in player at the end of a round, for the settlement's suites: the round's score is
// put on the director as the board would have, its result goes to a server, and the settlement
// opens once the server's reply is in. The server is either a script (any reply a case needs) or
// the reference server on a loopback port.
#include <map>
#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "LoginReplySupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "lobby/AccountUI.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

// What the scripted server keeps about the player and says about the round.
struct ScriptedAccount {
  int bestScore = 0;
  int crystals = 100;
  int experience = 0;
  int unread = 0;
  int shared = 0;
  int totalRounds = 3;
  std::string taskList = "0%";
  std::string levelUp = "0%0%0";  // "1%diamonds%grade" for a level-up
  std::string newLevel = "0%%0";  // "count%stage*stage%diamonds"
  // Further userInfo positions.
  std::map<int, std::string> fields;
};

// The content of the reference server's login reply with the account's own values in it.
inline std::string accountContent(const ScriptedAccount& a) {
  std::string reply = newPlayerLoginReply();
  std::string content = reply.substr(reply.find('?', reply.find('?') + 1) + 1);
  auto replaceValue = [&content](const std::string& key, const std::string& value) {
    const size_t at = content.find(key + "=");
    if (at == std::string::npos) return;
    const size_t from = at + key.size() + 1;
    const size_t to = content.find('&', from);
    content.replace(from, to == std::string::npos ? std::string::npos : to - from, value);
  };
  std::map<int, std::string> record = {{0, "9"},
                                       {1, "cat"},
                                       {2, "3"},
                                       {4, std::to_string(a.experience)},
                                       {7, "3000"},
                                       {8, std::to_string(a.crystals)},
                                       {9, "5"},
                                       {11, std::to_string(a.totalRounds)},
                                       {14, std::to_string(a.bestScore)},
                                       {15, "1"},
                                       {23, "21*1*0$22*1*0$23*1*0$24*1*0$25*1*0$26*0*0$27*0*0$28*1*0"},
                                       {24, "116.4*39.9*x"}};
  for (const auto& [pos, value] : a.fields) record[pos] = value;
  replaceValue("userInfo", userInfo(record));
  replaceValue("newMessage", std::to_string(a.unread));
  replaceValue("fristShare", std::to_string(a.shared));
  replaceValue("taskList", a.taskList);
  return content;
}

inline ScriptedTransport::Script scriptFor(const ScriptedAccount& a) {
  return [a](const std::string& url) -> ScriptedTransport::Answer {
    const std::string content = accountContent(a);
    if (url.find("/logic/login.php") != std::string::npos) return {true, 200, "head=0?result=1?" + content};
    if (url.find("/logic/endGame.php") != std::string::npos)
      return {true, 200,
              "head=14?result=1?" + content + "&trunType=0%0%0&levelUp=" + a.levelUp + "&newLevel=" + a.newLevel};
    if (url.find("/logic/getReward.php") != std::string::npos) return {true, 200, "head=2?result=1?" + content};
    // The main board's ranking panel asks for its first list on its own.
    if (url.find("/logic/getRank.php") != std::string::npos) return {true, 200, "head=5?result=1?0"};
    return {false, 0, {}};
  };
}

inline GameDirector* director() { return GameDirector::sharedManager(); }
inline UserManager* profile() { return UserManager::shareManager(); }

// The score the board must have made for the round's final score to be `finalScore` at the
// player's level (the level bonus is added on top of it).
inline int boardScoreFor(int finalScore, int grade) {
  for (int t = finalScore; t >= 0; --t)
    if (t + GameDataManager::addScoreByLevel(grade, t) == finalScore) return t;
  return -1;
}

inline std::string loginQueryFor(const std::string& name) {
  return HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                  {"ch-1", "116.40", "39.90", "x", "3", "1", name});
}

// Logs in and comes to the round screen with the round's tick stopped, as a round on its way to
// its end.
inline bool loginAndEnterRound(AppHarness& app, bool startOnServer) {
  auto* http = HttpManager::getInstance();
  http->HttpSendData(HTTP_LOGIN, loginQueryFor("settle-player"));
  if (!waitFor(
          app, [] { return profile()->getUid() != -1; }, 10))
    return false;
  if (startOnServer) {
    const int rounds = profile()->getUserInfo().totalRounds;
    http->HttpSendData(HTTP_STARTGAME, HttpManager::formatQuery("uid=%d&prop=%s", {profile()->getUid(), ""}));
    if (!waitFor(
            app, [&] { return profile()->getUserInfo().totalRounds == rounds + 1; }, 10))
      return false;
  }
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  app.advance(0.2);
  director()->pauseRuning();
  return SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME;
}

// The round ends with that final score on that stage; its result goes to the server and, once
// the reply is in, the round screen opens the settlement.
inline AccountUI* endRoundWith(AppHarness& app, int finalScore, int stage = 1) {
  GameDirector* d = director();
  const int board = boardScoreFor(finalScore, profile()->getUserInfo().grade);
  if (board < 0) return nullptr;
  if (board > 0) d->addScore(board, SCORE_CUBE);
  for (int s = 1; s < stage; ++s) d->guankaUpgrad();
  d->setGameState(ROUND_GAMEOVER);
  d->commitSeverData();
  if (d->getAllScore() != finalScore) return nullptr;
  // The reply restarts the director's tick; the round screen shows the settlement at its time.
  waitFor(
      app,
      [&] {
        if (d->getGameState() == ROUND_WHEEL && d->getIsShowLuckey()) d->resureGame();
        return AccountUI::openSettlement() != nullptr;
      },
      30);
  return AccountUI::openSettlement();
}
