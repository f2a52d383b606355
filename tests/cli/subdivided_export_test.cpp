// `grovecraft grow --subdivide`: a SubD tree's .glb and .obj are refined, by
// default twice; 0 writes the cage as before; the .lwo and the layer dump
// keep the cage, and ordinary faces are written as they are whatever the
// level.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_process.h"
#include "cli/command_run.h"
#include "cli/grow_command.h"

namespace gc::cli {
namespace {

using ::testing::HasSubstr;
using testing::readFile;
using testing::runCommand;

#ifdef GC_PLUGIN_PATH

// Grows the same small tree under different render types, formats and levels, and compares the
// written files as whole byte strings. The Polygonal build serves as the yardstick for an
// unrefined mesh, and the SubD builds are held against it and against one another. tree() writes
// to one name per format and returns the contents, so a later call may overwrite the file of an
// earlier one. The remaining tests look at exit status, error text and the files left behind when
// a level is refused, reported or too large for the memory allowed.
class SubdividedExportTest : public testing::CommandTest {
 protected:
  // The tree file of a small build of the round crown.
  std::string tree(const std::string& renderType, const std::string& format, std::vector<std::string> options) const {
    std::vector<std::string> arguments = {"grow", std::string(GC_SOURCE_DIR) + "/samples/round.obj",
                                          "--set", "branches=20",
                                          "--set", "renderType=" + renderType,
                                          "--module", GC_PLUGIN_PATH,
                                          "-o", at("tree." + format)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const testing::CommandRun run = runCommand(arguments);
    // EXPECT rather than ASSERT, since GoogleTest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_EQ(run.status, kExitOk) << run.err;
    return readFile(at("tree." + format));
  }
};

std::size_t objPoints(const std::string& obj) {
  std::size_t count = 0;
  // The newline anchors the match to a line start and the space keeps out "vt" and "vn" lines. A
  // vertex on the very first line would not be counted, having no newline before it.
  for (std::size_t at = obj.find("\nv "); at != std::string::npos; at = obj.find("\nv ", at + 1)) ++count;
  return count;
}

TEST_F(SubdividedExportTest, OnlyTheGlbAndObjOfASubDTreeAreRefined) {
  // The order matters: subd[0] below is the default level, subd[1] the cage and subd[2] level 3.
  const std::vector<std::string> levels[] = {{}, {"--subdivide", "0"}, {"--subdivide", "3"}};
  for (const char* format : {"glb", "obj", "lwo", "json"}) {
    SCOPED_TRACE(format);
    const std::string polygonal = tree("Polygonal", format, {});
    std::vector<std::string> subd;
    for (const std::vector<std::string>& level : levels) {
      EXPECT_EQ(tree("Polygonal", format, level), polygonal);
      subd.push_back(tree("SubD", format, level));
    }
    const bool refined = std::string(format) == "glb" || std::string(format) == "obj";
    if (refined) {
      // The cage is written exactly as a Polygonal tree's faces are.
      EXPECT_EQ(subd[1], polygonal);
      // The default has to differ from both its neighbours, so neither an ignored option nor a
      // default of 0 or 3 would pass.
      EXPECT_NE(subd[0], subd[1]);
      EXPECT_NE(subd[2], subd[0]);
      EXPECT_GT(subd[2].size(), subd[0].size());
    } else {
      // Here the SubD files are compared only among themselves, not with the Polygonal one.
      EXPECT_EQ(subd[0], subd[1]);
      EXPECT_EQ(subd[2], subd[1]);
    }
  }
  // Twice refined: about 16 points for each of the cage's.
  EXPECT_GT(objPoints(tree("SubD", "obj", {})), 12 * objPoints(tree("SubD", "obj", {"--subdivide", "0"})));
}

TEST_F(SubdividedExportTest, LevelsOutsideZeroToFourAreRefusedAndVerboseTellsTheRefinement) {
  // The nearest whole numbers on both sides of the range, and a word that is no number.
  for (const char* level : {"5", "-1", "two"}) {
    SCOPED_TRACE(level);
    const testing::CommandRun run =
        runCommand({"grow", std::string(GC_SOURCE_DIR) + "/samples/round.obj", "--subdivide", level, "-o", at("t.glb")});
    EXPECT_EQ(run.status, kExitBadInput);
    EXPECT_THAT(run.err, HasSubstr("--subdivide"));
    EXPECT_TRUE(files().empty());
  }
  const testing::CommandRun verbose =
      runCommand({"grow", std::string(GC_SOURCE_DIR) + "/samples/round.obj", "--set", "branches=20", "--set",
                  "renderType=SubD", "--module", GC_PLUGIN_PATH, "-v", "-o", at("t.glb")});
  EXPECT_EQ(verbose.status, kExitOk) << verbose.err;
  // No --subdivide is passed, so "2 times" also proves the default; the patterns demand counts
  // above zero.
  EXPECT_THAT(verbose.err, ::testing::ContainsRegex("t\\.glb: subdivided 2 times, [1-9][0-9]* points, "
                                                    "[1-9][0-9]* polygons\n"));
}

#endif

#if defined(GC_COMMAND_PATH) && !defined(GROVECRAFT_SANITIZED)

TEST_F(SubdividedExportTest, ARefinementBeyondTheMemoryLimitNamesTheLevelAndWritesNothing) {
  const std::string output = at("tree.glb");
  // Splitting faces in four at each level makes about 4^4 = 256 times the cage's faces at level 4,
  // far more than the default's 16.
  testing::CommandProcess command(GC_COMMAND_PATH,
                                  {"grow", GC_SOURCE_DIR "/samples/round.obj", "--set", "renderType=SubD",
                                   "--subdivide", "4", "--max-memory", "160M", "-o", output});
  ASSERT_TRUE(command.started());
  const int status = command.wait();
  // WEXITSTATUS means something only after a normal exit; a process killed by a signal stops the
  // test here with its error text.
  ASSERT_TRUE(WIFEXITED(status)) << command.error();
  EXPECT_EQ(WEXITSTATUS(status), kExitBuildFailed);
  // The whole error output is compared, so an extra line beside this message fails too.
  EXPECT_EQ(command.error(),
            "grovecraft: " + output + ": out of memory subdividing 4 times (see --subdivide and --max-memory)\n");
  EXPECT_TRUE(files().empty());
}

#endif

}  // namespace
}  // namespace gc::cli
