#include "modeler/starter_presets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

namespace fs = std::filesystem;

// Every file of a folder tree by its path inside it, with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), folder).string()] = bytes.str();
  }
  return files;
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A scratch folder with a starters folder of two presets (a record, its
// picture and a leaf file), a hidden file and a subfolder, which are no
// starters.
class StarterPresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/grovecraft-starters-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    scratch_ = folder;
    starters_ = scratch_ / "share" / "presets";
    fs::create_directories(starters_ / "sub");
    writeFile(starters_ / "oak.preset", "grovecraft-preset 1\n");
    writeFile(starters_ / "oak.0123456789abcdef.png", std::string("\x89PNG\0\1", 6));
    writeFile(starters_ / "oak.leaves.json", "{}\n");
    writeFile(starters_ / "elm.preset", "grovecraft-preset 1\nvalues 0\n");
    writeFile(starters_ / ".hidden", "x");
    writeFile(starters_ / "sub" / "inner.preset", "x");
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path scratch_;
  fs::path starters_;
};

TEST_F(StarterPresetsTest, AFirstUseGetsEveryStarterFileAsItIs) {
  const fs::path folder = scratch_ / "home" / "data" / "grovecraft" / "presets";
  EXPECT_EQ(copyStarterPresets(starters_, folder), 4);
  const std::map<std::string, std::string> expected = {
      {"elm.preset", "grovecraft-preset 1\nvalues 0\n"},
      {"oak.0123456789abcdef.png", std::string("\x89PNG\0\1", 6)},
      {"oak.leaves.json", "{}\n"},
      {"oak.preset", "grovecraft-preset 1\n"}};
  EXPECT_EQ(filesOf(folder), expected);
  // Nothing left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.parent_path()), fs::directory_iterator()), 1);
}

// A folder the user has, however empty, keeps what it holds; a missing
// starters folder (a build without them) changes nothing.
TEST_F(StarterPresetsTest, AFolderThatExistsOrNoStartersIsLeftAlone) {
  const fs::path empty = scratch_ / "empty";
  fs::create_directory(empty);
  const fs::path own = scratch_ / "own";
  fs::create_directory(own);
  writeFile(own / "mine.preset", "mine");
  const fs::path link = scratch_ / "link";
  fs::create_directory_symlink(scratch_ / "nowhere", link);
  for (const fs::path& folder : {empty, own, link}) {
    const auto before = filesOf(scratch_);
    EXPECT_EQ(copyStarterPresets(starters_, folder), 0) << folder;
    EXPECT_EQ(filesOf(scratch_), before) << folder;
  }
  EXPECT_EQ(copyStarterPresets(scratch_ / "no-starters", scratch_ / "new"), 0);
  EXPECT_EQ(copyStarterPresets({}, scratch_ / "new"), 0);
  EXPECT_FALSE(fs::exists(scratch_ / "new"));
}

// A folder under a file cannot be made: the error names it, and no copy is
// left anywhere.
TEST_F(StarterPresetsTest, AFolderThatCannotBeMadeIsNamedAndNothingIsLeft) {
  writeFile(scratch_ / "file", "not a folder");
  const fs::path folder = scratch_ / "file" / "presets";
  const auto before = filesOf(scratch_);
  EXPECT_THAT([&] { copyStarterPresets(starters_, folder); },
              ::testing::ThrowsMessage<ModelerError>(
                  ::testing::HasSubstr(folder.string() + ": the presets folder cannot be made")));
  EXPECT_EQ(filesOf(scratch_), before);
}

}  // namespace
}  // namespace gc::modeler
