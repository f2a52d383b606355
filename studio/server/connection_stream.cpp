/*
 * Gives the HTTP server a buffered, deadline-bound stream over a connected socket. Reads are
 * served from the buffer, and an empty buffer is refilled by one poll and receive; writes go
 * straight to the socket once it is writable. The unread bytes lie between start_ and end_.
 */
#include "studio/server/connection_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gc::cli {

namespace {

using Clock = ConnectionStream::Clock;

// Whether the socket becomes ready for events before deadline.
bool readyBefore(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    // Rounding up keeps a remaining 0.4 ms as 1 ms instead of treating it as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{socket, events, 0};
    // The cap keeps the value within int; a 90 s wait polls for 60 s, then loops for the remaining
    // 30 s.
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (polled > 0) return true;
    if (polled < 0 && errno != EINTR) return false;
  }
}

// The numeric address and port of a socket's end, as getsockname or
// getpeername gives it.
template <class GetName>
void numericAddress(int socket, GetName getName, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  if (getName(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    // On failure ip and port keep the caller's values.
    return;
  }
  ip = host;
  port = std::atoi(service);
}

}  // namespace

bool ConnectionStream::awaitRequest(Clock::duration idleTime) {
  return start_ < end_ || fill(Clock::now() + idleTime);
}

// Overwrites the buffer from its beginning, so callers use it only once all the buffered bytes are
// taken.
bool ConnectionStream::fill(Clock::time_point deadline) {
  if (!readyBefore(socket_, POLLIN, deadline)) return false;
  ssize_t got = 0;
  do {
    got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
  } while (got < 0 && errno == EINTR);
  // Zero means the peer closed the connection; it counts as failure, and the buffer positions stay
  // unchanged.
  if (got <= 0) return false;
  start_ = 0;
  end_ = static_cast<std::size_t>(got);
  return true;
}

bool ConnectionStream::is_readable() const {
  return start_ < end_ || readyBefore(socket_, POLLIN, deadline_);
}

// Each write gets a fresh writeTime_ allowance, whereas reads run against the stored deadline_.
bool ConnectionStream::is_writable() const { return readyBefore(socket_, POLLOUT, Clock::now() + writeTime_); }

ssize_t ConnectionStream::read(char* bytes, std::size_t size) {
  if (start_ == end_ && !fill(deadline_)) {
    readFailed_ = true;
    return -1;
  }
  // May return less than asked: with 100 bytes buffered, a request for 4096 gets 100 without
  // waiting.
  const std::size_t taken = std::min(size, end_ - start_);
  std::memcpy(bytes, buffer_.data() + start_, taken);
  start_ += taken;
  return static_cast<ssize_t>(taken);
}

ssize_t ConnectionStream::write(const char* bytes, std::size_t size) {
  if (!is_writable()) return -1;
  ssize_t sent = 0;
  do {
    // A client gone away is an error here, not SIGPIPE for the process.
    sent = ::send(socket_, bytes, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // Can be smaller than size, so the caller has to send the remainder itself.
  return sent;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  numericAddress(socket_, ::getpeername, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  numericAddress(socket_, ::getsockname, ip, port);
}

}  // namespace gc::cli
