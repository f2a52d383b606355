#include "modeler/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace gc::modeler {
namespace {

// Everything the child sends, until it closes its end.
std::string readToEnd(const ChildProcess& child) {
  std::string bytes;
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
  EXPECT_EQ(child.wait().kind, ChildExit::Kind::kLost) << "a reaped child is not waited for again";
}

TEST(ChildProcessTest, AChildLeftBehindIsKilledAndReaped) {
  pid_t pid = -1;
  {
    ChildProcess child = ChildProcess::start([](int fd) {
      const pid_t self = ::getpid();
      writeAll(fd, std::string(reinterpret_cast<const char*>(&self), sizeof self));
      ::pause();
      return 0;
    });
    std::string bytes;
    while (bytes.size() < sizeof pid && readAvailable(child.output(), bytes)) {
    }
    ASSERT_EQ(bytes.size(), sizeof pid);
    bytes.copy(reinterpret_cast<char*>(&pid), sizeof pid);
  }
  // Reaped: the id names no process (not even a zombie) any more.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace gc::modeler
