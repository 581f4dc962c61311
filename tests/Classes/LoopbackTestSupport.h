#pragma once
// The reference server on a loopback port, the way the loopback suites start it: a fresh
// in-memory database, the game's requests pointed at it and sent through a transport the case
// looks into.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "eng/CurlHttpTransport.h"
#include "eng/HttpClient.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"

// Starts the server (with `economy`'s entries over the configured economy, when given) and
// points the game at it.
inline void startReferenceServer(std::unique_ptr<quillet::server::GameServer>& server,
                                 const std::string& economy = "") {
  quillet::server::ServerOptions options;
  options.databasePath = ":memory:";
  options.threads = 2;
  options.configJson = economy;
  server = std::make_unique<quillet::server::GameServer>(options);
  std::string error;
  ASSERT_TRUE(server->start(&error)) << error;
  setServerBaseUrl(server->baseUrl());
}

// Sends the game's requests through a new `Transport`; the HTTP client owns it, the case keeps
// the returned pointer to look into it.
template <class Transport, class... Args>
Transport* installTransport(Args&&... args) {
  auto t = std::make_unique<Transport>(std::forward<Args>(args)...);
  Transport* raw = t.get();
  eng::HttpClient::getInstance()->setTransport(std::move(t));
  return raw;
}

// The real transport, keeping every address it was asked for.
class RecordingTransport : public eng::HttpTransport {
 public:
  void perform(const eng::HttpRequest& request, std::function<void(eng::HttpResponse)> done) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      urls_.push_back(request.url);
    }
    curl_.perform(request, std::move(done));
  }
  void shutdown() override { curl_.shutdown(); }
  double timeLimitSeconds() const override { return curl_.timeLimitSeconds(); }
  // Every address so far, in the order asked.
  std::vector<std::string> urls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return urls_;
  }
  // Those that hold path.
  std::vector<std::string> urlsTo(const std::string& path) const {
    std::vector<std::string> out;
    for (auto& u : urls())
      if (u.find(path) != std::string::npos) out.push_back(u);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
  eng::CurlHttpTransport curl_;
};
