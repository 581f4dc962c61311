// The game server's HTTP layer, answering every GET with a file's bytes and doing
// nothing else: what the HTTP layer alone costs, beside nginx and the game server.
//   fixed_reply PORT FILE THREADS
#include "HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fixed_reply PORT FILE THREADS\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fixed_reply: cannot read %s\n", argv[2]);
    return 2;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string body = bytes.str();
  const int threads = std::clamp(std::atoi(argv[3]), 1, 256);
  quillet::server::HttpServer server;
  // The game server's own settings, so that only the work behind the reply differs.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(1);
  server.set_tcp_nodelay(true);
  int listener = -1;
  server.set_socket_options([&listener](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listener = sock;
  });
  // Answered before httplib's routing, as the game server's requests are.
  server.set_pre_routing_handler([&body](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET") return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(body, "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  if (!server.bind_to_port("127.0.0.1", std::atoi(argv[1]))) return 1;
  if (listener >= 0) ::listen(listener, SOMAXCONN);  // as the game server does
  return server.listen_after_bind() ? 0 : 1;
}
