/*
 * Drives the grow command in-process through runCommandLine and judges a run by its exit status,
 * its captured text and the files it leaves. The fixture gives a test a folder of its own, where
 * crowns, parameter files and results go. Tests ahead of the GC_PLUGIN_PATH guard run with no
 * module or with the fake tool's descriptor, whose state they set or read back. Those inside the
 * guard name a module with --module and are compiled just when that macro is defined.
 */
#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/grow_command.h"
#include "modeler/fake_tool_module.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The status is what runCommandLine returned, to be compared with the kExit constants; it is not a
// wait status, as no process is started.
struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

class GrowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder.
    folder_ = fs::temp_directory_path() /
              ("gc-grow-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run never reaches TearDown, and its process id can come round again; leftovers
    // would upset entries() and the checks that no tree exists.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The unnamed stream is destroyed at the end of its statement, so the text is flushed and closed
  // before a command can read the file. A folder within the name must exist already.
  fs::path write(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    std::ofstream(path) << text;
    return path;
  }

  // A file that cannot be opened reads as an empty string, so callers check the exit status before
  // they trust the text.
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Counts the direct children; a subfolder counts as one, whatever it holds.
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }

  static CommandRun run(std::vector<std::string> arguments, const GCModuleDescriptor* builtIn = nullptr) {
    // The program's name takes the place of argv[0]. It must go in before the pointers are taken,
    // since an insertion moves the strings.
    arguments.insert(arguments.begin(), "grovecraft");
    // These pointers borrow from the strings in arguments, which must stay unchanged until the
    // command returns. No null pointer ends the array, so argc alone bounds it.
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        runCommandLine(static_cast<int>(argv.size()), argv.data(), builtIn, out, err, false);
    return {status, out.str(), err.str()};
  }

  fs::path folder_;
};

TEST_F(GrowCommandTest, HelpAndVersion) {
  const CommandRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "grovecraft 1.5\n");
  const CommandRun help = run({"grow", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--params"));
  EXPECT_THAT(help.out, HasSubstr("trunkCrookedness"));
  EXPECT_EQ(run({"grow"}).status, kExitBadInput);  // no crown
  // A file name after an unknown subcommand does not make it a grow.
  EXPECT_EQ(run({"plant", "x.obj"}).status, kExitBadInput);
}

TEST_F(GrowCommandTest, WithoutAPanelTheCommandCannotSetParameters) {
  // The fake tool's state is shared between tests, so it is reset first and then changed; the
  // other order could lose the change.
  gc::testing::fakeTool().reset();
  gc::testing::fakeTool().offerPanel = false;
  const fs::path crown = write("crown.obj", "v 0 1 0\nv 1 1 0\nv 0 1 1\nf 1 2 3\n");
  const fs::path out = folder_ / "tree.json";
  const CommandRun r = run({"grow", crown.string(), "-o", out.string()}, gc::testing::fakeToolDescriptor());
  // The arguments and the crown are in order here, so a tool without a panel counts as a failed
  // build and not as bad input.
  EXPECT_EQ(r.status, kExitBuildFailed);
  EXPECT_EQ(r.err, "grovecraft: the tool has no panel\n");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(GrowCommandTest, TheGrownPathsReportIsOfferedOnlyWhenAskedFor) {
  const fs::path crown = write("crown.obj", "v 0 1 0\nv 1 1 0\nv 0 1 1\nf 1 2 3\n");
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "--paths" : "no --paths");
    // Reset in each pass, so that what one run recorded cannot answer for the next.
    gc::testing::fakeTool().reset();
    std::vector<std::string> arguments = {"grow", crown.string(), "-o", (folder_ / "tree.json").string()};
    if (asked) arguments.insert(arguments.end(), {"--paths", (folder_ / "paths.json").string()});
    // The result is dropped on purpose: the check is about what the tool was offered, not about
    // how the build ended.
    run(arguments, gc::testing::fakeToolDescriptor());
    EXPECT_EQ(gc::testing::fakeTool().offeredGrowthReport, asked);
  }
}

