#pragma once
// What the loading scene and the nickname editor tests stand on: a Java part that remembers its
// calls and may answer the login, a transport that holds every request until the test answers
// it, and the walk from launch to the loading scene.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/LoadingGame.h"
#include "Base/SceneManager.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "net/JavaBridge.h"
#include "net/JavaHost.h"

class ScriptedJavaHost : public JavaHost {
 public:
  struct Call {
    std::string method;
    std::vector<std::string> args;
  };
  // Login answers with this text when set; methods in `missing` do not exist.
  std::string loginAnswer;
  bool answerLogin = false;
  std::set<std::string> missing;

  bool callStatic(const std::string& className, const std::string& method,
                  const std::vector<std::string>& args) override {
    if (className != JavaBridge::kMainClass || missing.count(method)) return false;
    calls.push_back({method, args});
    if (method == "Login" && answerLogin) JavaBridge::loginSuccess(loginAnswer.c_str());
    return true;
  }
  size_t count(const std::string& method) const {
    size_t n = 0;
    for (auto& c : calls) n += c.method == method;
    return n;
  }
  std::vector<Call> calls;
};

// Holds every request; the test answers one when it wants, and what is left fails at shutdown.
class HoldingTransport : public eng::HttpTransport {
 public:
  struct Held {
    std::string url;
    std::function<void(eng::HttpResponse)> done;
  };
  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.push_back({request.url, std::move(done)});
  }
  void shutdown() override {
    std::vector<Held> left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      left.swap(held_);
    }
    for (auto& h : left)
      if (h.done) h.done(eng::HttpResponse{false, 0, "", h.url, "", "cancelled"});
  }
  std::vector<std::string> urls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto& h : held_) out.push_back(h.url);
    return out;
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
  }
  // Answers request `i` (in order sent); the reply reaches the game in the next frame.
  void answer(size_t i, const std::string& body, bool delivered = true) {
    Held h;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (i >= held_.size()) return;
      h = std::move(held_[i]);
      held_.erase(held_.begin() + static_cast<long>(i));
    }
    h.done(eng::HttpResponse{delivered, delivered ? 200 : 0, body, h.url, "", delivered ? "" : "refused"});
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Held> held_;
};

// The game booted headless with a scripted Java part and a holding transport.
class LoginFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_shared<ScriptedJavaHost>();
    JavaBridge::setHost(host);
    app = std::make_unique<AppHarness>();
    auto t = std::make_unique<HoldingTransport>();
    transport = t.get();
    eng::HttpClient::getInstance()->setTransport(std::move(t));
  }
  void TearDown() override {
    app.reset();
    JavaBridge::setHost(nullptr);
  }
  LoadingGame* loading() const { return dynamic_cast<LoadingGame*>(app->find({1})); }
  // Runs the logo until the loading scene has been entered.
  LoadingGame* toLoading() {
    EXPECT_TRUE(app->advanceUntil([&] { return loading() && loading()->isRunning(); }, 10));
    return loading();
  }
  // Runs the logo and the fade, so the loading scene is all there is.
  LoadingGame* toSettledLoading() {
    LoadingGame* l = toLoading();
    EXPECT_TRUE(app->advanceUntil([&] { return !app->director().isInTransition(); }, 2));
    return l;
  }
  // ...and past the automatic Java login, which would clear a login flag set before it.
  LoadingGame* toLoadingAfterAutoLogin() {
    LoadingGame* l = toLoading();
    app->advance(1.5 + 1.0 / 60);
    EXPECT_EQ(host->count("Login"), 1u);
    return l;
  }

  std::shared_ptr<ScriptedJavaHost> host;
  std::unique_ptr<AppHarness> app;
  HoldingTransport* transport = nullptr;
};
