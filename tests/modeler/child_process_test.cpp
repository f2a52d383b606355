/*
 * Tests running a function in a forked child whose output comes back through a pipe and whose
 * ending is decoded by wait. The usual order is start, read to the end, then wait; a child still
 * running when its object goes is killed and reaped. The tests also cover the ownership of
 * descriptors, a parent that dies first, and waiting for output up to a deadline.
 */
#include "modeler/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace gc::modeler {
namespace {

// Everything the child sends, until it closes its end.
std::string readToEnd(const ChildProcess& child) {
  std::string bytes;
  // The call itself appends to bytes, so the loop needs no body; it stops once nothing more can
  // come.
  while (readAvailable(child.output(), bytes)) {
  }
  return bytes;
}

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptorTest, ClosesOnceWhateverWasMoved) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileDescriptor first(fd);
  FileDescriptor second(std::move(first));
  EXPECT_EQ(first.get(), -1);
  FileDescriptor third;
  third = std::move(second);
  EXPECT_EQ(second.get(), -1);
  EXPECT_TRUE(isOpen(fd));
  third.reset();
  EXPECT_FALSE(isOpen(fd));
  third.reset();  // owns nothing now: closes nothing
}

TEST(ChildProcessTest, OutputAndStatusComeBackWhole) {
  // More than a pipe holds, so that both ends loop over partial transfers.
  const std::string sent(3 << 20, 'x');
  ChildProcess child = ChildProcess::start([&sent](int fd) { return writeAll(fd, sent) ? 42 : 1; });
  // Reading comes before wait: the child blocks while the pipe is full, so waiting first would
  // never end.
  EXPECT_EQ(readToEnd(child), sent);
  const ChildExit exit = child.wait();
  EXPECT_EQ(exit.kind, ChildExit::Kind::kExited);
  EXPECT_EQ(exit.code, 42);
}

TEST(ChildProcessTest, EndingsAreDecoded) {
  const struct {
    const char* name;
    int (*body)(int);
    ChildExit::Kind kind;
    int code;
  } cases[] = {
      {"returns", [](int) { return 0; }, ChildExit::Kind::kExited, 0},
      {"throws", [](int) -> int { throw std::runtime_error("no"); }, ChildExit::Kind::kExited, kChildFailedStatus},
      {"is signalled", [](int) { return ::raise(SIGTERM); }, ChildExit::Kind::kSignalled, SIGTERM},
  };
  for (const auto& c : cases) {
    ChildProcess child = ChildProcess::start(c.body);
    EXPECT_EQ(readToEnd(child), "") << c.name;
    const ChildExit exit = child.wait();
    EXPECT_EQ(exit.kind, c.kind) << c.name;
    EXPECT_EQ(exit.code, c.code) << c.name;
  }
}

TEST(ChildProcessTest, KilledChildIsReportedBySignal) {
  ChildProcess child = ChildProcess::start([](int) {
    ::pause();
    return 0;
  });
  child.kill();
  const ChildExit exit = child.wait();
  EXPECT_EQ(exit.kind, ChildExit::Kind::kSignalled);
  EXPECT_EQ(exit.code, SIGKILL);
  // The first wait already took the status, and the system may give the id to another process.
  EXPECT_EQ(child.wait().kind, ChildExit::Kind::kLost) << "a reaped child is not waited for again";
}

TEST(ChildProcessTest, AChildLeftBehindIsKilledAndReaped) {
  pid_t pid = -1;
  {
    ChildProcess child = ChildProcess::start([](int fd) {
      const pid_t self = ::getpid();
      // The child sends its own id as raw bytes, which tells the test whom to look for once the
      // object is gone.
      writeAll(fd, std::string(reinterpret_cast<const char*>(&self), sizeof self));
      ::pause();
      return 0;
    });
    std::string bytes;
    // A pipe read may return fewer bytes than asked for, so this collects until a whole id is
    // there.
    while (bytes.size() < sizeof pid && readAvailable(child.output(), bytes)) {
    }
    ASSERT_EQ(bytes.size(), sizeof pid);
    bytes.copy(reinterpret_cast<char*>(&pid), sizeof pid);
  }
  // Reaped: the id names no process (not even a zombie) any more.
  EXPECT_EQ(::kill(pid, 0), -1);
  // Signal 0 sends nothing and only checks that the process exists. A zombie would still be found,
  // so this error proves the reaping too.
  EXPECT_EQ(errno, ESRCH);
}

// How a child started by a process that then dies ends: a reaper process
// adopts it (a subreaper) and exits with the signal that ended the child, 0
// when none did, or dies of its alarm when the child lives on.
int signalEndingAnOrphan(int deathSignal) {
  const pid_t reaper = ::fork();
  if (reaper == 0) {
    ::alarm(20);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t parent = ::fork();
    if (parent == 0) {
      ChildProcess child = ChildProcess::start(
          [](int fd) {
            writeAll(fd, "ready");
            for (;;) ::pause();
            return 0;
          },
          deathSignal);
      std::string bytes;
      // Five bytes are the whole of "ready". Waiting for them makes sure that the child's body is
      // running before its parent exits.
      while (bytes.size() < 5 && readAvailable(child.output(), bytes)) {
      }
      ::_exit(0);  // without the destructor, which would kill the child
    }
    int endedBySignal = 0;
    // Reaps both the parent, which exits with 0, and the adopted child, until no children are
    // left. Only an ending by signal changes the result.
    for (int status = 0; ::waitpid(-1, &status, 0) > 0;) {
      if (WIFSIGNALED(status)) endedBySignal = WTERMSIG(status);
    }
    ::_exit(endedBySignal);
  }
  int status = 0;
  ::waitpid(reaper, &status, 0);
  // A reaper killed by its alarm gives a negative number, which cannot equal an expected signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ChildProcessTest, AChildDiesWithItsParentOfTheSignalAskedFor) {
  for (const int signal : {SIGKILL, SIGTERM}) EXPECT_EQ(signalEndingAnOrphan(signal), signal) << signal;
}

TEST(ChildProcessTest, WaitingForOutputEndsAtTheDeadlineOrWithTheOutput) {
  ChildProcess silent = ChildProcess::start([](int) {
    ::pause();
    return 0;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(silent.waitForOutput(start + std::chrono::milliseconds(100)));
  // The child never writes, so an early return would mean that the wait gave up before its
  // deadline.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  ChildProcess talking = ChildProcess::start([](int fd) { return writeAll(fd, "x") ? 0 : 1; });
  // Twenty seconds is only an upper bound; the wait ends as soon as the byte arrives.
  EXPECT_TRUE(talking.waitForOutput(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
  EXPECT_EQ(readToEnd(talking), "x");
}

}  // namespace
}  // namespace gc::modeler
