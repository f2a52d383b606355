#include "studio/server/loopback_http_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "studio/server/connection_stream.h"
#include "studio/server/connection_threads.h"

namespace gc::cli {

namespace {

// SO_REUSEADDR lets the studio start again at once on the port it just left
// (whose connections linger in TIME_WAIT) but, unlike SO_REUSEPORT, not
// beside a server that is still listening there.
void exclusivePortOptions(int socket) {
  const int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  set_socket_options(exclusivePortOptions);
  new_task_queue = [] { return new ConnectionThreads(kMostConnections); };
}

int LoopbackHttpServer::bind(int port) {
  const int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
  // The library listens with a backlog of 5; listening again only sets the
  // backlog.
  if (bound > 0) ::listen(svr_sock_, kBacklog);
  return bound;
}

void LoopbackHttpServer::stop() {
  httplib::Server::stop();
  std::lock_guard lock(mutex_);
  stopping_ = true;
  // Wakes every thread waiting on its connection; each closes its own.
  for (const int connection : connections_) ::shutdown(connection, SHUT_RDWR);
}

bool LoopbackHttpServer::open(int socket) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  connections_.insert(socket);
  return true;
}

void LoopbackHttpServer::close(int socket) {
  {
    std::lock_guard lock(mutex_);
    connections_.erase(socket);
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

bool LoopbackHttpServer::process_and_close_socket(int socket) {
  bool served = true;
  if (open(socket)) {
    // Small answers go out at once, not after the peer's delayed
    // acknowledgement (about 40 ms on the loopback).
    const int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionStream stream(socket, kWriteTime);
    for (std::size_t count = 1; count <= kMostRequests && stream.awaitRequest(kIdleTime); ++count) {
      stream.readUntil(ConnectionStream::Clock::now() + kRequestTime);
      bool closed = false;
      served = process_request(stream, count == kMostRequests, closed, nullptr);
      if (!served || closed || stream.readFailed()) break;
    }
  }
  close(socket);
  return served;
}

}  // namespace gc::cli
