// Record fields without a panel control reach the tool as a preset would
// bring them, and leave every other value exactly as the panel holds it.

#include "cli/record_fields.h"

#include <gtest/gtest.h>

#include "command_run.h"

#ifdef GC_PLUGIN_PATH

namespace gc::cli {
namespace {

using testing::readFile;
using testing::runCommand;

class RecordFieldsTest : public testing::CommandTest {
 protected:
  // The layer dump and grown paths of one build with extra arguments.
  std::string grow(const std::string& name, std::vector<std::string> extra) {
    const std::string crown = (std::filesystem::path(GC_SOURCE_DIR) / "samples" / "round.obj").string();
    const auto layer = folder_ / (name + ".json");
    const auto paths = folder_ / (name + "-paths.json");
    std::vector<std::string> arguments = {"grow", crown, "--set", "branches=40", "-o", layer.string(),
                                          "--paths", paths.string(), "--module", GC_PLUGIN_PATH};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const testing::CommandRun run = runCommand(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return readFile(layer) + readFile(paths);
  }
};

TEST_F(RecordFieldsTest, UnreadRecordValuesLeaveTheTreeBitForBit) {
  // Carrying values through the single-precision record must not round the
  // panel's doubles (0.2 radians of crookedness and the like).
  const std::string plain = grow("plain", {});
  EXPECT_EQ(grow("reserved", {"--set", "reserved1=0.7", "--set", "reserved3=5"}), plain);
}

TEST_F(RecordFieldsTest, TipSpacingTestChangesTheTreeFromFileOrSet) {
  const std::string plain = grow("plain", {});
  const std::string viaSet = grow("set", {"--set", "tipSpacingTest=1"});
  const auto params = write("params.json", R"({"tipSpacingTest": 1})");
  const std::string viaFile = grow("file", {"--params", params.string()});
  EXPECT_NE(viaSet, plain);
  EXPECT_EQ(viaFile, viaSet);
}

TEST_F(RecordFieldsTest, BadValuesAndToolStateAreRefused) {
  const std::string crown = (std::filesystem::path(GC_SOURCE_DIR) / "samples" / "round.obj").string();
  const auto out = folder_ / "tree.json";
  for (const std::string set : {"tipSpacingTest=0.5", "tipSpacingTest=x", "rootSegmentFactor=nan", "testState=1"}) {
    const testing::CommandRun run = runCommand({"grow", crown, "--set", set, "-o", out.string(), "--module", GC_PLUGIN_PATH});
    EXPECT_EQ(run.status, 2) << set;
    EXPECT_NE(run.err.find(set.substr(0, set.find('='))), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace gc::cli

#endif
