#pragma once
// The real HTTP transport: libcurl's multi interface driven by one worker thread, so no request
// ever waits on the main thread. Replies are handed to HttpClient, which delivers them in a frame.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eng/HttpClient.h"

namespace eng {

struct CurlHttpSettings {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  // A reply body past this size fails the request instead of growing without bound.
  size_t maxBodyBytes = 16u * 1024 * 1024;
  std::string userAgent = "Quillet";
};

class CurlHttpTransport : public HttpTransport {
 public:
  explicit CurlHttpTransport(CurlHttpSettings settings = {});
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  // Any thread. Addresses other than http:// and https:// fail at once, from this call.
  void perform(const HttpRequest& request, std::function<void(HttpResponse)> done) override;
  // Cancels whatever is queued or running (each gets the error "cancelled") and joins the worker.
  // Requests performed afterwards fail at once.
  void shutdown() override;

  // Connect plus total time-out and a moment for the worker to notice; none when either is off.
  double timeLimitSeconds() const override;
  const CurlHttpSettings& settings() const { return settings_; }
  // Transfers queued or running right now.
  size_t activeCount() const;

  struct Job;  // one transfer, owned by the worker thread while it runs

 private:
  struct Worker;
  void run();

  CurlHttpSettings settings_;
  std::unique_ptr<Worker> worker_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> incoming_;
  size_t active_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace eng
