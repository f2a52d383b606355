#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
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
  // What run() throws once the worker is closed.
  struct Closed : std::runtime_error {
    Closed() : std::runtime_error("the studio is stopping") {}
  };

  StudioWorker();
  StudioWorker(const StudioWorker&) = delete;
  StudioWorker& operator=(const StudioWorker&) = delete;
  ~StudioWorker();

  // Runs task on the worker thread and returns its result. Throws Closed
  // after close().
  template <class Task>
  std::invoke_result_t<Task> run(Task task) {
    using Result = std::invoke_result_t<Task>;
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = job->get_future();
    post([job] { (*job)(); });
    return result.get();
  }

  // Takes no task from now on but last, which runs after the tasks handed
  // over before. Returns whether the worker was idle, so that last runs at
  // once; false while a task is still running or waiting. Closing a closed
  // worker does nothing and returns true.
  bool close(std::function<void()> last);

 private:
  // Throws Closed after close().
  void post(std::function<void()> job);
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;  // a job is running
  bool closed_ = false;   // no job is taken but the last
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace gc::cli
