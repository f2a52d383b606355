// The everyday options of `grovecraft grow`: the tree's format from its
// extension or --format, unknown formats, --quiet and --verbose, output
// folders, replaced files, help and exit statuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_run.h"
#include "cli/grow_command.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::readFile;
using testing::runCommand;

using GrowOptionsTest = testing::CommandTest;

// The help's wording is held to the letter, line breaks and indents included, because the expected
// parts span the heading and its first example.
TEST_F(GrowOptionsTest, HelpShowsExamplesAndExitStatuses) {
  const testing::CommandRun help = runCommand({"grow", "--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_THAT(help.out, HasSubstr("Examples:\n  grovecraft grow samples/round.obj -o tree.glb\n"));
  EXPECT_THAT(help.out, HasSubstr("--seeds 1-50 --jobs 4 -o 'forest/tree-{seed}.glb'"));
  EXPECT_THAT(help.out, HasSubstr("Exit status: 0 done; 1 a build, or writing its result, failed; 2 bad usage"));
  EXPECT_THAT(runCommand({"--help"}).out, HasSubstr("Exit status: 0 done"));
  // The examples of a subcommand must open with a call of that same subcommand: for panel the text
  // looked for is "Examples:" and then "grovecraft panel" on the next line, so examples carried
  // over from another one fail.
  for (const char* subcommand : {"panel", "preset", "studio"}) {
    SCOPED_TRACE(subcommand);
    const testing::CommandRun other = runCommand({subcommand, "--help"});
    EXPECT_EQ(other.status, kExitOk);
    EXPECT_THAT(other.out, HasSubstr(std::string("Examples:\n  grovecraft ") + subcommand));
    EXPECT_THAT(other.out, HasSubstr("Exit status: 0 done"));
  }
}

// The rows go beyond formats: -q together with -v, a crown over the size limit and a limit that is
// not a size must end the same way, with kExitBadInput and nothing written.
TEST_F(GrowOptionsTest, UnknownFormatsAreRefusedBeforeAnyBuild) {
  // Four lines of 8 bytes make 32, twice the 16 bytes that the size row allows. The triangle is a
  // usable crown otherwise, so in the other rows only the options can be refused.
  const fs::path crown = write("crown.obj", "v 0 3 0\nv 1 3 0\nv 0 4 1\nf 1 2 3\n");
  const struct {
    std::vector<std::string> arguments;
    // A string of its own, not a pointer to a literal, since some rows build the path of the
    // test's folder into it with at().
    std::string message;
  } cases[] = {
      {{"-o", at("tree.xyz")},
       "grovecraft: " + at("tree.xyz") + ": unsupported output format '.xyz' (use .glb, .obj, .lwo or .json, or --format)\n"},
      {{"-o", at("tree")},
       "grovecraft: " + at("tree") + ": no extension to tell the output format (use .glb, .obj, .lwo or .json, or --format)\n"},
      {{"-o", at("tree.glb"), "--format", "fbx"}, "--format: fbx not in {glb,obj,lwo,json}"},
      {{"-o", at("tree.glb"), "-q", "-v"}, "--quiet excludes --verbose"},
      {{"-o", at("tree.glb"), "--max-crown-size", "16"},
       "crown.obj: larger than the crown size limit of 16 bytes (give --max-crown-size)\n"},
      {{"-o", at("tree.glb"), "--max-crown-size", "lots"}, "grovecraft: --max-crown-size 'lots' is not a size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The crown is the same for all rows, so a row holds only the options that follow it.
    std::vector<std::string> arguments = {"grow", crown.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // No module at all: the format is refused before one is needed.
    const testing::CommandRun r = runCommand(arguments);
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // The crown alone in the folder means that neither a tree nor a temporary was begun.
    EXPECT_EQ(files(), std::vector<std::string>{"crown.obj"});
  }
}

// The rows cover swapped letters ("gorw"), wrong case ("Panel"), nested commands, and words with
// no near neighbour ("plant", "--colour"), which must get no suggestion. No crown.obj is written
// here, so a mistyped option has to be reported ahead of the absent file.
TEST_F(GrowOptionsTest, MistypedSubcommandsAndOptionsGetTheNearestOne) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"gorw", "crown.obj"}, "grovecraft: no command \"gorw\" (did you mean grow?); see grovecraft --help\n"},
      {{"Panel"}, "grovecraft: no command \"Panel\" (did you mean panel?); see grovecraft --help\n"},
      {{"preset", "lsit"},
       "grovecraft preset: no command \"lsit\" (did you mean list?); see grovecraft preset --help\n"},
      {{"plant"}, "grovecraft: no command \"plant\"; see grovecraft --help\n"},
      {{"grow", "crown.obj", "--seed", "5"},
       "grovecraft grow: no option --seed (did you mean --seeds?); see grovecraft grow --help\n"},
      {{"grow", "crown.obj", "--outptu=tree.glb"},
       "grovecraft grow: no option --outptu (did you mean --output?); see grovecraft grow --help\n"},
      {{"preset", "add", "oak", "crown.obj", "--replce"},
       "grovecraft preset add: no option --replce (did you mean --replace?); see grovecraft preset add --help\n"},
      {{"grow", "crown.obj", "--colour"}, "grovecraft grow: no option --colour; see grovecraft grow --help\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const testing::CommandRun r = runCommand(c.arguments);
    EXPECT_EQ(r.status, kExitBadInput);
    // Compared whole, so nothing may be printed besides the one line. For "--outptu=tree.glb" that
    // line names the option without its value.
    EXPECT_EQ(r.err, c.message);
  }
}

#ifdef GC_PLUGIN_PATH

// Runs real builds with the module at GC_PLUGIN_PATH, so these tests exist only where that macro
// is defined.
class GrowWithPlugInTest : public testing::CommandTest {
 protected:
  // An empty crown stands for the round sample. The test's own arguments go last, after the module
  // and a setting of 20 branches that keeps the tree small.
  testing::CommandRun grow(std::vector<std::string> arguments, const std::string& crown = "") const {
    std::vector<std::string> all = {"grow", crown.empty() ? std::string(GC_SOURCE_DIR) + "/samples/round.obj" : crown,
                                    "--set", "branches=20", "--module", GC_PLUGIN_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runCommand(all);
  }
};

// Each row starts and ends with an empty folder: what it writes is removed again, and the count at
// the end shows whatever the row did not expect.
TEST_F(GrowWithPlugInTest, TheFormatFollowsTheExtensionUnlessForced) {
  const struct {
    std::vector<std::string> arguments;
    const char* name;
    // The bytes the file must begin with: "glTF" is the magic of binary glTF, "FORM" opens an IFF
    // file such as LWO, and the others are text.
    const char* start;
    const char* materials;  // the material library written beside it, if any
  } cases[] = {
      {{}, "tree.glb", "glTF", nullptr},
      {{}, "TREE.GLB", "glTF", nullptr},
      {{}, "tree.obj", "# Grovecraft", "tree.mtl"},
      {{}, "tree.lwo", "FORM", nullptr},
      {{}, "tree.json", "{\"points\"", nullptr},
      {{"--format", "glb"}, "tree.json", "glTF", nullptr},
      {{"--format", "OBJ"}, "tree.bin", "# Grovecraft", "tree.mtl"},
      {{"--format", "obj"}, "tree.mtl", "# Grovecraft", "tree.mtl.mtl"},
  };
  for (const auto& c : cases) {
    // In a forced row arguments[1] is the word after --format. Rows without arguments must not
    // reach that index, hence the test for empty.
    SCOPED_TRACE(std::string(c.name) + (c.arguments.empty() ? "" : " " + c.arguments[1]));
    write(c.name, "an older tree");  // replaced whole
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", at(c.name)});
    const testing::CommandRun r = grow(arguments);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // rfind from position 0 can match only at the very start, so 0 means that the file begins with
    // c.start.
    EXPECT_EQ(readFile(at(c.name)).rfind(c.start, 0), 0u);
    fs::remove(at(c.name));
    // The library takes the tree's name with .mtl for its extension: tree.bin gives tree.mtl. A
    // tree itself named tree.mtl gets tree.mtl.mtl, or the library would overwrite it.
    if (c.materials) {
      EXPECT_THAT(readFile(at(c.materials)), HasSubstr("\nnewmtl "));
      fs::remove(at(c.materials));
    }
    EXPECT_EQ(files().size(), 0u);  // no temporary left beside it
  }
}

TEST_F(GrowWithPlugInTest, OutputFoldersAreMadeAndAFileInTheWayFailsTheWrite) {
  // None of a, a/b and c exists yet, so folders have to be made for --paths as well as for -o.
  ASSERT_EQ(grow({"-o", at("a/b/tree.glb"), "--paths", at("c/paths.json")}).status, kExitOk);
  EXPECT_EQ(files(), (std::vector<std::string>{"a/b/tree.glb", "c/paths.json"}));

  write("d", "a file, not a folder");
  const testing::CommandRun r = grow({"-o", at("d/tree.glb")});
  // The help counts a failed writing of the result with failed builds, so this is not
  // kExitBadInput although the path is at fault.
  EXPECT_EQ(r.status, kExitBuildFailed);
  EXPECT_THAT(r.err, HasSubstr("grovecraft: " + at("d/tree.glb") + ": its folder cannot be made"));
  EXPECT_FALSE(fs::exists(at("d/tree.glb")));
}

// Without -o (or any other file named) the tree is written beside the user
// under the crown's name, and said so; an existing file of that name is
// never replaced unasked.
TEST_F(GrowWithPlugInTest, WithoutOutputTheTreeTakesTheCrownsNameHere) {
  // The current folder belongs to the whole process, so it is put back before the first check, and
  // the checks go by folder_ instead of relative names.
  const fs::path was = fs::current_path();
  fs::current_path(folder_);
  const testing::CommandRun first = grow({});
  // The same call again now finds round.glb in the way and must be refused.
  const testing::CommandRun again = grow({});
  // Another format means another name: round.obj is still free, and its material library comes
  // with it.
  const testing::CommandRun forced = grow({"--format", "obj"});
  // Naming a file with --paths is enough to leave out the default tree, so round.glb being there
  // does not matter.
  const testing::CommandRun pathsOnly = grow({"--paths", "paths.json"});
  fs::current_path(was);

  EXPECT_EQ(first.status, kExitOk) << first.err;
  EXPECT_EQ(first.err, "grovecraft: wrote round.glb (no -o given)\n");
  EXPECT_EQ(readFile(folder_ / "round.glb").substr(0, 4), "glTF");
  EXPECT_EQ(again.status, kExitBadInput);
  EXPECT_EQ(again.err, "grovecraft: no -o given, and round.glb is there already: give -o round.glb to replace it, "
                       "or -o with another name\n");
  EXPECT_EQ(forced.status, kExitOk) << forced.err;
  EXPECT_EQ(pathsOnly.status, kExitOk) << pathsOnly.err;
  EXPECT_EQ(files(), (std::vector<std::string>{"paths.json", "round.glb", "round.mtl", "round.obj"}));
}

TEST_F(GrowWithPlugInTest, QuietTellsNothingButErrorsAndVerboseTellsTheTree) {
  EXPECT_EQ(grow({"-q", "-o", at("tree.glb")}).err, "");

  const testing::CommandRun verbose = grow({"--verbose", "-o", at("tree.glb")});
  EXPECT_EQ(verbose.status, kExitOk);
  // MatchesRegex has to match the whole text, so this is the only line told. The counts cannot be
  // zero, as they begin with 1 to 9.
  EXPECT_THAT(verbose.err, ::testing::MatchesRegex("grovecraft: .*tree\\.glb: [1-9][0-9]* points, [1-9][0-9]* "
                                                   "polygons, built in [0-9]+\\.[0-9]{3} s\n"));

  // A failed build still tells the module's boxes and the error.
  const fs::path empty = write("empty.obj", "# nothing\n");
  const testing::CommandRun failed = grow({"-q", "-o", at("t.glb")}, empty.string());
  EXPECT_EQ(failed.status, kExitBuildFailed);
  // Compared whole, which holds the order too: the build error comes before the line that names
  // the crown and counts what is in it.
  EXPECT_EQ(failed.err,
            "Need some polygons in the background layer.\n"
            "SubD needs to be converted to polygons.\n"
            "grovecraft: build failed: Need something in BG Layer\n"
            "grovecraft: " + empty.string() + ": no faces of three or more points (nothing: no points, no polygons)\n");
}

#endif

}  // namespace
}  // namespace gc::cli
