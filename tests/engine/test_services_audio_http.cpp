// Sound through the audio engine, and HTTP replies delivered on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "eng/AudioDevice.h"
#include "eng/AudioEngine.h"
#include "eng/HttpClient.h"
#include "eng/Log.h"
#include "eng/SerialHttpTransport.h"

namespace {

using eng::AudioEngine;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

// ---------------------------------------------------------------------------------------------
// AudioEngine

class RecordingDevice : public eng::AudioDevice {
 public:
  // One entry per device call, in call order and with its arguments, so a test can compare the
  // whole list and notice an extra, missing or misplaced call.
  std::vector<std::string> log;
  // When set, playMusic reports failure but still logs the attempt.
  bool failMusic = false;
  void preloadMusic(const std::string& p) override { log.push_back("preloadMusic " + p); }
  void preloadEffect(const std::string& p) override { log.push_back("preloadEffect " + p); }
  bool playMusic(const std::string& p, bool loop) override {
    log.push_back("playMusic " + p + (loop ? " loop" : ""));
    return !failMusic;
  }
  void pauseMusic() override { log.push_back("pauseMusic"); }
  void resumeMusic() override { log.push_back("resumeMusic"); }
  void stopMusic() override { log.push_back("stopMusic"); }
  unsigned playEffect(const std::string& p, bool loop) override {
    log.push_back("playEffect " + p + (loop ? " loop" : ""));
    // Incrementing first makes the first handle 1 and gives each playback its own number. Zero is
    // never handed out here, because the tests read it as "nothing was played".
    return ++next_;
  }
  void stopEffect(unsigned h) override { log.push_back("stopEffect " + std::to_string(h)); }
  void pauseAllEffects() override { log.push_back("pauseAllEffects"); }
  void resumeAllEffects() override { log.push_back("resumeAllEffects"); }
  void stopAllEffects() override { log.push_back("stopAllEffects"); }
  // std::to_string writes a float with six decimals, so a volume of 1 is logged as "1.000000".
  void setMusicVolume(float v) override { log.push_back("musicVolume " + std::to_string(v)); }

 private:
  unsigned next_ = 0;
};

// Puts a RecordingDevice behind the shared AudioEngine instance and collects log lines. Both the
// device and the sink live in the fixture, so the engine must let go of them before each test
// object is destroyed.
class Audio : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    audio()->setDevice(&device_);
    // Tests ask for sounds by relative name, while the device log is expected to hold the string
    // writeAsset returns. That is why both forms appear in the checks. The file content is a mere
    // stub, since the recording device decodes nothing.
    music_ = writeAsset("Music/OGG/bg.ogg", "OggS");
    effect_ = writeAsset("Music/OGG/button.ogg", "OggS");
    eng::setLogSink([this](const std::string& l) { logged_.push_back(l); });
  }
  void TearDown() override {
    // The sink captures this fixture and the engine holds a pointer to device_, so both are
    // cleared while the fixture still exists. Otherwise later logging or playback would go through
    // dangling pointers.
    eng::setLogSink(nullptr);
    audio()->setDevice(nullptr);
    EngineFixture::TearDown();
  }
  AudioEngine* audio() { return AudioEngine::getInstance(); }
  RecordingDevice device_;
  std::string music_, effect_;
  std::vector<std::string> logged_;
};

