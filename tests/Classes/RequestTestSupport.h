#pragma once
// A game server stand-in for the server layer's tests: every request is answered from a worker
// thread (as the real transport does) by a script keyed on the address, and remembered.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eng/HttpClient.h"

class ScriptedTransport : public eng::HttpTransport {
 public:
  struct Answer {
    bool delivered = true;  // false: no connection
    long code = 200;
    std::string body;
  };
  using Script = std::function<Answer(const std::string& url)>;

  explicit ScriptedTransport(Script script) : script_(std::move(script)) {}
  ~ScriptedTransport() override { shutdown(); }

  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    std::string url = request.url;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      urls_.push_back(url);
    }
    Script script = script_;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([url, script, done] {
      Answer a = script ? script(url) : Answer{false, 0, {}};
      eng::HttpResponse r;
      r.succeeded = a.delivered;
      r.responseCode = a.delivered ? a.code : 0;
      r.body = a.body;
      if (!a.delivered) r.error = "connection refused";
      done(std::move(r));
    });
  }

  void shutdown() override {
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
  }

  std::vector<std::string> urls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return urls_;
  }

 private:
  Script script_;
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
  std::vector<std::thread> workers_;
};

// Installs a scripted transport on the running engine's client and keeps a pointer to it.
inline ScriptedTransport* installScript(ScriptedTransport::Script script) {
  auto transport = std::make_unique<ScriptedTransport>(std::move(script));
  ScriptedTransport* raw = transport.get();
  eng::HttpClient::getInstance()->setTransport(std::move(transport));
  return raw;
}
