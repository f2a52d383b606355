#include "cli/interrupt_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/command_process.h"
#include "modeler/atomic_file.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;

class InterruptHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("gc-interrupt-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

// A child process writes one file whole, leaves a second half-written, and
// waits for the signal: the second one's temporary must go with the process,
// the first must stay as it was committed.
TEST_F(InterruptHandlerTest, AnInterruptRemovesUnfinishedWritesAndKeepsFinishedOnes) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      removeTemporariesOnInterrupt();
      modeler::writeFileAtomically(folder_ / "done.json", "{}\n");
      modeler::AtomicFile unfinished(folder_ / "tree.obj");
      unfinished.write("v 0 0 0\n");
      ::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(entries(), std::vector<std::string>{"done.json"});
    std::ifstream done(folder_ / "done.json");
    std::stringstream text;
    text << done.rdbuf();
    EXPECT_EQ(text.str(), "{}\n");
    fs::remove(folder_ / "done.json");
  }
}

// SIGTERM in the middle of a long build: the command ends of the signal and
// leaves no tree and no temporary behind.
TEST_F(InterruptHandlerTest, TheCommandInterruptedDuringABuildWritesNothing) {
#ifndef GC_COMMAND_PATH
  GTEST_SKIP() << "the command is not built";
#else
  const std::string output = (folder_ / "tree.json").string();
  testing::CommandProcess command(GC_COMMAND_PATH, {"grow", GC_SOURCE_DIR "/samples/round.obj", "--set",
                                                    "branches=100000", "-o", output, "--paths",
                                                    (folder_ / "paths.json").string()});
  ASSERT_TRUE(command.started());
  // Long enough to be inside the build, far shorter than the build.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  command.signal(SIGTERM);
  const int status = command.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status << ": " << command.error();
  EXPECT_EQ(entries(), std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace gc::cli
