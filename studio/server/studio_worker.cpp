/*
 * Runs queued jobs in order on one thread, with a mutex guarding the queue and flags.
 */
#include "studio/server/studio_worker.h"

namespace gc::cli {

StudioWorker::StudioWorker() : thread_([this] { loop(); }) {}

StudioWorker::~StudioWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void StudioWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) throw Closed();
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool StudioWorker::close(std::function<void()> last) {
  bool idle = true;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return true;
    closed_ = true;
    // Read before last is queued, since the queue is not empty afterwards.
    idle = !running_ && jobs_.empty();
    jobs_.push_back(std::move(last));
  }
  wake_.notify_one();
  return idle;
}

void StudioWorker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping ends the loop only once the queue is empty, so waiting jobs still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    // Runs unlocked, so other threads can post or close meanwhile.
    job();
    std::lock_guard lock(mutex_);
    running_ = false;
  }
}

}  // namespace gc::cli
