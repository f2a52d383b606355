#include "modeler/child_process.h"

#include <fcntl.h>
#include <signal.h>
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

ChildProcess ChildProcess::start(const std::function<int(int fd)>& body) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw ModelerError(std::strerror(errno));
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) throw ModelerError(std::strerror(errno));
  if (pid == 0) {
    readEnd.reset();
    int status = kChildFailedStatus;
    try {
      status = body(writeEnd.get());
    } catch (...) {
    }
    ::_exit(status);
  }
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

void ChildProcess::kill() const {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

ChildExit ChildProcess::wait() {
  int status = 0;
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
