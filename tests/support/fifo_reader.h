#pragma once

// FifoReader: reads a FIFO to its end in a thread of its own, for tests of
// writers into one.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace gc::testing {

// The FIFO's end is opened at once, so that a writer that never comes to
// the FIFO (or replaces it) is no reader's wait.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    thread_ = std::thread([this] {
      char block[65536];
      while (fd_ >= 0) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0) {
          const ssize_t n = ::read(fd_, block, sizeof block);
          if (n > 0) {
            bytes_.append(block, static_cast<std::size_t>(n));
            continue;
          }
          if (ready.revents & POLLHUP) break;  // the writer came and went
        }
        if (stop_) break;
      }
    });
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  ~FifoReader() {
    finish();
    if (fd_ >= 0) ::close(fd_);
  }

  // Everything read, once the writer is gone (or never came).
  const std::string& finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::string bytes_;
  std::thread thread_;
};

}  // namespace gc::testing
