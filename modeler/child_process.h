#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace gc::modeler {

// FileDescriptor: owns one open file descriptor and closes it once, when
// reset or destroyed. -1 owns nothing.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  // Closes the descriptor now; afterwards it owns nothing.
  void reset();

 private:
  int fd_ = -1;
};

// How a child process ended.
struct ChildExit {
  enum class Kind { kExited, kSignalled, kLost };
  Kind kind;
  int code;  // kExited: the exit status; kSignalled: the signal; kLost: waitpid's errno
};

// The exit status of a child whose body threw.
inline constexpr int kChildFailedStatus = 70;

// ChildProcess: a forked child that sends its results back through a pipe.
//
// A child not yet waited for when its ChildProcess is destroyed or assigned
// over is killed and reaped, so that no child outlives an error in the parent.
class ChildProcess {
 public:
  // Forks a child that runs body with the write end of a new pipe, then
  // leaves with _exit(body's result), or kChildFailedStatus when body
  // throws; the child never returns here. Both ends are close-on-exec.
  // The child gets deathSignal when the thread that started it ends (the
  // parent-death signal), and leaves at once should that have happened
  // before it could ask for it, so that no child outlives its parent.
  // Throws ModelerError holding the system's reason (strerror) when no pipe
  // or no child could be made.
  static ChildProcess start(const std::function<int(int fd)>& body, int deathSignal = SIGKILL);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The read end of the child's pipe: end of file once the child has closed
  // its end (or ended).
  int output() const { return output_.get(); }
  void closeOutput() { output_.reset(); }

  // Waits until output() can be read (data or end of file) or the deadline
  // passes; false at the deadline. SIGINT, SIGTERM and SIGHUP are let
  // through during the wait even where the calling thread blocks them, so
  // that a process waiting for a stuck child still ends on them.
  bool waitForOutput(std::chrono::steady_clock::time_point deadline) const;

  // Sends the signal (SIGKILL unless told); wait() still reaps the child.
  void kill(int signal = SIGKILL) const;
  // Waits for the child to end (through EINTR) and reaps it.
  ChildExit wait();

 private:
  ChildProcess(pid_t pid, FileDescriptor output) : pid_(pid), output_(std::move(output)) {}
  void killAndReap();

  pid_t pid_ = -1;  // -1 once reaped
  FileDescriptor output_;
};

// Writes all of bytes to fd (through EINTR and short writes); false when a
// write fails.
bool writeAll(int fd, std::string_view bytes);

// Appends what one read of fd gives (through EINTR) to bytes; false at end
// of file or when the read fails.
bool readAvailable(int fd, std::string& bytes);

}  // namespace gc::modeler
