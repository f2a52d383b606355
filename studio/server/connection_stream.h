#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

namespace gc::cli {

// ConnectionStream: one accepted connection as the library reads requests
// from it and writes answers to it.
//
// Reading has a deadline for the whole request, not for each read: a client
// that trickles its request a byte at a time is cut off when the deadline
// passes however often it sends. Each write may wait writeTime for the
// client to take more. Bytes read past one request (a pipelined next one)
// stay buffered for the next. The stream does not own the socket.
class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionStream(int socket, Clock::duration writeTime) : socket_(socket), writeTime_(writeTime) {}

  // Waits up to idleTime for the first byte of the next request; false when
  // none came, the client closed the connection or it was shut down.
  bool awaitRequest(Clock::duration idleTime);
  // From now on, reads end at deadline.
  void readUntil(Clock::time_point deadline) { deadline_ = deadline; }
  // Whether a read found nothing by its deadline or the connection closed:
  // what follows on it is no request of its own.
  bool readFailed() const { return readFailed_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* bytes, std::size_t size) override;
  ssize_t write(const char* bytes, std::size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

 private:
  // Fills the buffer with what one recv brings, waiting up to deadline;
  // false when nothing came.
  bool fill(Clock::time_point deadline);

  int socket_;
  Clock::duration writeTime_;
  Clock::time_point deadline_{};
  std::array<char, 4096> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool readFailed_ = false;
};

}  // namespace gc::cli
