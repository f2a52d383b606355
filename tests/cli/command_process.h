#pragma once

// CommandProcess: the grovecraft program run as a child process, for what
// only a whole process shows (its memory limit, its end on a signal).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace gc::cli::testing {

class CommandProcess {
 public:
  // Starts program with arguments; its stderr is kept for error(), its
  // stdout goes to the file outputPath when one is named.
  CommandProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputPath = "") {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe[1], STDERR_FILENO);
      if (!outputPath.empty()) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0) ::_exit(126);
        ::dup2(output, STDOUT_FILENO);
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(pipe[1]);
    errFd_ = pipe[0];
  }
  CommandProcess(const CommandProcess&) = delete;
  CommandProcess& operator=(const CommandProcess&) = delete;
  ~CommandProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (errFd_ >= 0) ::close(errFd_);
  }

  bool started() const { return pid_ > 0; }
  void signal(int number) const { ::kill(pid_, number); }

  // Waits for the end; returns the wait status.
  int wait() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(errFd_, buffer, sizeof buffer)) > 0;) error_.append(buffer, static_cast<std::size_t>(n));
    ::wait4(pid_, &status_, 0, &usage_);
    waited_ = true;
    return status_;
  }

  // After wait(): the largest resident size, in KiB, of the program or of
  // any process it started and waited for.
  long peakResidentKilobytes() const { return usage_.ru_maxrss; }

  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
  int status_ = 0;
  bool waited_ = false;
  rusage usage_{};
  std::string error_;
};

}  // namespace gc::cli::testing
