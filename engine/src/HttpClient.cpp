#include "eng/HttpClient.h"

#include <atomic>

namespace eng {

namespace {
HttpClient* gInstance = nullptr;
}

// What a transport's completion reaches: the client while it lives, nothing afterwards.
struct HttpClient::Pending {
  std::mutex mutex;
  HttpClient* owner = nullptr;
};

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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back(request.url);
    ++inFlight_;
  }
  if (!transport_) {
    HttpResponse r;
    r.succeeded = false;
    r.url = request.url;
    r.tag = request.tag;
    r.error = "no transport";
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.emplace_back(std::move(r), std::move(request.callback));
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
  transport_->perform(request, [gate, once, callback, url, tag](HttpResponse r) {
    if (once->exchange(true)) return;  // a transport that answers twice delivers once
    r.url = url;
    r.tag = tag;
    std::lock_guard<std::mutex> gateLock(gate->mutex);
    HttpClient* client = gate->owner;
    if (!client) return;
    std::lock_guard<std::mutex> lock(client->mutex_);
    client->ready_.emplace_back(std::move(r), callback);
  });
}

void HttpClient::dispatchResponses() {
  // Only the replies here now: one that a callback's new request produces waits for the next frame.
  std::deque<std::pair<HttpResponse, std::function<void(const HttpResponse&)>>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(ready_);
  }
  for (auto& [response, callback] : batch) {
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
