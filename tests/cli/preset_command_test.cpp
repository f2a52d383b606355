/*
 * Exercises presets and thumbnails from end to end: storing a build's values, growing from them
 * again, refusing damaged records and surviving odd values. Tests work on two levels: run() gives
 * a command's status and output, while Use holds a host, a module and a session so that panel
 * values and build counts can be read directly. Damaged records come from splitting a good preset
 * into lines, changing a line by its position and writing it back. Fixtures build on each other,
 * from an empty scratch folder to one with a good preset. Tests that need the real plug-in are
 * compiled only where its path is defined.
 */
#include "cli/preset_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/grow_command.h"
#include "command_run.h"
#include "modeler/crown_reader.h"
#include "modeler/fake_tool_module.h"
#include "modeler/layer_dump.h"
#include "modeler/modeler_error.h"
#include "modeler/module_loader.h"
#include "modeler/panel_service.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using testing::CommandRun;

// Tests of the hand-made tool pass its descriptor as builtIn; the others leave it null, and those
// that build name the plug-in with --module.
CommandRun run(std::vector<std::string> arguments, const GCModuleDescriptor* builtIn = nullptr) {
  return testing::runCommand(std::move(arguments), builtIn);
}

std::string read(const fs::path& path) { return testing::readFile(path); }

class PresetCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process id can be reused, so a folder left by an interrupted run is cleared first; a
    // missing folder is no error.
    fs::remove_all(folder_);
    // The name of a parameterized test contains a slash, which makes this a nested path, so the
    // parent has to be created as well.
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the text unchanged, replacing any file of that name, and returns its path for use as an
  // argument. The stream is closed before the return, so a command finds the complete file.
  fs::path write(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Process id and test name together keep parallel test processes, and the tests within one, out
  // of each other's files.
  const fs::path folder_ = fs::temp_directory_path() /
                           ("gc-preset-" + std::to_string(::getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Declared after folder_, which it is initialized from. SetUp does not create it, so its
  // existence later proves that something tried to store a preset.
  const fs::path presets_ = folder_ / "presets";
};

TEST_F(PresetCommandTest, WithoutAnAddPresetButtonThereIsNoThumbnail) {
  ::gc::testing::fakeTool().reset();
  const fs::path crown = write("crown.obj", "v 0 1 0\nv 1 1 0\nv 0 1 1\nf 1 2 3\n");
  const fs::path picture = folder_ / "thumb.png";
  const fs::path tree = folder_ / "tree.json";
  // The hand-made tool asks for a build on every edit.
  const CommandRun r = run({"grow", crown.string(), "--set", "branches=3", "-o", tree.string(), "--thumbnail",
                            picture.string()},
                           ::gc::testing::fakeToolDescriptor());
  // The tree itself could be built, but the thumbnail can't be made without the button, and that
  // fails the whole command.
  EXPECT_EQ(r.status, kExitBuildFailed);
  EXPECT_THAT(r.err, HasSubstr("no button \"Add Preset\""));
  EXPECT_FALSE(fs::exists(picture));
  EXPECT_FALSE(fs::exists(tree));  // all the outputs or none

  // This tool has no "Add Preset" button either, yet the complaint is about the format and the
  // status is bad input, so the extension is checked before the button is looked for.
  const CommandRun bad = run({"grow", crown.string(), "--thumbnail", (folder_ / "thumb.bmp").string()},
                             ::gc::testing::fakeToolDescriptor());
  EXPECT_EQ(bad.status, kExitBadInput);
  EXPECT_THAT(bad.err, HasSubstr("unsupported thumbnail format '.bmp'"));
}

#ifdef GC_PLUGIN_PATH

const char* const kTriangle = "v 0 3 0\nv 1 3 0\nv 0 4 1\nf 1 2 3\n";

fs::path vectors() { return fs::path(GC_SOURCE_DIR) / "tests" / "data" / "vectors"; }

// Width and height from a PNG's header chunk.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
  // Reads four bytes, highest first. A PNG has 8 signature bytes, then the header chunk's 4-byte
  // length and 4-byte type, so the width starts at 16 and the height at 20.
  const auto word = [&](std::size_t at) {
    unsigned v = 0;
    // The cast to unsigned char matters: 128 is stored as 00 00 00 80, and where char is signed
    // the last byte would otherwise extend to ffffff80 and spoil the result. at() throws if the
    // file is too short.
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + k));
    return v;
  };
  return {word(16), word(20)};
}

