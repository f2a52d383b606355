// Values a preset file may hold that the panel would never store (choices
// past their list, trunks beyond the branches, counts up to the largest
// integer) through the whole command: each build ends with a tree or with a
// clean error, never with a signal or a hang.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_process.h"
#include "cli/grow_command.h"
#include "cli/command_run.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;

#ifdef GC_COMMAND_PATH

// 1-based positions of the preset record's values ("I4 N" lines).
struct Slot {
  const char* name;
  int position;
};
constexpr Slot kBranches{"branches", 1}, kIterations{"iterations", 11},
    kTipSpacingTest{"tipSpacingTest", 15}, kRenderType{"renderType", 22}, kRefreshMode{"refreshMode", 23},
    kOptimizationPasses{"optimizationPasses", 25}, kNumberOfRoots{"numberOfRoots", 29},
    kSortBranches{"sortBranches", 35}, kSubSegments{"subSegments", 36}, kTrunks{"trunks", 39},
    kTwigSegments{"twigSegments", 44}, kTwigType{"twigType", 45}, kTrunkThickType{"trunkThickType", 50};

struct Value {
  Slot slot;
  long long value;
};

class PresetBuildGuardsTest : public testing::CommandTest {
 protected:
  // The stored record of a default preset with the values replaced.
  std::string presetWith(const std::string& record, const std::vector<Value>& values) const {
    std::istringstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    constexpr std::size_t kHeaderLines = 4;
    for (const Value& v : values) {
      std::string& line = lines.at(kHeaderLines + static_cast<std::size_t>(v.slot.position) - 1);
      EXPECT_TRUE(line.starts_with("I4 ")) << v.slot.name;
      line = "I4 " + std::to_string(v.value);
    }
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
  }
};

std::string describe(const std::vector<Value>& values) {
  std::string text;
  for (const Value& v : values) text += std::string(v.slot.name) + "=" + std::to_string(v.value) + " ";
  return text;
}

TEST_F(PresetBuildGuardsTest, ValuesThePanelWouldNeverStoreEndCleanly) {
  const std::string presets = at("presets");
  testing::CommandProcess add(GC_COMMAND_PATH,
                              {"preset", "add", "base", GC_SOURCE_DIR "/samples/round.obj", "--presets", presets});
  ASSERT_EQ(add.wait(), 0) << add.error();
  const std::string record = testing::readFile(fs::path(presets) / "base.preset");
  constexpr long long kMost = INT_MAX;
  constexpr long long kLeast = INT_MIN;
  constexpr Value kPolygonal{kRenderType, 1};
  constexpr Value kSubD{kRenderType, 2};
  const struct {
    std::vector<Value> values;
    bool outOfMemory;  // else a tree is written
    bool cage = false;  // written unrefined
  } cases[] = {
      {{{kTrunks, -5}}, false},
      {{{kTrunks, kLeast}, kPolygonal}, false},
      {{{kTrunks, kMost}, kPolygonal}, false},
      // Refined twice, this tree's 190,000 points would need some 800 MB.
      {{{kTrunks, kMost}, {kBranches, 1000}, kSubD}, false, true},
      {{{kRenderType, 3}}, false},
      {{{kRenderType, -1}}, false},
      {{{kRenderType, kLeast}}, false},
      {{{kTwigType, 7}, kPolygonal}, false},
      {{{kTwigType, -1}, kSubD}, false},
      {{{kTwigType, kMost}, kPolygonal}, false},
      {{{kTrunkThickType, 2}, kPolygonal}, false},
      {{{kTrunkThickType, -1}, kPolygonal}, false},
      {{{kSortBranches, 2}}, false},
      {{{kSortBranches, -1}}, false},
      {{{kRefreshMode, 7}}, false},
      {{{kTipSpacingTest, 5}}, false},
      {{{kTipSpacingTest, -1}, kPolygonal}, false},
      {{{kIterations, kMost}}, false},
      {{{kOptimizationPasses, kMost}, kSubD}, false},
      {{{kTwigSegments, kMost}, {kTwigType, 1}, kPolygonal}, false},
      {{{kBranches, kMost}}, true},
      {{{kNumberOfRoots, kMost}, kPolygonal}, true},
      {{{kSubSegments, kMost}, kPolygonal}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.values));
#ifdef GROVECRAFT_SANITIZED
    // No memory limit here: a runaway build would take the machine's memory.
    if (c.outOfMemory) continue;
#endif
    std::ofstream(fs::path(presets) / "case.preset", std::ios::binary) << presetWith(record, c.values);
    const std::string output = at("tree.glb");
    fs::remove(output);
    std::vector<std::string> arguments = {"grow",      GC_SOURCE_DIR "/samples/round.obj", "--preset", "case",
                                          "--presets", presets, "--max-memory", "512M", "-o", output};
    if (c.cage) arguments.insert(arguments.end(), {"--subdivide", "0"});
    testing::CommandProcess command(GC_COMMAND_PATH, arguments);
    ASSERT_TRUE(command.started());
    const int status = command.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << command.error();
    if (c.outOfMemory) {
      EXPECT_EQ(WEXITSTATUS(status), kExitBuildFailed);
      EXPECT_EQ(command.error(), "grovecraft: build failed: Memory allocation error\n");
      EXPECT_FALSE(fs::exists(output));
    } else {
      EXPECT_EQ(WEXITSTATUS(status), kExitOk) << command.error();
      EXPECT_TRUE(fs::exists(output));
    }
  }
}

#endif

}  // namespace
}  // namespace gc::cli