TEST_F(Audio, MusicStateAndDeviceCalls) {
  audio()->preloadBackgroundMusic("Music/OGG/bg.ogg");
  audio()->playBackgroundMusic("Music/OGG/bg.ogg");
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  EXPECT_EQ(audio()->currentBackgroundMusic(), "Music/OGG/bg.ogg");
  audio()->pauseBackgroundMusic();
  audio()->pauseBackgroundMusic();  // already paused: not forwarded again
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  audio()->resumeBackgroundMusic();
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  audio()->stopBackgroundMusic();
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  EXPECT_EQ(audio()->currentBackgroundMusic(), "");
  audio()->resumeBackgroundMusic();  // nothing to resume
  // Out of range on purpose: 3 is clamped to 1, and both the device log and the call record below
  // show the clamped value.
  audio()->setBackgroundMusicVolume(3.0f);

  // The device sees only effective changes: two pause requests reach it as one, and the resume
  // after the stop does not reach it at all.
  EXPECT_EQ(device_.log, (std::vector<std::string>{"preloadMusic " + music_, "playMusic " + music_ + " loop",
                                                   "pauseMusic", "resumeMusic", "stopMusic", "musicVolume 1.000000"}));
  // The engine's own record differs from the device log: it keeps all eight requests, including
  // the two that changed nothing.
  std::vector<std::string> ops;
  for (const auto& c : audio()->calls()) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"preloadMusic", "playMusic", "pauseMusic", "pauseMusic", "resumeMusic",
                                           "stopMusic", "resumeMusic", "setMusicVolume"}));
  EXPECT_TRUE(audio()->calls()[1].loop);
  EXPECT_FLOAT_EQ(audio()->calls().back().volume, 1.0f);
  // namesOf returns the name the caller passed, not the path given to the device.
  EXPECT_EQ(audio()->namesOf("playMusic"), std::vector<std::string>{"Music/OGG/bg.ogg"});
}

TEST_F(Audio, EffectsGetHandlesFromTheDevice) {
  audio()->preloadEffect("Music/OGG/button.ogg");
  unsigned h1 = audio()->playEffect("Music/OGG/button.ogg");
  unsigned h2 = audio()->playEffect("Music/OGG/button.ogg", true);
  EXPECT_NE(h1, 0u);
  EXPECT_NE(h1, h2);
  audio()->stopEffect(h1);
  audio()->pauseAllEffects();
  audio()->resumeAllEffects();
  audio()->stopAllEffects();
  EXPECT_EQ(device_.log,
            (std::vector<std::string>{"preloadEffect " + effect_, "playEffect " + effect_,
                                      "playEffect " + effect_ + " loop", "stopEffect " + std::to_string(h1),
                                      "pauseAllEffects", "resumeAllEffects", "stopAllEffects"}));
  // One preload, two plays, one stop and the three calls on all effects make seven, so index 2 is
  // the looping play and index 3 the stop.
  ASSERT_EQ(audio()->calls().size(), 7u);
  EXPECT_EQ(audio()->calls()[2].handle, h2);
  EXPECT_TRUE(audio()->calls()[2].loop);
  EXPECT_EQ(audio()->calls()[3].handle, h1);
  EXPECT_EQ(audio()->namesOf("playEffect"), (std::vector<std::string>{"Music/OGG/button.ogg", "Music/OGG/button.ogg"}));
}

TEST_F(Audio, MissingSoundsAreRecordedLoggedOnceAndSilent) {
  audio()->playBackgroundMusic("Music/OGG/bg.ogg");
  // The music started above gives the missing track something to replace. Clearing the log leaves
  // just what the missing sounds cause.
  device_.log.clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(audio()->playEffect("Music/OGG/none.ogg"), 0u);
  audio()->preloadEffect("Music/OGG/none.ogg");
  // Zero is what a failed play returned, so callers may pass it back here; the device must not
  // hear of it, as the log check below shows.
  audio()->stopEffect(0);
  // A missing track still replaces the one playing.
  audio()->playBackgroundMusic("Music/OGG/nomusic.ogg");
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  EXPECT_EQ(audio()->currentBackgroundMusic(), "Music/OGG/nomusic.ogg");
  EXPECT_EQ(device_.log, std::vector<std::string>{"stopMusic"});
  size_t mentions = 0;
  // Each comparison adds 0 or 1. Three plays and one preload of the same missing file must give
  // one line in total, and "nomusic.ogg" does not contain "none.ogg", so the missing track cannot
  // disturb the count.
  for (const auto& l : logged_) mentions += l.find("none.ogg") != std::string::npos;
  EXPECT_EQ(mentions, 1u);
  EXPECT_EQ(audio()->namesOf("playEffect").size(), 3u);
  EXPECT_EQ(audio()->namesOf("playMusic").back(), "Music/OGG/nomusic.ogg");
}

