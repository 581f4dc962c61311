#pragma once
// GET requests with a completion callback. A transport performs them off the main thread; the
// replies wait in a queue and are delivered on the main thread in the director's reply step.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace eng {

struct HttpResponse {
  bool succeeded = false;  // the transfer completed with an HTTP status (any status)
  long responseCode = 0;
  std::string body;
  std::string url;    // the request address, as sent
  std::string tag;    // the request's tag
  std::string error;  // transport's reason when not succeeded
};

struct HttpRequest {
  std::string url;
  std::string tag;
  std::function<void(const HttpResponse&)> callback;
};

// Performs requests; implementations call `done` from any thread, exactly once per request.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual void perform(const HttpRequest& request, std::function<void(HttpResponse)> done) = 0;
  // Waits for and cancels outstanding work (shutdown).
  virtual void shutdown() {}
  // The longest real time a request may take before this transport fails it by itself (its own
  // time-outs); 0 when it keeps no such limit, and then nobody waits for it.
  virtual double timeLimitSeconds() const { return 0; }
};

class HttpClient {
 public:
  static HttpClient* getInstance();
  static void destroyInstance();
  void setTransport(std::unique_ptr<HttpTransport> transport);
  HttpTransport* transport() const { return transport_.get(); }

  // Queues the request; without a transport the reply is a failure delivered next frame.
  void send(HttpRequest request);
  // Main thread: delivers every reply that has arrived, in the order the requests were sent (the
  // director calls this each frame).
  void dispatchResponses();
  size_t pendingCount() const;  // sent, reply not yet delivered
  // Main thread: blocks, in real time, until every request in flight has its reply waiting to be
  // delivered, or until the transport's time limit for each has passed. True when none is left
  // outstanding. A headless run calls it between frames, so that what it sees never depends on
  // how fast a real server answers.
  bool waitForReplies();
  // Addresses sent so far, in order (tests).
  const std::deque<std::string>& sentLog() const { return sent_; }
  void clearSentLog() { sent_.clear(); }
  HttpClient();
  ~HttpClient();

 private:
  struct Pending;
  std::unique_ptr<HttpTransport> transport_;
  mutable std::mutex mutex_;
  struct Ready {
    HttpResponse response;
    std::function<void(const HttpResponse&)> callback;
    uint64_t seq;  // the order it was sent in
  };
  std::deque<Ready> ready_;
  uint64_t sendSeq_ = 0;
  // Once a run waits for its replies between frames, a frame delivers only the replies of the
  // requests sent before it began, however soon a quick server answers a later one.
  uint64_t deliverUpTo_ = UINT64_MAX;
  std::deque<std::string> sent_;
  size_t inFlight_ = 0;
  // Requests whose reply has not arrived yet (guarded by mutex_). Kept out of this header, which
  // the game compiles with its own character set.
  struct Awaited;
  std::unique_ptr<Awaited> awaited_;
  // Shared with every request handed to the transport, so a late reply after destruction is dropped.
  std::shared_ptr<Pending> gate_;
};

}  // namespace eng
