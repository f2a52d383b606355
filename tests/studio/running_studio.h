#pragma once

// RunningStudio: `grovecraft studio` run as a child process on a free port,
// for what only the whole program shows: its sockets, its end on a signal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gc::cli::studio_testing {

using Clock = std::chrono::steady_clock;

class RunningStudio {
 public:
  // Runs program (the grovecraft command) as `grovecraft studio` with
  // arguments in folder, and waits for the address it prints.
  RunningStudio(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<std::string> words = {program, "studio"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    readPort();
  }
  RunningStudio(const RunningStudio&) = delete;
  RunningStudio& operator=(const RunningStudio&) = delete;
  ~RunningStudio() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
  }

  // The port of "Grovecraft Studio: http://127.0.0.1:PORT/", 0 when the
  // studio printed no address.
  int port() const { return port_; }
  void signal(int number) const { ::kill(pid_, number); }

  // The wait status once the studio has ended, nothing if it still runs at
  // deadline.
  std::optional<int> endBy(Clock::time_point deadline) {
    while (!status_) {
      int status = 0;
      const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
      if (ended == pid_ || ended < 0) {
        status_ = ended == pid_ ? status : -1;
        break;
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

  // What the studio wrote on stderr, in full once it has ended.
  std::string error() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(errFd_, buffer, sizeof buffer)) > 0;) error_.append(buffer, static_cast<std::size_t>(n));
    return error_;
  }

 private:
  void readPort() {
    std::string line;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    char c = 0;
    while (Clock::now() < deadline) {
      pollfd ready{outFd_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      if (::read(outFd_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    const std::string prefix = "Grovecraft Studio: http://127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) port_ = std::stoi(line.substr(prefix.size()));
  }

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  int port_ = 0;
  std::optional<int> status_;
  std::string error_;
};

}  // namespace gc::cli::studio_testing
