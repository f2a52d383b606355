/*
 * Runs a function in a forked child and gives the parent the read end of a pipe to it. The parent
 * waits for output up to a deadline, reads it, then calls wait to learn how the child ended. pid_
 * and output_ are owned by one ChildProcess at a time: moves empty the source, and killAndReap
 * clears up whatever is still held.
 */
#include "modeler/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "modeler/modeler_error.h"

namespace gc::modeler {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

ChildProcess ChildProcess::start(const std::function<int(int fd)>& body, int deathSignal) {
  // Taken before the fork, so that the child can compare it with getppid.
  const pid_t parent = ::getpid();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw ModelerError(std::strerror(errno));
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) throw ModelerError(std::strerror(errno));
  if (pid == 0) {
    // The death signal covers a parent that ends after this call; a changed parent id reveals one
    // that ended before it.
    if (::prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || ::getppid() != parent) ::_exit(kChildFailedStatus);
    // While the child held a read end of its own, its writes would not fail once the parent had
    // closed the other.
    readEnd.reset();
    int status = kChildFailedStatus;
    try {
      // A throw leaves status at kChildFailedStatus and must not unwind into the child's copy of
      // the caller. _exit then skips the exit handlers and stdio buffers inherited from the
      // parent.
      status = body(writeEnd.get());
    } catch (...) {
    }
    ::_exit(status);
  }
  // The parent's write end closes on return; left open, it would hold off end of file on the pipe.
  return ChildProcess(pid, std::move(readEnd));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::move(other.output_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    killAndReap();
    pid_ = std::exchange(other.pid_, -1);
    output_ = std::move(other.output_);
  }
  return *this;
}

ChildProcess::~ChildProcess() { killAndReap(); }

void ChildProcess::kill(int signal) const {
  // With a pid of -1, ::kill would signal every process the caller may signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

bool ChildProcess::waitForOutput(std::chrono::steady_clock::time_point deadline) const {
  sigset_t mask;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&mask, signal);
  for (;;) {
    // Worked out afresh each round, so that interruptions do not stretch the deadline. With 2.5 s
    // left, timeout is 2 s and 500000000 ns.
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
    pollfd fd{output_.get(), POLLIN, 0};
    const int ready = ::ppoll(&fd, 1, &timeout, &mask);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the read that follows reports it
  }
}

ChildExit ChildProcess::wait() {
  int status = 0;
  // Given up before waiting, so that no later kill reaches a reused process number; a second wait
  // returns kLost with ECHILD.
  const pid_t pid = std::exchange(pid_, -1);
  if (pid <= 0) return {ChildExit::Kind::kLost, ECHILD};
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {ChildExit::Kind::kLost, errno};
  }
  if (WIFSIGNALED(status)) return {ChildExit::Kind::kSignalled, WTERMSIG(status)};
  return {ChildExit::Kind::kExited, WEXITSTATUS(status)};
}

void ChildProcess::killAndReap() {
  output_.reset();
  if (pid_ <= 0) return;
  kill();
  wait();
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool readAvailable(int fd, std::string& bytes) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

}  // namespace gc::modeler