#ifdef GC_PLUGIN_PATH

const char* const kTriangle = "v 0 3 0\nv 1 3 0\nv 0 4 1\nf 1 2 3\n";

TEST_F(GrowCommandTest, GrowsATreeFromOneTriangleThroughThePlugIn) {
  const fs::path crown = write("crown.obj", kTriangle);
  const fs::path tree = folder_ / "tree.json";
  const fs::path paths = folder_ / "paths.json";
  const CommandRun r = run({"grow", crown.string(), "--set", "branches=12", "-o", tree.string(), "--paths", paths.string(),
                     "--module", GC_PLUGIN_PATH});
  // Stops the test here on failure, because a missing tree would read as empty text and make the
  // JSON parser throw.
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dump = nlohmann::json::parse(read(tree));
  EXPECT_TRUE(dump.contains("points") && dump.contains("polygons") && dump.contains("vmaps"));
  const auto report = nlohmann::json::parse(read(paths));
  ASSERT_TRUE(report.contains("records"));
  // One record for each branch: branches=12 must give 12.
  EXPECT_EQ(report["records"].size(), 12u);
  EXPECT_EQ(entries(), 3u);  // crown, tree, paths: no temporaries left
}

TEST_F(GrowCommandTest, LaterEditsWinAndGiveTheSameTreeAsOneEdit) {
  const fs::path crown = write("crown.obj", kTriangle);
  const fs::path params = write("params.json", R"({"branches": 40, "randomSeed": 5, "renderType": "Skeleton"})");
  // One name in two folders: an .obj names its material library.
  fs::create_directories(folder_ / "a");
  fs::create_directories(folder_ / "b");
  const fs::path a = folder_ / "a" / "tree.obj";
  const fs::path b = folder_ / "b" / "tree.obj";
  // The file's 40 branches and seed 5 are overridden by --set to 9 and 3. The second run sets the
  // same two values in the other order and without a file, so neither the source nor the order of
  // different fields may show in the tree.
  ASSERT_EQ(run({"grow", crown.string(), "--params", params.string(), "--set", "branches=9", "--set", "randomSeed=3",
                 "-o", a.string(), "--module", GC_PLUGIN_PATH})
                .status,
            0);
  ASSERT_EQ(run({"grow", crown.string(), "--set", "randomSeed=3", "--set", "branches=9", "-o", b.string(), "--module",
                 GC_PLUGIN_PATH})
                .status,
            0);
  EXPECT_EQ(read(a), read(b));
  // Two unreadable files would compare equal as empty strings; a line record proves that there is
  // a tree to compare.
  EXPECT_THAT(read(a), HasSubstr("\nl "));
}

