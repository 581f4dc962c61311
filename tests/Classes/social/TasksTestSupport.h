#pragma once
// The task and achievement screens as a player meets them on the main menu: a profile and lists
// of the case, a scripted server that answers the claims (paying or refusing), and what is on
// screen read back by tag.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "ui/Frame.h"

namespace taskstest {

inline UserManager* user() { return UserManager::shareManager(); }

// Entry k is task type k: types 10.. have targets, vitality and mint of their own.
inline std::string rewardTable() {
  std::string t = "27";
  for (int type = 1; type <= 27; ++type)
    t += type < 10
             ? "%0$0$0"
             : "%" + std::to_string(type * 2) + "$" + std::to_string(type % 3 + 5) + "$" + std::to_string(type * 10);
  return t;
}

// The profile record of player 7 with the given positions on top.
inline void profile(std::map<int, std::string> fields) {
  fields.emplace(0, "7");
  fields.emplace(1, "cat");
  user()->freshUserData(userInfo(fields));
}

// What a label or any label below a node shows; "" when there is none.
inline std::string labelOf(const eng::Node* node) {
  if (!node) return "";
  if (auto* l = dynamic_cast<const eng::Label*>(node)) return l->getString();
  for (const auto& c : node->getChildren())
    if (std::string s = labelOf(c.get()); !s.empty()) return s;
  return "";
}

inline bool hasText(const eng::Node* node, const std::string& text) {
  if (!node) return false;
  if (auto* l = dynamic_cast<const eng::Label*>(node); l && l->getString() == text) return true;
  for (const auto& c : node->getChildren())
    if (hasText(c.get(), text)) return true;
  return false;
}

// A getReward reply that pays: the account and the lists the server has after paying.
inline std::string paidReply(const std::string& user, const std::string& lists, int shared = 0) {
  return "head=2?result=1?userInfo=" + user + "&newMessage=0&fristShare=" + std::to_string(shared) +
         "&bullentInfo=1$1$100$10&dailySign=200%300%" + "400%3%600%800%10&taskJiangLi=" + rewardTable() +
         "&zuanshiData=3%60%70%5&" + lists;
}
inline std::string refusedReply() { return "head=2?result=0?error=no"; }

// Every address the scripted server was asked for that goes to `path`.
inline std::vector<std::string> sent(const ScriptedTransport* t, const std::string& path) {
  std::vector<std::string> out;
  for (const std::string& u : t->urls())
    if (u.find(path) != std::string::npos) out.push_back(u.substr(u.find('?') + 1));
  return out;
}

inline size_t posts(AppHarness& app, const std::string& name) {
  size_t n = 0;
  for (const auto& p : app.posts())
    if (p.name == name) ++n;
  return n;
}

inline Frame* frameIn(AppHarness& app) { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }

// The main menu with nothing opened by itself (the weekly box is a case of its own).
class OnMainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    gotoMainMenu(*app);
    user()->setSignInPending(false);
    app->advance(0.6);
    gdm()->setTaskJiangliInfo(rewardTable());
  }
  // The server answers every claim with `answer` (a body), from its own thread.
  void serve(std::string answer) {
    transport = installScript([answer](const std::string&) { return ScriptedTransport::Answer{true, 200, answer}; });
  }
  // Frames until the scripted reply has come back and the waiting indicator has gone.
  void settle() {
    waitFor(
        *app, [&] { return !app->find({TAG_WAITING}); }, 5);
    app->frame();
  }
  eng::Node* mainLayer() { return app->find({1}); }

  std::unique_ptr<AppHarness> app;
  ScriptedTransport* transport = nullptr;
};

}  // namespace taskstest
