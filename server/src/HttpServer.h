#pragma once
// The server's HTTP layer: connections served from an event loop (Boost.Asio, requests parsed by
// Boost.Beast), so that an idle or slow connection costs a socket and its buffer, never a thread.
// A request is answered on the loop thread that read it; the threads are there so that requests
// that wait (for a commit) do not hold up the others. Between two requests a kept-alive connection
// may be handed to another loop (ConnectionLimits::requestsPerThread). Every limit of
// ConnectionLimits is enforced here, before the request reaches the handler.
#include "Game.h"
#include "quillet/server/GameServer.h"

#include <sched.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillet::server {

struct HttpRequest {
  std::string_view method;  // "GET" or "HEAD": nothing else reaches the handler
  std::string path;         // percent-decoded
  Params params;            // the query, decoded ("+" is a space)
  std::string_view host;    // the Host header, as sent
};

struct HttpReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

class HttpServer {
 public:
  // Called from the loop threads, several at once.
  using Handler = std::function<void(const HttpRequest&, HttpReply&)>;

  HttpServer(ConnectionLimits limits, Handler handler);
  ~HttpServer();  // stops at once
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens (port 0: any free one); returns the port, or 0 with the reason in error.
  // The socket is listening when this returns, so connections made before start() wait.
  int bind(const std::string& address, int port, std::string* error = nullptr);
  // Serves on `threads` threads of its own, kept to the given cores if there are any.
  void start(int threads, const cpu_set_t* cores = nullptr);
  // Stops accepting and ends the idle connections at once; a request under way (its first byte
  // in) is answered first, within the request deadline. Returns once every thread is done.
  void stopNow();

  // The open connections, for tests and figures.
  size_t connectionCount() const;

  struct Impl;  // known only to HttpServer.cpp, where the connections use it too

 private:
  std::unique_ptr<Impl> impl_;
};

// "k=v&k2=v2" decoded into params as the handlers read them: "+" and %XX decoded, a piece with
// an empty key dropped, a key without "=" given an empty value.
void parseQuery(std::string_view query, Params& params);
// %XX decoded; "+" too when plusIsSpace. A "%" not followed by two hex digits stays as it is.
std::string decodeUrl(std::string_view text, bool plusIsSpace);

}  // namespace quillet::server
