#pragma once

#include <chrono>
#include <mutex>
#include <set>

#include <httplib.h>

namespace gc::cli {

// LoopbackHttpServer: the library's server on 127.0.0.1, made to stay
// answerable with slow or idle clients and to stop at once.
//
// - bind() takes the port for this server alone (the library's default
//   options share it with any other server that asks), with a listen
//   backlog of kBacklog.
// - Each connection has a thread of its own (ConnectionThreads, up to
//   kMostConnections), so clients that keep theirs idle or send slowly
//   leave threads for the others.
// - A connection waits kIdleTime for a request; the request, line, headers
//   and body, must have arrived kRequestTime after its first byte; after
//   kMostRequests requests the connection is closed. These replace the
//   library's own read, write and keep-alive settings.
// - stop() ends listen() and shuts down every open connection, so that
//   neither an idle keep-alive connection nor a request still arriving
//   holds the server up. A handler that is running runs to its end.
class LoopbackHttpServer : public httplib::Server {
 public:
  static constexpr int kBacklog = 128;
  static constexpr std::size_t kMostConnections = 128;
  static constexpr std::size_t kMostRequests = 100;
  static constexpr std::chrono::seconds kIdleTime{5};
  static constexpr std::chrono::seconds kRequestTime{5};
  static constexpr std::chrono::seconds kWriteTime{5};

  LoopbackHttpServer();

  // Binds 127.0.0.1:port, 0 for a free port; returns the port, or -1 when
  // it cannot be had.
  int bind(int port);
  void stop();

 private:
  bool process_and_close_socket(int socket) override;
  // Whether the connection may be served; false once stop() was called.
  bool open(int socket);
  void close(int socket);

  std::mutex mutex_;
  std::set<int> connections_;
  bool stopping_ = false;
};

}  // namespace gc::cli
