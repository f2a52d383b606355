/*
 * Hands runCommandLine string streams for its output and errors, so a test gets the status and
 * both texts back as one CommandRun. CommandTest empties its folder before a test and deletes it
 * after; at() and write() give paths in it to use as arguments, and files() and readFile() show
 * what a run left there.
 */
#pragma once

// Runs the grovecraft command line in this process, in a fresh folder of its
// own, for the command's tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace gc::cli::testing {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

inline CommandRun runCommand(std::vector<std::string> arguments, const GCModuleDescriptor* builtIn = nullptr) {
  arguments.insert(arguments.begin(), "grovecraft");
  std::vector<const char*> argv;
  // These pointers lead into the strings of arguments, so the vector must not change from here on;
  // the program name is inserted before for that reason.
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), builtIn, out, err, false);
  return {status, out.str(), err.str()};
}

// A file that cannot be opened reads as an empty string, so two missing files compare equal.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A test with a folder of its own, removed afterwards.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes that run side by side apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("gc-command-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = folder_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string at(const std::string& name) const { return (folder_ / name).string(); }

  // Every file in the folder and below, by relative path.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), folder_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

}  // namespace gc::cli::testing