TEST_F(Audio, ADeviceThatCannotPlayLeavesTheMusicStopped) {
  device_.failMusic = true;
  audio()->playBackgroundMusic("Music/OGG/bg.ogg", false);
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  audio()->setDevice(nullptr);  // silent: state is still kept
  audio()->playBackgroundMusic("Music/OGG/bg.ogg");
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  // The file exists, but without a device there is nobody to issue a handle, so the result is 0 as
  // for a missing sound.
  EXPECT_EQ(audio()->playEffect("Music/OGG/button.ogg"), 0u);
  // The refused music, the silent music and the silent effect are all recorded; changing the
  // device is not.
  EXPECT_EQ(audio()->calls().size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// HttpClient

// Answers every request from its own worker thread, in the order they were sent, once allowed.
class ThreadTransport : public eng::HttpTransport {
 public:
  // A std::thread that is still joinable when destroyed ends the program, so the worker is joined
  // here even if nobody called shutdown. A second shutdown finds no joinable thread and an empty
  // queue, and does nothing more.
  ~ThreadTransport() override { shutdown(); }
  // Only queues the job; done runs later, on the worker or on the thread that calls shutdown. The
  // worker starts with the first request and blocks on m_ until this call has queued its job.
  void perform(const HttpRequest& request, std::function<void(HttpResponse)> done) override {
    std::lock_guard<std::mutex> lock(m_);
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    jobs_.emplace_back(request.url, std::move(done));
    cv_.notify_all();
  }
  void shutdown() override {
    {
      // The flag changes under the mutex so that the worker cannot test its condition, miss the
      // notification and then sleep for good.
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      cv_.notify_all();
    }
    // Joined without holding m_: the worker needs the mutex to wake up and to finish a job, so
    // joining under the lock would deadlock.
    if (worker_.joinable()) worker_.join();
    // Cancelled work is still answered, as a failure, exactly once.
    std::deque<std::pair<std::string, std::function<void(HttpResponse)>>> left;
    {
      // Taking the whole queue out under the lock lets the callbacks run unlocked and leaves
      // nothing for a later shutdown to answer again.
      std::lock_guard<std::mutex> lock(m_);
      left.swap(jobs_);
    }
    for (auto& [url, done] : left) {
      HttpResponse r;
      r.error = "cancelled";
      done(r);
    }
  }
  // Permits add up and are spent one per job: with three jobs queued, release(2) lets two answers
  // out and the third waits for another release.
  void release(int n) {
    std::lock_guard<std::mutex> lock(m_);
    allowed_ += n;
    cv_.notify_all();
  }
  // Waits for a running total, not for n further answers: after waitAnswered(2), one more reply
  // means waitAnswered(3). It gives up silently after five seconds, leaving the checks that follow
  // to fail.
  void waitAnswered(int n) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(5), [&] { return answered_ >= n; });
  }
  std::thread::id workerId() const { return worker_.get_id(); }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      // A stop wins over queued jobs, even permitted ones; what remains is answered by shutdown.
      cv_.wait(lock, [&] { return stop_ || (!jobs_.empty() && allowed_ > 0); });
      if (stop_) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      --allowed_;
      // The completion runs unlocked, so it may take its time or call back into this transport
      // without blocking on m_.
      lock.unlock();
      HttpResponse r;
      r.succeeded = true;
      r.responseCode = 200;
      r.body = "reply to " + job.first;
      job.second(std::move(r));
      lock.lock();
      // Counted only after the completion has returned, so once waitAnswered sees the number, the
      // client already holds the reply.
      ++answered_;
      cv_.notify_all();
    }
  }
  // Guards jobs_, allowed_, answered_ and stop_, which the test thread and the worker share.
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::pair<std::string, std::function<void(HttpResponse)>>> jobs_;
  std::thread worker_;
  int allowed_ = 0;
  int answered_ = 0;
  bool stop_ = false;
};

