// The bridge to the Java part: calls reach the host or are logged as missing; results come back
// as notifications on the main thread at the start of the next frame, whatever thread sent them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "net/JavaBridge.h"

namespace {

using eng::NotificationCenter;

// Runs JavaBridge in both directions without a JVM, along with the director's main-thread queue
// beneath it. Outgoing calls go straight to the installed host, here a recorder that refuses one
// method name, and failed ones leave a line in the captured log. Incoming callbacks only queue
// their work; nothing is posted until frame() runs, after which the tests read the notification
// centre's post log or an observer. The host, the log sink and the queue are shared by the
// process, so each test must leave them clear for the next.
class RecordingHost : public JavaHost {
 public:
  // Records the call as "class.method(a,b)" before deciding the answer, so a refused call is in
  // the list too. Only the method named "missing" gets false.
  bool callStatic(const std::string& className, const std::string& method,
                  const std::vector<std::string>& args) override {
    std::string line = className + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
    calls.push_back(line + ")");
    return method != "missing";
  }
  std::vector<std::string> calls;
};

class Bridge : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    eng::setLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  // The sink captures this fixture, so it has to be removed before the fixture is destroyed. The
  // host goes too, because the first test relies on starting with none.
  void TearDown() override {
    JavaBridge::setHost(nullptr);
    eng::setLogSink(nullptr);
    EngineFixture::TearDown();
  }
  // Gives the logged posts in order as name and text. It does not clear the log; tests do that
  // between steps.
  std::vector<std::pair<std::string, std::string>> textPosts() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& p : NotificationCenter::getInstance()->postLog()) out.emplace_back(p.name, p.payload.asText());
    return out;
  }
  std::vector<std::string> log_;
};

TEST_F(Bridge, CallsGoToTheMainActivityClassAndMissingOnesAreLogged) {
  EXPECT_FALSE(JavaBridge::call("Login", {"1"}));  // no host at all
  // An assertion that stops the test, since back() on an empty vector is undefined.
  ASSERT_FALSE(log_.empty());
  EXPECT_NE(log_.back().find("Login"), std::string::npos);

  auto host = std::make_shared<RecordingHost>();
  JavaBridge::setHost(host);
  EXPECT_EQ(JavaBridge::host(), host.get());
  // Drops the line left by the call without a host, so the count below covers only the missing
  // method.
  log_.clear();
  EXPECT_TRUE(JavaBridge::call("finalAchieve", {"0", "2", "10"}));
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(JavaBridge::call("missing", {}));
  EXPECT_EQ(log_.size(), 1u);
  // The caller passes just the method name; the bridge adds the class. The refused call still
  // reached the host.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"com/orvane/Quillet/Quillet.finalAchieve(0,2,10)",
                                                   "com/orvane/Quillet/Quillet.missing()"}));
}

TEST_F(Bridge, EachCallbackPostsItsNotificationOnTheNextFrame) {
  struct Case {
    void (*callback)(const char*);
    const char* name;
  };
  const Case cases[] = {
      {&JavaBridge::loginSuccess, "sendhttp_loading"},
      {&JavaBridge::loginFail, "login_fail"},
      {&JavaBridge::getCitySuccess, "sendhttp_loading"},
      {&JavaBridge::rechargeSuccess, "sendhttp_rechargeSucc"},
      {&JavaBridge::rechargeFail, "sendhttp_rechargeFail"},
      {&JavaBridge::confirm, "sendhttp_retan"},
      {&JavaBridge::shareSuccess, "sendhttp_shareSucc"},
      {&JavaBridge::shareSuccess1, "sendhttp_shareSucc1"},
      {&JavaBridge::inputResult, "input_str"},
  };
  for (const Case& c : cases) {
    NotificationCenter::getInstance()->clearPostLog();
    // The text carries the notification's name and some non-ASCII characters, so a wrong pairing
    // or damaged UTF-8 shows up.
    std::string text = std::string("text for ") + c.name + " 中文";
    c.callback(text.c_str());
    EXPECT_TRUE(textPosts().empty()) << c.name << " posted before the frame";
    frame();
    EXPECT_EQ(textPosts(), (std::vector<std::pair<std::string, std::string>>{{c.name, text}}));
    NotificationCenter::getInstance()->clearPostLog();
    // A null pointer must still post, with a payload that holds an empty text and not one without
    // text.
    c.callback(nullptr);
    frame();
    ASSERT_EQ(textPosts().size(), 1u) << c.name;
    EXPECT_TRUE(NotificationCenter::getInstance()->postLog()[0].payload.hasText()) << c.name;
    EXPECT_EQ(textPosts()[0].second, "") << c.name;
  }
}

TEST_F(Bridge, CallbacksFromOtherThreadsArriveOnTheMainThreadInOrder) {
  const auto main = std::this_thread::get_id();
  std::vector<std::string> seen;
  // The observer refers to locals of this test, so it is removed at the end, before they go out of
  // scope.
  NotificationCenter::getInstance()->addObserver(this, "input_str", [&](const eng::NotificationPayload& p) {
    EXPECT_EQ(std::this_thread::get_id(), main);
    seen.push_back(p.asText());
  });
  std::thread worker([] {
    for (int i = 0; i < 100; ++i) JavaBridge::inputResult(std::to_string(i).c_str());
  });
  // After the join all hundred texts are queued and none delivered. The vector needs no lock,
  // because the observer runs inside frame() on this thread.
  worker.join();
  EXPECT_TRUE(seen.empty());
  frame();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], std::to_string(i));
  NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(Bridge, MainThreadWorkRunsBeforeTheFramesInputAndWorkItQueuesWaitsAFrame) {
  std::vector<std::string> order;
  director_->setTextReceiver([&](const std::string& t) { order.push_back("input " + t); }, [](int) {});
  // The input is queued first, yet the main-thread work below has to come before it in the frame.
  backend_->queue(eng::ScriptedInput{eng::ScriptedInput::Text, 0, {}, "a", 0, eng::AppEvent::None});
  eng::Director::runOnMainThread([&] {
    order.push_back("queued");
    // Queued while the queue is being run, so it is held for the next frame. Work that queues
    // itself again therefore cannot keep one frame from ending.
    eng::Director::runOnMainThread([&] { order.push_back("queued by queued"); });
  });
  frame();
  EXPECT_EQ(order, (std::vector<std::string>{"queued", "input a"}));
  frame();
  EXPECT_EQ(order.back(), "queued by queued");
  EXPECT_EQ(eng::Director::mainThreadQueueSize(), 0u);
  director_->clearTextReceiver();
}

// Uses no fixture, because the work has to be queued while no engine exists. The queue accepts it
// then, and shutdown must empty it; otherwise a later engine would run a lambda that refers to a
// dead local.
TEST(BridgeWithoutEngine, WorkQueuedBeforeTheDirectorGoesIsDropped) {
  bool ran = false;
  eng::Director::runOnMainThread([&] { ran = true; });
  EXPECT_EQ(eng::Director::mainThreadQueueSize(), 1u);
  {
    auto backend = std::make_unique<eng::HeadlessBackend>();
    ASSERT_TRUE(eng::Engine::init(std::move(backend), {}));
    eng::Engine::shutdown();  // the director goes without running a frame
  }
  EXPECT_EQ(eng::Director::mainThreadQueueSize(), 0u);
  EXPECT_FALSE(ran);
}

}  // namespace
