#include "eng/SerialHttpTransport.h"

namespace eng {

namespace {
HttpResponse cancelled(const HttpRequest& request) {
  HttpResponse r;
  r.url = request.url;
  r.tag = request.tag;
  r.succeeded = false;
  r.error = "cancelled";
  return r;
}
}  // namespace

SerialHttpTransport::SerialHttpTransport(std::unique_ptr<HttpTransport> inner)
    : inner_(std::move(inner)), worker_([this] { run(); }) {}

SerialHttpTransport::~SerialHttpTransport() { shutdown(); }

void SerialHttpTransport::perform(const HttpRequest& request, std::function<void(HttpResponse)> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      queue_.push_back({request, std::move(done)});
      wake_.notify_all();
      return;
    }
  }
  done(cancelled(request));
}

void SerialHttpTransport::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && !worker_.joinable()) return;
    stopping_ = true;
    wake_.notify_all();
  }
  // Ends the one running, so the worker can see the stop.
  inner_->shutdown();
  if (worker_.joinable()) worker_.join();
}

void SerialHttpTransport::run() {
  for (;;) {
    Job job;
    auto finished = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto answered = std::make_shared<bool>(false);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Handed over while the stop cannot come in between: a request given to the inner
      // transport before its shutdown is answered by it (cancelled at worst).
      inner_->perform(job.request, [finished, answered, done = std::move(job.done)](HttpResponse r) {
        done(std::move(r));
        std::lock_guard<std::mutex> l(finished->first);
        *answered = true;
        finished->second.notify_all();
      });
    }
    std::unique_lock<std::mutex> l(finished->first);
    finished->second.wait(l, [&] { return *answered; });
  }
  std::deque<Job> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(queue_);
  }
  for (auto& job : left) job.done(cancelled(job.request));
}

}  // namespace eng
