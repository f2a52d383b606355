#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace gc::cli {

// StudioWorker: the one thread on which every call into the module runs.
//
// The module is single-threaded and the modeller's services are process-wide,
// so the studio never calls them from a server thread: it hands the work to
// the worker and waits for the result. Tasks run one at a time in the order
// they were handed over, so two builds never overlap. An exception thrown by
// a task reaches the caller of run(). Destruction finishes the queued tasks,
// then joins the thread.
class StudioWorker {
 public:
  StudioWorker();
  StudioWorker(const StudioWorker&) = delete;
  StudioWorker& operator=(const StudioWorker&) = delete;
  ~StudioWorker();

  // Runs task on the worker thread and returns its result.
  template <class Task>
  std::invoke_result_t<Task> run(Task task) {
    using Result = std::invoke_result_t<Task>;
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = job->get_future();
    post([job] { (*job)(); });
    return result.get();
  }

 private:
  void post(std::function<void()> job);
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace gc::cli
