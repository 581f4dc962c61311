#pragma once
// httplib's server with a leaner connection loop. The library reads and writes each kept-alive
// connection through a stream that asks the kernel before every read and every write whether
// the socket is ready (and, before a write, whether the peer is still there), looks up both
// addresses of the socket for every request and sends a reply's headers and body in two
// packets: eleven system calls a request, each of them waking a thread or a core on loopback.
// This loop keeps httplib's parsing, routing and reply writing and changes only the socket
// work: it reads what has arrived without asking first (and waits only when nothing has), looks
// the addresses up once per connection and sends each reply in one piece when the request is
// done: a receive and a send a request.
#include <httplib.h>

#include <mutex>
#include <unordered_set>

namespace quillet::server {

class HttpServer : public httplib::Server {
 public:
  // Stops listening and ends every connection at once, the idle kept-alive ones too, instead of
  // waiting for them to time out; returns once every worker has finished.
  void stopNow();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::mutex connectionsMutex_;
  std::unordered_set<socket_t> connections_;
  bool stopping_ = false;  // under connectionsMutex_
};

}  // namespace quillet::server