TEST_F(PresetCommandTest, AddListShowAndRemove) {
  const fs::path crown = write("crown.obj", kTriangle);
  // Takes the arguments by value so that it can extend them. Adding is the one action here that
  // builds, so it alone gets the module; the subcommand is read from index 1, so at least two
  // arguments are required.
  const auto command = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--presets", presets_.string()});
    if (arguments[1] == "add") arguments.insert(arguments.end(), {"--module", GC_PLUGIN_PATH});
    return run(arguments);
  };
  CommandRun r = command({"preset", "add", "oak", crown.string(), "--set", "branches=12", "--set",
                          "twigType=random", "--set", "branchCrookedness=30deg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pngSize(read(modeler::PresetStore(presets_).picturePath("oak"))), std::make_pair(128u, 128u));
  // After the four header lines comes one value a line: the first is branches, set to 12 above,
  // and the second is segments, left at its default of 8.
  EXPECT_THAT(read(presets_ / "oak.preset"), StartsWith("grovecraft-preset 1\ntitle MasterHandler\n"
                                                        "subtitle Grovecraft 1.5\nvalues 50\nI4 12\nI4 8\n"));

  ASSERT_EQ(command({"preset", "add", "birch", crown.string()}).status, 0);
  // birch was added last but is listed first, so the list follows the names and not the order of
  // adding.
  EXPECT_EQ(command({"preset", "list"}).out, "birch\noak\n");

  // Values are shown in the panel's units and choices by name, not as stored: 0.4 appears as 40 %
  // and twigType as random. reserved1 has no panel control, yet it is part of the record and is
  // listed as a bare number.
  r = command({"preset", "show", "oak"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("  branches                12\n"));
  EXPECT_THAT(r.out, HasSubstr("  branchCrookedness       30°\n"));
  EXPECT_THAT(r.out, HasSubstr("  treeCenter              40 %\n"));
  EXPECT_THAT(r.out, HasSubstr("  branchThickness         0.03 m\n"));
  EXPECT_THAT(r.out, HasSubstr("  twigType                random\n"));
  EXPECT_THAT(r.out, HasSubstr("  assignRangeWeightMap    [x]\n"));
  EXPECT_THAT(r.out, HasSubstr("  reserved1               0.6\n"));

  r = command({"preset", "add", "oak", crown.string()});
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_THAT(r.err, HasSubstr("a preset named \"oak\" already exists"));
  // The new preset is added without --set, so branches returns to its default of 150: replacing
  // stores a complete new record and keeps nothing of the old one.
  ASSERT_EQ(command({"preset", "add", "oak", crown.string(), "--replace"}).status, 0);
  EXPECT_THAT(command({"preset", "show", "oak"}).out, HasSubstr("  branches                150\n"));

  EXPECT_EQ(command({"preset", "remove", "oak"}).status, 0);
  EXPECT_EQ(command({"preset", "list"}).out, "birch\n");
  r = command({"preset", "show", "oak"});
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_THAT(r.err, HasSubstr("no preset named \"oak\""));
  // Removing a name that is already gone is an error, not a silent success.
  EXPECT_EQ(command({"preset", "remove", "oak"}).status, kExitBadInput);
}

TEST_F(PresetCommandTest, ABadNameIsRefusedBeforeAnyBuildAndNothingIsWritten) {
  const fs::path crown = write("crown.obj", kTriangle);
  // The names cover leaving the folder, hidden files, subfolders, control characters and the empty
  // name.
  for (const char* name : {"../escaped", ".hidden", "a/b", "..", "tab\tname", ""}) {
    SCOPED_TRACE(name);
    const CommandRun r =
        run({"preset", "add", name, crown.string(), "--presets", presets_.string(), "--module", GC_PLUGIN_PATH});
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_THAT(r.err, StartsWith("grovecraft: bad preset name"));
  }
  // Even the presets folder is missing, so the name was refused before any storage was prepared.
  EXPECT_FALSE(fs::exists(presets_));
  // This is where "../escaped" would have landed, one level above the presets folder.
  EXPECT_FALSE(fs::exists(folder_ / "escaped.preset"));
}

// The values of every control with a value, through the panel.
std::vector<std::optional<modeler::PanelNumber>> panelValues(const modeler::ToolSession& session) {
  // A control may report no value; keeping the optional lets two snapshots differ in that respect
  // too.
  std::vector<std::optional<modeler::PanelNumber>> values;
  for (const modeler::PanelValue& value : session.panel().values) values.push_back(session.value(value.id));
  return values;
}

// One use of the tool over the triangle, as a host would run it.
struct Use {
  // The order of the members matters: the host keeps a pointer to this stream and the session is
  // created over host and module, so destruction in reverse order ends the session first and the
  // stream last.
  std::ostringstream messages;
  modeler::Host host{{&messages, &messages, false}};
  modeler::LoadedModule module = modeler::LoadedModule::open(GC_PLUGIN_PATH);
  // Starts empty because the session may begin only once the crown is in the host's background,
  // which the constructor body arranges.
  std::optional<modeler::ToolSession> session;

  explicit Use(const fs::path& crown) {
    host.background() = {modeler::readCrown(crown)};
    session.emplace(host, module);
    session->event(GC_EVENT_RESET);  // whatever an earlier use left in the record
  }
  // Asks for a build as a user in Manual mode does.
  void build() {
    session->set(32800, std::int32_t{0});
    session->poll();
  }
};

// The refresh mode's control: 0 is Manual, 1 is real time.
constexpr unsigned long kRefresh = 32800;

TEST_F(PresetCommandTest, APresetAddedFromABuildGrowsTheSameTreeInAFreshUse) {
  const fs::path crown = write("crown.obj", kTriangle);
  const modeler::PresetStore store(presets_);
  // Declared outside the block so that it outlives the first use, which must have ended before the
  // fresh one begins.
  std::string first;
  {
    Use use(crown);
    // The record keeps reals as single precision: start from values it holds exactly.
    for (const modeler::PanelValue& value : use.session->panel().values) {
      // Integer controls are skipped: the record holds them whole, and std::get<double> would
      // throw on them.
      if (modeler::valueKind(value.dataType) != modeler::ValueKind::kReal) continue;
      const double v = std::get<double>(*use.session->value(value.id));
      // Going through float and back drops the digits the record would lose: 0.4 becomes about
      // 0.400000006. Without this the first tree could be grown from slightly different numbers
      // than the second, and the dumps might differ.
      use.session->set(value.id, static_cast<double>(static_cast<float>(v)));
    }
    use.session->set(32770, std::int32_t{30});   // Branches
    use.session->set(32786, std::int32_t{5});    // Random seed
    use.session->set(32792, std::int32_t{1});    // Render Type: Polygonal
    use.session->set(32823, std::int32_t{5});    // twig Type: random
    use.build();
    // Stops here if the build was refused; otherwise two empty layers could match and the test
    // would prove nothing.
    ASSERT_TRUE(use.session->lastBuild() && use.session->lastBuild()->accepted);
    first = modeler::layerDumpText(use.host.foreground());
    addPresetOfBuild(use.host, *use.session, store, "same", false);
  }
  // Its constructor resets the parameters, so the four changed settings can reach this use only
  // through the preset.
  Use fresh(crown);
  applyStoredPreset(fresh.host, store, "same");
  fresh.build();
  ASSERT_TRUE(fresh.session->lastBuild() && fresh.session->lastBuild()->accepted);
  EXPECT_EQ(modeler::layerDumpText(fresh.host.foreground()), first);
}

TEST_F(PresetCommandTest, ARealTimePresetRebuildsAtOnceAManualOneOnlyRefreshes) {
  const fs::path crown = write("crown.obj", kTriangle);
  const modeler::PresetStore store(presets_);
  for (const std::int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const std::string name = "mode-" + std::to_string(mode);
    {
      Use use(crown);
      // "Add Preset" stores nothing until there has been a build, so one is made first.
      use.build();
      // Set after the build, which itself puts the mode to 0, so that the stored record holds the
      // mode under test.
      use.session->set(kRefresh, mode);
      addPresetOfBuild(use.host, *use.session, store, name, false);
    }
    Use use(crown);
    // Both counts are taken before the preset is applied, so what follows measures only its
    // effect.
    const int builds = use.session->buildCount();
    const int refreshes = use.session->panel().refreshCount;
    applyStoredPreset(use.host, store, name);
    use.session->poll();
    // In both modes the panel has to be redrawn with the preset's values; the modes differ only in
    // whether a build follows.
    EXPECT_GT(use.session->panel().refreshCount, refreshes);
    if (mode == 1) {
      // Exactly one build: applying many values at once must not start one for each value.
      EXPECT_EQ(use.session->buildCount(), builds + 1);
      EXPECT_FALSE(use.host.foreground().points().empty());
    } else {
      EXPECT_EQ(use.session->buildCount(), builds);
      EXPECT_TRUE(use.host.foreground().points().empty());
    }
  }
}

TEST_F(PresetCommandTest, AddPresetBeforeAnyBuildAddsNothing) {
  const fs::path crown = write("crown.obj", kTriangle);
  const modeler::PresetStore store(presets_);
  Use use(crown);
  EXPECT_THAT([&] { addPresetOfBuild(use.host, *use.session, store, "early", false); },
              ::testing::ThrowsMessage<modeler::ModelerError>(HasSubstr("\"Add Preset\" added nothing")));
  EXPECT_TRUE(store.names().empty());
  EXPECT_FALSE(fs::exists(presets_));
  // Has to end the test on null, because the next line dereferences the pointer.
  ASSERT_NE(use.host.shelf().newestClient(), nullptr);
  EXPECT_TRUE(use.host.shelf().newestClient()->open);  // the button still opens the shelf
}

// The lines of a stored preset, to damage.
std::vector<std::string> lines(const fs::path& file) {
  // getline drops the line ends, and joined() puts one back after each line, so a file that ends
  // in a newline survives the round trip unchanged.
  std::vector<std::string> out;
  std::istringstream in(read(file));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The index of value n (from 1) among a preset file's lines: four header lines come first.
constexpr std::size_t valueLine(int n) { return static_cast<std::size_t>(n) + 3; }

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class DamagedPresetTest : public PresetCommandTest {
 protected:
  void SetUp() override {
    // The base must go first, since it empties the folder that the crown and the preset are then
    // written to.
    PresetCommandTest::SetUp();
    crown_ = write("crown.obj", kTriangle);
    // A failure here is fatal, and the test body is then skipped instead of running on a missing
    // preset.
    ASSERT_EQ(run({"preset", "add", "good", crown_.string(), "--set", "branches=20", "--presets", presets_.string(),
                   "--module", GC_PLUGIN_PATH})
                  .status,
              0);
    good_ = lines(presets_ / "good.preset");
    // Four header lines and 50 values. valueLine(50) is therefore 53, the last valid index, and
    // the positions used below stay inside the vector.
    ASSERT_EQ(good_.size(), 54u);
  }
  // Stores text as the preset name.
  void store(const std::string& name, const std::string& text) const {
    // Writes past the store's own checks, which is what allows broken records. The presets folder
    // has to exist already; the add in SetUp creates it.
    std::ofstream(presets_ / (name + ".preset"), std::ios::binary) << text;
  }

  fs::path crown_;
  std::vector<std::string> good_;
};

TEST_F(DamagedPresetTest, ADamagedPresetChangesNothingAndNamesItsFile) {
  const std::string text = joined(good_);
  // Drops the last value and lowers the announced count to 49 to match, so the file is consistent
  // in itself and the fault appears only when the tool asks for a 50th value.
  std::vector<std::string> shortRecord(good_.begin(), good_.end() - 1);
  shortRecord[3] = "values 49";
  std::vector<std::string> nan = good_;
  // The record writes reals as the bits of a single-precision number; these bits are a NaN, so the
  // line is well formed and only its value is wrong.
  nan[valueLine(3)] = "FP 7fc00000";  // branchCrookedness
  std::vector<std::string> wrongKind = good_;
  wrongKind[valueLine(3)] = "I4 1";
  std::vector<std::string> otherVersion = good_;
  otherVersion[0] = "grovecraft-preset 2";
  const struct {
    const char* name;
    std::string text;
    const char* problem;
  } cases[] = {
      {"cut", text.substr(0, text.size() / 2), "the file is truncated"},
      {"empty", "", "the file is empty"},
      {"short", joined(shortRecord), "the tool read more values than the record's 49"},
      {"nan", joined(nan), "branchCrookedness) is not a finite number"},
      {"kind", joined(wrongKind), "the tool read value 3 as FP but the record holds I4 there"},
      {"version", joined(otherVersion), "version \"2\" is not supported"},
  };
  for (const auto& c : cases) store(c.name, c.text);

  // Through the command: status 2, the file and the problem named, no tree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path tree = folder_ / "tree.json";
    const CommandRun r = run({"grow", crown_.string(), "--preset", c.name, "--presets", presets_.string(), "-o",
                              tree.string(), "--module", GC_PLUGIN_PATH});
    EXPECT_EQ(r.status, kExitBadInput);
    // The file's path has to open the message, so that a user with many presets knows which one to
    // look at.
    EXPECT_THAT(r.err, HasSubstr("grovecraft: " + (presets_ / (std::string(c.name) + ".preset")).string() + ": "));
    EXPECT_THAT(r.err, HasSubstr(c.problem));
    EXPECT_FALSE(fs::exists(tree));
  }

  // In a use of the tool: every parameter stays as it was.
  Use use(crown_);
  // 33 differs from the default and from the 20 in the good preset, so a partly applied record
  // would be noticed.
  use.session->set(32770, std::int32_t{33});
  // Taken once before the loop: each case is compared with the same starting point, so a change
  // that an earlier failure let through also shows.
  const auto before = panelValues(*use.session);
  const modeler::PresetStore store(presets_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(applyStoredPreset(use.host, store, c.name), modeler::ModelerError);
    EXPECT_EQ(panelValues(*use.session), before);
  }
}

// A record field at its position, and values the panel would never store;
// the large ones stay small enough to build quickly over one triangle.
struct HostileField {
  const char* field;
  // Counted from 1, as valueLine() expects.
  int position;
  std::vector<std::int32_t> values;
};

constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();

// Choices are tested just outside their list: renderType offers 0 to 2, so -1 and 3 are the
// nearest values without a meaning. Counts get zero, negative and large values.
const HostileField kHostileFields[] = {
    {"branches", 1, {0, 1, -1, kLeast, 200}},
    {"segments", 2, {0, -1, kLeast, 40}},
    {"iterations", 11, {0, -1, kLeast, 500}},
    {"randomSeed", 13, {0, kLeast}},
    {"renderType", 22, {-1, 3, kLeast}},
    {"refreshMode", 23, {-1, 2, kLeast}},
    {"optimizationPasses", 25, {-1, kLeast, 1000}},
    {"assignRangeWeightMap", 26, {256, -1}},
    {"numberOfRoots", 29, {0, -1, kLeast, 400}},
    {"subSegments", 36, {0, -1, kLeast, 12}},
    {"trunks", 39, {0, -1, kLeast, 21, 1000}},
    {"twigSegments", 44, {-1, kLeast, 1000}},
    {"twigType", 45, {-1, 7, kLeast}},
    {"trunkThickType", 50, {-1, 2, kLeast}},
};

// One case a field, so that the fields' builds spread over test shards.
class HostilePresetTest : public DamagedPresetTest, public ::testing::WithParamInterface<HostileField> {};

TEST_P(HostilePresetTest, HostileValuesBuildOrFailWithAMessage) {
  const HostileField& c = GetParam();
  const fs::path tree = folder_ / "tree.json";
  for (const std::int32_t value : c.values) {
    for (const char* render : {"Skeleton", "SubD"}) {
      SCOPED_TRACE(std::string(c.field) + " " + std::to_string(value) + " " + render);
      std::vector<std::string> hostile = good_;
      // Twigs on ("random"), so that the twig fields are read.
      hostile[valueLine(45)] = "I4 5";
      // Must come after twigs are switched on: when the field under test is twigType itself,
      // position 45 in both assignments, its value then replaces the 5.
      hostile[valueLine(c.position)] = "I4 " + std::to_string(value);
      store("hostile", joined(hostile));
      // Clears the tree of the previous round, so that the checks below see only what this run
      // wrote.
      fs::remove(tree);
      std::vector<std::string> arguments = {"grow", crown_.string(), "--preset", "hostile", "--presets",
                                            presets_.string(), "-o", tree.string(), "--module", GC_PLUGIN_PATH};
      // An edit of renderType would overwrite the stored value when that is the field under test,
      // so position 22 goes without it and both rounds run the stored value.
      if (c.position != 22) arguments.insert(arguments.end(), {"--set", std::string("renderType=") + render});
      const CommandRun r = run(arguments);
      if (r.status == 0) {
        EXPECT_TRUE(nlohmann::json::parse(read(tree)).contains("points"));
      } else {
        // Each record is well formed, so bad input is not an acceptable outcome: the command
        // either grows a tree or reports a failed build.
        EXPECT_EQ(r.status, kExitBuildFailed);
        EXPECT_THAT(r.err, HasSubstr("grovecraft: "));
        EXPECT_FALSE(fs::exists(tree));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, HostilePresetTest, ::testing::ValuesIn(kHostileFields),
                         [](const ::testing::TestParamInfo<HostileField>& param) { return param.param.field; });

class ReferenceThumbnailTest : public ::testing::TestWithParam<const char*> {};

// The picture "Add Preset" makes of the build, through the command, against
// the reference: every green pixel in the same order with the same value.
TEST_P(ReferenceThumbnailTest, TheCommandWritesTheReferencePicture) {
  const std::string name = GetParam();
  const fs::path caseDir = vectors() / name;
  // The crown follows from the case's prefix: box-three-trunks uses the box and sphere-twigs the
  // sphere.
  const fs::path crown = vectors() / (name.starts_with("box-") ? "crown-box.obj" : "crown-sphere.obj");
  // This fixture has no scratch folder, so process id and case name keep the output unique. The
  // .json extension makes the command write the pixel values as JSON, which can be compared
  // exactly.
  const fs::path out =
      fs::temp_directory_path() / ("gc-thumb-" + std::to_string(::getpid()) + "-" + name + ".json");
  const CommandRun r = run({"grow", crown.string(), "--params", (caseDir / "params.json").string(), "--thumbnail",
                            out.string(), "--module", GC_PLUGIN_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json got = nlohmann::json::parse(read(out));
  const nlohmann::json want = nlohmann::json::parse(read(caseDir / "thumbnail.json"));
  fs::remove(out);
  EXPECT_EQ(got.at("width"), 128);
  EXPECT_EQ(got.at("height"), 128);
  // Comes before the full comparison, so a picture with the wrong number of pixels is reported as
  // two sizes.
  ASSERT_EQ(got.at("green").size(), want.at("green").size());
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Vectors, ReferenceThumbnailTest,
                         ::testing::Values("sphere-default", "sphere-crooked", "sphere-thin-off", "sphere-twigs-random",
                                           "box-three-trunks", "box-twigs-side"),
                         [](const auto& param) {
                           // Test names may hold only letters, digits and underscores, so
                           // box-three-trunks becomes box_three_trunks; GetParam() still returns
                           // the original name, which is also the folder's name.
                           std::string name = param.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

TEST_F(PresetCommandTest, AThumbnailIsWrittenAsPngBesideTheTree) {
  const fs::path crown = vectors() / "crown-sphere.obj";
  // The upper-case extension checks that the format is recognized whatever its letter case.
  const fs::path picture = folder_ / "thumb.PNG";
  const fs::path tree = folder_ / "tree.json";
  const CommandRun r =
      run({"grow", crown.string(), "--thumbnail", picture.string(), "-o", tree.string(), "--module", GC_PLUGIN_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pngSize(read(picture)), std::make_pair(128u, 128u));
  EXPECT_TRUE(fs::exists(tree));
  EXPECT_FALSE(fs::exists(presets_));  // a thumbnail is no preset
}

TEST_F(PresetCommandTest, AThumbnailInANewFolderGetsItsFolder) {
  // Neither "new" nor "deeper" exists, so the command has to create both. With no -o given, this
  // also shows that a thumbnail may be the only output.
  const fs::path picture = folder_ / "new" / "deeper" / "thumb.png";
  const CommandRun r = run({"grow", (vectors() / "crown-sphere.obj").string(), "--set", "branches=5", "--thumbnail",
                            picture.string(), "--module", GC_PLUGIN_PATH});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pngSize(read(picture)), std::make_pair(128u, 128u));
}

#endif

// Needs no module, because showing a preset works from the stored file alone; it therefore runs in
// builds without the plug-in too. The record announces a single value, so show also has to cope
// with fewer than the tool's 50.
TEST_F(PresetCommandTest, ShowEscapesControlCharactersOfTheRecord) {
  fs::create_directories(presets_);
  std::ofstream(presets_ / "odd.preset")
      << "grovecraft-preset 1\ntitle \x1b]0;owned\x07\nsubtitle \x1b[2J\nvalues 1\nI4 7\n";
  const CommandRun r = run({"preset", "show", "odd", "--presets", presets_.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Preset \"odd\" of \\x1b]0;owned\\x07, \\x1b[2J\n"));
  // Searches the whole output, not just the heading, for a raw escape byte.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace gc::cli
