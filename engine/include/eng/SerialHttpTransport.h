#pragma once
// Sends one request at a time, in the order they were given, through another transport. A game
// driven on the virtual clock (the headless bot) needs the server to see its requests in the order
// it sent them and to answer them in that order, or two runs of the same seed could part ways on
// which of two replies of one frame carried the newer account.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "eng/HttpClient.h"

namespace eng {

class SerialHttpTransport : public HttpTransport {
 public:
  explicit SerialHttpTransport(std::unique_ptr<HttpTransport> inner);
  ~SerialHttpTransport() override;
  void perform(const HttpRequest& request, std::function<void(HttpResponse)> done) override;
  // Cancels what waits and what runs; every request still gets its one answer.
  void shutdown() override;
  // A request may also wait for the ones before it; each of those is bounded by the same limit.
  double timeLimitSeconds() const override { return inner_->timeLimitSeconds(); }

 private:
  struct Job {
    HttpRequest request;
    std::function<void(HttpResponse)> done;
  };
  void run();

  std::unique_ptr<HttpTransport> inner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace eng
