#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace gc::cli {

// ConnectionThreads: the server's threads, one per open connection up to a
// limit.
//
// The library's own pool has a fixed number of threads, one per core, and a
// connection holds its thread while it waits for a request; a few idle or
// slow clients then leave none for the page. This queue starts a thread
// whenever every thread it has is busy, up to `most`; beyond that the
// connection waits for the first thread to come free. Idle threads wait for
// the next connection. shutdown() runs the connections already handed over,
// then joins every thread.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t most) : most_(most) {}
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;
  ~ConnectionThreads() override;

  void enqueue(std::function<void()> connection) override;
  void shutdown() override;

 private:
  void serve();

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace gc::cli
