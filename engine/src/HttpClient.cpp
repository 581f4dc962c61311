#include "eng/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <vector>

namespace eng {

namespace {
HttpClient* gInstance = nullptr;
}

// What a transport's completion reaches: the client while it lives, nothing afterwards.
struct HttpClient::Pending {
  std::mutex mutex;
  HttpClient* owner = nullptr;
};

// By number, the moment each request's transport will have failed it by itself; a request that
// outlives that (a transport that lost it) is waited for no more.
struct HttpClient::Awaited {
  std::map<uint64_t, std::chrono::steady_clock::time_point> deadlines;
  uint64_t lastNumber = 0;
  std::condition_variable arrived;
};

HttpClient::HttpClient() : awaited_(std::make_unique<Awaited>()) {}

HttpClient* HttpClient::getInstance() {
  if (!gInstance) gInstance = new HttpClient();
  return gInstance;
}

void HttpClient::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

HttpClient::~HttpClient() {
  // The transport finishes or cancels its work first; whatever still calls back after that
  // finds the gate closed, so no callback runs once the client is gone.
  if (transport_) transport_->shutdown();
  if (gate_) {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->owner = nullptr;
  }
  transport_.reset();
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
  if (transport_) transport_->shutdown();
  transport_ = std::move(transport);
}

void HttpClient::send(HttpRequest request) {
  uint64_t seq = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back(request.url);
    ++inFlight_;
    seq = ++sendSeq_;
  }
  if (!transport_) {
    HttpResponse r;
    r.succeeded = false;
    r.url = request.url;
    r.tag = request.tag;
    r.error = "no transport";
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back({std::move(r), std::move(request.callback), seq});
    return;
  }
  if (!gate_) {
    gate_ = std::make_shared<Pending>();
    gate_->owner = this;
  }
  auto gate = gate_;
  auto once = std::make_shared<std::atomic<bool>>(false);
  auto callback = request.callback;
  std::string url = request.url;
  std::string tag = request.tag;
  uint64_t number = 0;
  if (double limit = transport_->timeLimitSeconds(); limit > 0) {
    // Registered before the transport sees it: the reply may come back before perform returns.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(limit));
    std::lock_guard<std::mutex> lock(mutex_);
    number = ++awaited_->lastNumber;
    awaited_->deadlines.emplace(number, deadline);
  }
  transport_->perform(request, [gate, once, callback, url, tag, number, seq](HttpResponse r) {
    if (once->exchange(true)) return;  // a transport that answers twice delivers once
    r.url = url;
    r.tag = tag;
    std::lock_guard<std::mutex> gateLock(gate->mutex);
    HttpClient* client = gate->owner;
    if (!client) return;
    std::lock_guard<std::mutex> lock(client->mutex_);
    client->ready_.push_back({std::move(r), callback, seq});
    if (number && client->awaited_->deadlines.erase(number)) client->awaited_->arrived.notify_all();
  });
}

bool HttpClient::waitForReplies() {
  std::unique_lock<std::mutex> lock(mutex_);
  auto& deadlines = awaited_->deadlines;
  bool allArrived = true;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    auto latest = now;
    for (auto it = deadlines.begin(); it != deadlines.end();) {
      if (it->second <= now) {
        // Past its transport's own time-out: that transport has lost it, and it is not coming.
        it = deadlines.erase(it);
        allArrived = false;
      } else {
        latest = std::max(latest, it->second);
        ++it;
      }
    }
    if (deadlines.empty()) {
      deliverUpTo_ = sendSeq_;
      return allArrived;
    }
    awaited_->arrived.wait_until(lock, latest, [&deadlines] { return deadlines.empty(); });
  }
}

void HttpClient::dispatchResponses() {
  // Only the replies here now: one that a callback's new request produces waits for the next frame.
  std::vector<Ready> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = ready_.begin(); it != ready_.end();) {
      if (it->seq <= deliverUpTo_) {
        batch.push_back(std::move(*it));
        it = ready_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Replies arrive in the order the server finished them; the game sees them in the order it asked.
  std::stable_sort(batch.begin(), batch.end(), [](const Ready& a, const Ready& b) { return a.seq < b.seq; });
  for (auto& [response, callback, seq] : batch) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (inFlight_ > 0) --inFlight_;
    }
    if (callback) callback(response);
  }
}

size_t HttpClient::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

}  // namespace eng