class Http : public ::testing::Test {
 protected:
  // The client is a singleton, so it is destroyed after each test to keep requests, log and
  // transport from leaking into the next one. A test may already have destroyed it, so this call
  // must also work with no client alive.
  void TearDown() override { HttpClient::destroyInstance(); }
  HttpClient* http() { return HttpClient::getInstance(); }
  // The client owns the transport; the returned pointer is valid only until the client is
  // destroyed or given another transport.
  ThreadTransport* install() {
    auto t = std::make_unique<ThreadTransport>();
    ThreadTransport* raw = t.get();
    http()->setTransport(std::move(t));
    return raw;
  }
  // Builds a request whose callback checks that it runs on the thread that constructed the
  // fixture, then stores the reply in delivery order.
  HttpRequest req(const std::string& url, const std::string& tag = "") {
    return HttpRequest{url, tag, [this](const HttpResponse& r) {
                         EXPECT_EQ(std::this_thread::get_id(), main_);
                         got_.push_back(r);
                       }};
  }
  std::thread::id main_ = std::this_thread::get_id();
  std::vector<HttpResponse> got_;
};

TEST_F(Http, RepliesFromAWorkerThreadArriveOnlyOnDispatchAndInOrder) {
  ThreadTransport* t = install();
  http()->send(req("http://127.0.0.1:1/a", "A"));
  http()->send(req("http://127.0.0.1:1/b", "B"));
  http()->send(req("http://127.0.0.1:1/c", "C"));
  EXPECT_EQ(http()->sentLog(),
            (std::deque<std::string>{"http://127.0.0.1:1/a", "http://127.0.0.1:1/b", "http://127.0.0.1:1/c"}));
  // A request counts as pending from send until its reply is delivered, not merely until it is
  // answered.
  EXPECT_EQ(http()->pendingCount(), 3u);
  http()->dispatchResponses();
  EXPECT_TRUE(got_.empty());  // nothing has answered yet

  t->release(2);
  t->waitAnswered(2);
  EXPECT_TRUE(got_.empty());  // answered, but not delivered before the main thread asks
  http()->dispatchResponses();
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[0].url, "http://127.0.0.1:1/a");
  EXPECT_EQ(got_[0].tag, "A");
  EXPECT_TRUE(got_[0].succeeded);
  EXPECT_EQ(got_[0].responseCode, 200);
  EXPECT_EQ(got_[0].body, "reply to http://127.0.0.1:1/a");
  EXPECT_EQ(got_[1].tag, "B");
  EXPECT_EQ(http()->pendingCount(), 1u);

  t->release(1);
  t->waitAnswered(3);
  http()->dispatchResponses();
  ASSERT_EQ(got_.size(), 3u);
  EXPECT_EQ(got_[2].tag, "C");
  EXPECT_EQ(http()->pendingCount(), 0u);
}

TEST_F(Http, WithoutATransportTheReplyIsAFailureOnTheNextDispatch) {
  http()->send(req("http://127.0.0.1:1/x", "X"));
  // The failure is known at once but is not delivered from inside send, so callers never see their
  // callback run before send returns.
  EXPECT_TRUE(got_.empty());
  EXPECT_EQ(http()->pendingCount(), 1u);
  http()->dispatchResponses();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_FALSE(got_[0].succeeded);
  EXPECT_EQ(got_[0].error, "no transport");
  EXPECT_EQ(got_[0].url, "http://127.0.0.1:1/x");
  EXPECT_EQ(got_[0].tag, "X");
  EXPECT_EQ(http()->pendingCount(), 0u);
}

