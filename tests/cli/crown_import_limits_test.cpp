// The command's limits on reading crowns: an importer that never finishes
// and crowns that are not regular files must end the command, not hang it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_process.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;

class CrownImportLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("gc-import-limits-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // A header that sends the importer into an endless loop.
    std::ofstream(folder_ / "h.ply", std::ios::binary) << "ply\nformat ascii 1.0\n";
    ::mkfifo((folder_ / "fifo.ply").c_str(), 0600);
    ::mkfifo((folder_ / "fifo.obj").c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(CrownImportLimitsTest, CrownsThatWouldHangTheCommandAreBadInputNamingTheFile) {
#ifndef GC_COMMAND_PATH
  GTEST_SKIP() << "the command is not built";
#else
  const std::string presets = path("presets");
  const struct {
    const char* crown;
    const char* message;
  } crowns[] = {
      {"h.ply", ": could not be read: the importer did not finish within 0.5 s (see --import-timeout)\n"},
      {"fifo.ply", ": is not a regular file\n"},
      {"fifo.obj", ": is not a regular file\n"},
  };
  for (const auto& c : crowns) {
    const std::string crown = path(c.crown);
    const std::vector<std::vector<std::string>> commands = {
        {"grow", crown, "--import-timeout", "0.5", "-o", path("t.glb")},
        {"grow", crown, "--import-timeout", "0.5", "--seeds", "1-2", "-o", path("t-{seed}.glb")},
        {"preset", "add", "oak", crown, "--import-timeout", "0.5", "--presets", presets},
    };
    for (const auto& arguments : commands) {
      SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + c.crown);
      const auto start = std::chrono::steady_clock::now();
      testing::CommandProcess command(GC_COMMAND_PATH, arguments);
      ASSERT_TRUE(command.started());
      const int status = command.wait();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 2);
      EXPECT_EQ(command.error(), "grovecraft: " + crown + c.message);
    }
  }
  EXPECT_FALSE(fs::exists(path("t.glb")));
  EXPECT_FALSE(fs::exists(presets) && !fs::is_empty(presets));
#endif
}

// The studio reads its crowns before it serves; a stop signal must end it
// while an import hangs, and its importer with it (the command's standard
// error, which the importer shares, reaches its end).
TEST_F(CrownImportLimitsTest, TheStudioEndsOnAStopSignalWhileAnImportHangs) {
#ifndef GC_COMMAND_PATH
  GTEST_SKIP() << "the command is not built";
#else
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    testing::CommandProcess command(GC_COMMAND_PATH, {"studio", path("h.ply"), "--port", "0"});
    ASSERT_TRUE(command.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    command.signal(signal);
    const int status = command.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status << ": " << command.error();
  }
#endif
}

}  // namespace
}  // namespace gc::cli
