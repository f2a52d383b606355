/*
 * Checks where the program looks for the studio binary and, by exact text and exit code, how it
 * reports one that cannot be started.
 */
#include "cli/studio_program.h"

#include <gtest/gtest.h>

#include <sstream>

namespace gc::cli {
namespace {

TEST(StudioProgram, LivesBesideTheRunningProgram) {
  // /proc/self/exe links to the running test binary, so the expected folder follows the build.
  EXPECT_EQ(studioProgram(), std::filesystem::read_symlink("/proc/self/exe").parent_path() / "grovecraft-studio");
}

TEST(StudioProgram, AMissingProgramIsToldAndFails) {
  // The tests' folder holds no studio program.
  ASSERT_FALSE(std::filesystem::exists(studioProgram()));
  const char* argv[] = {"grovecraft", "studio", "crown.obj"};
  std::ostringstream err;
  EXPECT_EQ(runStudioProgram(3, argv, err), 1);
  EXPECT_EQ(err.str(), "grovecraft: the studio cannot be run: " + studioProgram().string() + ": No such file or directory\n");
}

}  // namespace
}  // namespace gc::cli