TEST_F(Http, ACallbackMaySendAgainAndItsReplyWaitsForTheNextDispatch) {
  std::vector<std::string> order;
  http()->send(HttpRequest{"u1", "", [&](const HttpResponse&) {
                             order.push_back("u1");
                             // Sent while dispatchResponses is running. With no transport its
                             // failure is ready immediately, yet it must wait for the next
                             // dispatch; otherwise a callback that always sends again would keep
                             // one dispatch going forever.
                             http()->send(HttpRequest{"u2", "", [&](const HttpResponse&) { order.push_back("u2"); }});
                           }});
  http()->dispatchResponses();
  EXPECT_EQ(order, std::vector<std::string>{"u1"});
  EXPECT_EQ(http()->pendingCount(), 1u);
  http()->dispatchResponses();
  EXPECT_EQ(order, (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(http()->sentLog().size(), 2u);
  http()->clearSentLog();
  EXPECT_TRUE(http()->sentLog().empty());
}

TEST_F(Http, DestroyWithRequestsInFlightShutsTheTransportDownAndCallsNothing) {
  ThreadTransport* t = install();
  // Atomic so that a callback run by mistake on the worker thread would be counted without a data
  // race.
  std::atomic<int> calls{0};
  for (int i = 0; i < 5; ++i) {
    http()->send(HttpRequest{"u" + std::to_string(i), "", [&](const HttpResponse&) { ++calls; }});
  }
  t->release(2);
  t->waitAnswered(2);  // two answered and queued, three cancelled by the shutdown
  // The shutdown still answers the three unserved requests as cancelled, but neither those nor the
  // two queued replies may reach a callback.
  HttpClient::destroyInstance();
  EXPECT_EQ(calls.load(), 0);
  // A fresh client starts empty.
  EXPECT_EQ(http()->pendingCount(), 0u);
  http()->dispatchResponses();
  EXPECT_EQ(calls.load(), 0);
}

// A transport that keeps a completion past its own shutdown must not reach a dead client.
TEST_F(Http, ALateCompletionAfterDestructionIsDropped) {
  struct Keeper : eng::HttpTransport {
    // Points at a variable of the test, which outlives this transport, so the completion survives
    // the client's destruction.
    std::function<void(HttpResponse)>* out;
    explicit Keeper(std::function<void(HttpResponse)>* o) : out(o) {}
    void perform(const HttpRequest&, std::function<void(HttpResponse)> done) override { *out = std::move(done); }
  };
  std::function<void(HttpResponse)> kept;
  http()->setTransport(std::make_unique<Keeper>(&kept));
  int calls = 0;
  http()->send(HttpRequest{"u", "", [&](const HttpResponse&) { ++calls; }});
  ASSERT_TRUE(kept);
  HttpClient::destroyInstance();
  kept(HttpResponse{});  // would write into freed memory without the gate
  EXPECT_EQ(calls, 0);
}

TEST_F(Http, ATransportThatAnswersTwiceDeliversOnce) {
  struct Twice : eng::HttpTransport {
    void perform(const HttpRequest&, std::function<void(HttpResponse)> done) override {
      HttpResponse r;
      r.succeeded = true;
      // Both answers arrive on the calling thread, before send has returned.
      done(r);
      done(r);
    }
  };
  http()->setTransport(std::make_unique<Twice>());
  http()->send(req("u"));
  http()->dispatchResponses();
  EXPECT_EQ(got_.size(), 1u);
  EXPECT_EQ(http()->pendingCount(), 0u);
}

// Holds every request until the test answers it, in whatever order the test likes.
struct HeldTransport : eng::HttpTransport {
  std::mutex m;
  // Entries stay after being answered, so an index keeps naming the same request and count() is
  // the number ever received.
  std::vector<std::pair<std::string, std::function<void(HttpResponse)>>> held;
  void perform(const HttpRequest& request, std::function<void(HttpResponse)> done) override {
    std::lock_guard<std::mutex> lock(m);
    held.emplace_back(request.url, std::move(done));
  }
  double timeLimitSeconds() const override { return 5; }
  size_t count() {
    std::lock_guard<std::mutex> lock(m);
    return held.size();
  }
  void answer(size_t i) {
    std::function<void(HttpResponse)> done;
    {
      std::lock_guard<std::mutex> lock(m);
      // Copied under the lock and called outside it: a completion may lead to another perform on
      // this transport, which would deadlock on the non-recursive mutex m.
      done = held[i].second;
    }
    HttpResponse r;
    r.succeeded = true;
    done(r);
  }
};

// Between frames a run waits for its replies; the next frame then gets exactly the replies of
// what was sent before it, in the order sent, never a reply that a quick server sent back
// within the frame.
TEST_F(Http, AfterTheWaitAFrameDeliversTheRepliesOfEarlierRequestsInTheOrderSent) {
  auto owned = std::make_unique<HeldTransport>();
  HeldTransport* t = owned.get();
  http()->setTransport(std::move(owned));
  http()->send(req("a"));
  http()->send(req("b"));
  // Answered in reverse, b before a, to show that delivery follows the order of sending.
  t->answer(1);
  t->answer(0);
  // The wait draws the line between frames: a and b were sent before it and are due in the next
  // dispatch, while c, sent after it, is held back although its answer is already there.
  EXPECT_TRUE(http()->waitForReplies());
  http()->send(req("c"));
  t->answer(2);  // back before this frame's dispatch
  http()->dispatchResponses();
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[0].url, "a");
  EXPECT_EQ(got_[1].url, "b");
  EXPECT_TRUE(http()->waitForReplies());
  http()->dispatchResponses();
  ASSERT_EQ(got_.size(), 3u);
  EXPECT_EQ(got_[2].url, "c");
}

// One at a time, in order: the next request reaches the inner transport only once the one
// before it has its answer; a shutdown answers what still waits.
TEST(SerialHttp, PassesOneRequestAtATimeInOrderAndAnswersTheRestOnShutdown) {
  auto owned = std::make_unique<HeldTransport>();
  HeldTransport* inner = owned.get();
  eng::SerialHttpTransport serial(std::move(owned));
  std::mutex m;
  std::vector<std::string> answers;
  auto record = [&](const std::string& name) {
    // The name is captured by value because the returned callback outlives the call to record. A
    // success is noted as "a", a failure as "c:cancelled".
    return [&, name](HttpResponse r) {
      std::lock_guard<std::mutex> lock(m);
      answers.push_back(name + (r.succeeded ? "" : ":" + r.error));
    };
  };
  auto waitFor = [](const std::function<bool()>& what) {
    // Polls for about one second at most, 500 tries of 2 ms, then tests the condition one last
    // time.
    for (int i = 0; i < 500 && !what(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return what();
  };
  serial.perform(HttpRequest{"a", "", nullptr}, record("a"));
  serial.perform(HttpRequest{"b", "", nullptr}, record("b"));
  serial.perform(HttpRequest{"c", "", nullptr}, record("c"));
  ASSERT_TRUE(waitFor([&] { return inner->count() == 1; }));
  // That something does not happen cannot be waited for, so b gets a short while in which it could
  // wrongly arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(inner->count(), 1u);  // b waits for a's answer
  inner->answer(0);
  ASSERT_TRUE(waitFor([&] { return inner->count() == 2; }));
  EXPECT_EQ(inner->held[1].first, "b");
  // b is with the inner transport, which answers it as it shuts down; c never reached it.
  std::thread answerB([&] {
    // The delay lets shutdown begin first, so that b is answered while it is under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    inner->answer(1);
  });
  // Must let b, already handed over, finish with its real answer before c is cancelled; the
  // expected order "b", "c:cancelled" depends on it.
  serial.shutdown();
  answerB.join();
  EXPECT_EQ(answers, (std::vector<std::string>{"a", "b", "c:cancelled"}));
  EXPECT_EQ(inner->count(), 2u);
}

}  // namespace