// Crowns the tool cannot grow over: the module's own texts stay, and the
// last line names the file and what it held instead; a crown that is no file
// is bad input. Nothing is written either way.
TEST_F(GrowCommandTest, BadCrownsAreNamedWithWhatTheyHeld) {
  constexpr const char* kRefused =
      "Need some polygons in the background layer.\n"
      "SubD needs to be converted to polygons.\n"
      "grovecraft: build failed: Need something in BG Layer\n";
  fs::create_directories(folder_ / "folder.obj");
  // The @ stands for the crown's path, known only at run time. The counts follow the geometry: "l
  // 1 2 3" is one record but two segments, 1-2 and 2-3, hence 2 lines, while "p 1 2" gives 2
  // single points.
  const struct {
    const char* name;
    const char* text;  // null: no file of that name is written
    int status;
    std::string message;
  } crowns[] = {
      {"empty.obj", "# nothing\n", kExitBuildFailed,
       std::string(kRefused) + "grovecraft: @: no faces of three or more points (nothing: no points, no polygons)\n"},
      {"lines.obj", "v 0 1 0\nv 1 1 0\nv 0 2 0\nl 1 2 3\n", kExitBuildFailed,
       std::string(kRefused) + "grovecraft: @: no faces of three or more points (2 lines)\n"},
      {"points.obj", "v 0 1 0\nv 1 1 0\np 1 2\n", kExitBuildFailed,
       std::string(kRefused) + "grovecraft: @: no faces of three or more points (2 single points)\n"},
      {"vertices.obj", "v 0 1 0\nv 1 1 0\nv 0 2 0\n", kExitBuildFailed,
       std::string(kRefused) + "grovecraft: @: no faces of three or more points (3 points and no polygons)\n"},
      {"folder.obj", nullptr, kExitBadInput, "grovecraft: @: is a folder, not a crown file\n"},
      {"missing.obj", nullptr, kExitBadInput, "grovecraft: @: no such file\n"},
  };
  for (const auto& c : crowns) {
    SCOPED_TRACE(c.name);
    // With null text just the path is formed: folder.obj was made above as a folder, and
    // missing.obj does not exist.
    const fs::path crown = c.text ? write(c.name, c.text) : folder_ / c.name;
    const fs::path tree = folder_ / "tree.json";
    const CommandRun r = run({"grow", crown.string(), "-o", tree.string(), "--module", GC_PLUGIN_PATH});
    EXPECT_EQ(r.status, c.status);
    std::string message = c.message;
    // Each message needs an @: without one, find gives npos and replace throws.
    message.replace(message.find('@'), 1, crown.string());
    EXPECT_EQ(r.err, message);
    EXPECT_FALSE(fs::exists(tree));
  }
}

TEST_F(GrowCommandTest, BadInputExitsWithStatusTwoAndNoFile) {
  const fs::path crown = write("crown.obj", kTriangle);
  const fs::path broken = write("broken.obj", "v 0 0 0\nf 1 2 3\n");
  const fs::path params = write("params.json", R"({"branches": 20, "twigType": "sideways"})");
  const fs::path notJson = write("bad.json", "{branches: 20");
  const fs::path tree = folder_ / "tree.json";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--set", "leafColour=green"}, "grovecraft: leafColour: unknown field\n"},
      {{"--set", "minAngle=5cm"}, "grovecraft: minAngle: bad unit 'cm' in '5cm'"},
      {{"--params", params.string()}, "grovecraft: " + params.string() + ": twigType: no choice 'sideways'"},
      {{"--params", notJson.string()}, "grovecraft: " + notJson.string() + ": not valid JSON"},
      {{"--params", (folder_ / "none.json").string()}, "none.json: cannot be opened"},
      {{broken.string()}, "grovecraft: " + broken.string() + ":2: vertex index 2 is outside the 1 vertices so far\n"},
      {{(folder_ / "missing.obj").string()}, "missing.obj: no such file\n"},
      {{"-o", (folder_ / "tree.xyz").string(), "--module", GC_PLUGIN_PATH}, "tree.xyz: unsupported output format '.xyz'"},
      {{"-o", tree.string(), "--module", crown.string()}, "crown.obj: cannot be loaded as a module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The good crown comes first, so the cases with broken.obj or missing.obj name a second crown,
    // and its error must still stop the run.
    std::vector<std::string> arguments = {"grow", crown.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // A case with its own -o also brings its own --module; the others get both here, so that
    // nothing but the case's own argument is wrong.
    if (std::find(c.arguments.begin(), c.arguments.end(), "-o") == c.arguments.end()) {
      for (std::string a : {"-o", tree.c_str(), "--module", GC_PLUGIN_PATH}) arguments.push_back(a);
    }
    const CommandRun r = run(arguments);
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // Exactly one line: the module's own messages, as printed for a refused crown, must not
    // appear.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(tree));
  }
}

#endif

}  // namespace
}  // namespace gc::cli
