/*
 * Checks the text form of presets, the rules for preset names, the choice of the default folder,
 * and the store that keeps records and pictures on disk. The text tests share one sample preset
 * and its exact expected text, so writing and parsing are each held to a fixed form rather than
 * only to each other. The store tests run in a scratch folder per process and test, and compare
 * full folder listings to show that nothing extra stays behind. Two of them fork writers that race
 * or are killed, then check that the stored record and picture belong to the same version.
 */
#include "modeler/preset_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "modeler/modeler_error.h"
#include "modeler/png_writer.h"

namespace gc::modeler {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// The member that the kind does not use is zero, so expectSameValues can compare both members of a
// value whatever its kind.
PresetValue i4(std::int32_t v) { return {PresetValue::Kind::kI4, v, 0.0f}; }
PresetValue fp(float v) { return {PresetValue::Kind::kFP, 0, v}; }

// A small record with the values the encoding must keep exactly: extreme
// integers, a float that is not a short decimal, signed zero, infinity and a
// NaN with a payload.
Preset sample() {
  Preset preset;
  preset.title = "MasterHandler";
  preset.subtitle = "Grovecraft 1.5";
  preset.values = {i4(150),
                   i4(std::numeric_limits<std::int32_t>::min()),
                   i4(std::numeric_limits<std::int32_t>::max()),
                   fp(0.03f),
                   fp(-0.0f),
                   fp(std::numeric_limits<float>::infinity()),
                   fp(std::bit_cast<float>(std::uint32_t{0x7fc00123}))};
  return preset;
}

// The lines follow the order of the values in sample(). Floats are written as the eight hex digits
// of their bits: 0.03f has exponent byte 0x79 (2^-6) and fraction 1.92, which gives 3cf5c28f. A
// decimal form would lose the NaN payload.
const char* const kSampleText =
    "grovecraft-preset 1\n"
    "title MasterHandler\n"
    "subtitle Grovecraft 1.5\n"
    "values 7\n"
    "I4 150\n"
    "I4 -2147483648\n"
    "I4 2147483647\n"
    "FP 3cf5c28f\n"
    "FP 80000000\n"
    "FP 7f800000\n"
    "FP 7fc00123\n";

void expectSameValues(const std::vector<PresetValue>& got, const std::vector<PresetValue>& want) {
  // A differing size ends this helper before the loop can index past the shorter list; the calling
  // test still goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].kind, want[k].kind);
    EXPECT_EQ(got[k].i4, want[k].i4);
    // Comparing bits is needed here: as floats a NaN is unequal to itself, and -0.0 equals 0.0, so
    // a lost sign would go unseen.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k].fp), std::bit_cast<std::uint32_t>(want[k].fp));
  }
}

TEST(PresetFileTest, TheTextIsPinnedAndReadsBackBitForBit) {
  EXPECT_EQ(presetFileText(sample()), kSampleText);
  const Preset back = parsePresetFile(kSampleText, "oak.preset");
  EXPECT_EQ(back.title, "MasterHandler");
  EXPECT_EQ(back.subtitle, "Grovecraft 1.5");
  expectSameValues(back.values, sample().values);
}

TEST(PresetFileTest, EveryTruncationIsRefusedNamingTheFile) {
  const std::string text = kSampleText;
  // The loop covers length 0 up to one byte short of the whole text, so a file that lacks only its
  // last newline must be refused too.
  for (std::size_t length = 0; length < text.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_THAT([&] { parsePresetFile(text.substr(0, length), "/p/oak.preset"); },
                ThrowsMessage<ModelerError>(StartsWith("/p/oak.preset: ")));
  }
}

TEST(PresetFileTest, DamagedFilesSayWhatIsWrong) {
  const std::string header = "grovecraft-preset 1\ntitle T\nsubtitle S\n";
  const struct {
    std::string text;
    const char* problem;
  } cases[] = {
      {"", "the file is empty"},
      {"P1\n", "not a grovecraft preset file"},
      {"grovecraft-preset 2\ntitle T\nsubtitle S\nvalues 0\n", "version \"2\" is not supported"},
      {"grovecraft-preset 1\nsubtitle S\n", "line 2: expected \"title ...\""},
      {header + "values -1\n", "line 4: \"-1\" is not a value count"},
      {header + "values 2\nI4 1\n", "it holds 1 of its 2 values"},
      {header + "values 1\nI4 1\nI4 2\n", "line 6: more lines than the 1 values"},
      {header + "values 1\nI4 2147483648\n", "line 5: \"I4 2147483648\" is not a value"},
      {header + "values 1\nI4 +5\n", "line 5"},
      {header + "values 1\nI4 5 \n", "line 5"},
      {header + "values 1\nFP 3cf5c2\n", "line 5: \"FP 3cf5c2\" is not a value"},
      {header + "values 1\nFP 3cf5c28f0\n", "line 5"},
      {header + "values 1\nFP 0x3cf5c2\n", "line 5"},
      {header + "values 1\nI8 5\n", "line 5"},
      {header + "values 1\nI4 5\r\r\n", "line 5"},
      {header + "values 1\nI4 5", "line 5 is incomplete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { parsePresetFile(c.text, "f.preset"); },
                ThrowsMessage<ModelerError>(AllOf(StartsWith("f.preset: "), HasSubstr(c.problem))));
  }
}

TEST(PresetFileTest, CarriageReturnLineEndsReadTheSame) {
  std::string crlf;
  for (const char c : std::string(kSampleText)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Preset preset = parsePresetFile(crlf, "f.preset");
  // A carriage return left on the line would show up at the end of the subtitle.
  EXPECT_EQ(preset.subtitle, "Grovecraft 1.5");
  expectSameValues(preset.values, sample().values);
}

// Both the path and the quoted line carry an escape byte, and both must come out as the four
// printed characters \x1b, so that a message cannot drive the terminal.
TEST(PresetFileTest, MessagesEscapeControlCharactersOfTheFile) {
  EXPECT_THAT([] { parsePresetFile("grovecraft-preset 1\n\x1b[2Jtitle T\n", "f\x1b.preset"); },
              ThrowsMessage<ModelerError>(::testing::StrEq(
                  "f\\x1b.preset: line 2: expected \"title ...\", found \"\\x1b[2Jtitle T\"")));
}

TEST(PresetFileTest, ATitleWithANewlineCannotBeStored) {
  Preset preset = sample();
  // The record holds one field per line, so the part after the newline would be read back as the
  // line that should hold the value count.
  preset.subtitle = "Grovecraft\n1.5";
  EXPECT_THROW(presetFileText(preset), ModelerError);
}

TEST(PresetNameTest, OnlyPlainFileNamesAreAccepted) {
  for (const char* good : {"oak", "Oak tree 2", "weeping.willow", "ahorn-ß", "a.b.c"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(checkPresetName(good));
  }
  // One name of 201 bytes has to be too long; the longest accepted length is not pinned here.
  const std::string tooLong(201, 'a');
  // The length given for "nul\0x" keeps the zero byte and what follows it; without it the string
  // would end at "nul", a good name. Single dots inside a name are fine, as in "a.b.c" above, but
  // two in a row are not.
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string(".hidden"),
                                 std::string("../oak"), std::string("a/b"), std::string("/etc/passwd"),
                                 std::string("a\\b"), std::string("a..b"), std::string("tab\there"),
                                 std::string("new\nline"), std::string("nul\0x", 5), std::string("del\x7f"), tooLong}) {
    SCOPED_TRACE(bad);
    EXPECT_THAT([&] { checkPresetName(bad); }, ThrowsMessage<ModelerError>(StartsWith("bad preset name")));
  }
}

// An absolute data home wins; if it is null, empty or relative, the folder goes under .local/share
// of the home folder. With neither there is no place to choose, and the call throws.
TEST(PresetFolderTest, TheDefaultFolderFollowsTheDataHome) {
  EXPECT_EQ(defaultPresetsFolder("/data", "/home/ann"), fs::path("/data/grovecraft/presets"));
  EXPECT_EQ(defaultPresetsFolder("", "/home/ann"), fs::path("/home/ann/.local/share/grovecraft/presets"));
  EXPECT_EQ(defaultPresetsFolder(nullptr, "/home/ann"), fs::path("/home/ann/.local/share/grovecraft/presets"));
  // A relative data home is not a valid one.
  EXPECT_EQ(defaultPresetsFolder("data", "/home/ann"), fs::path("/home/ann/.local/share/grovecraft/presets"));
  EXPECT_THROW(defaultPresetsFolder(nullptr, nullptr), ModelerError);
}

class PresetStoreTest : public ::testing::Test {
 protected:
  // A run that crashed earlier under the same process id may have left its folder, so it is
  // cleared before use.
  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static Preset named(const std::string& name, bool withPicture) {
    Preset preset = sample();
    preset.name = name;
    // Two pixels by one, with three floats for each pixel, hence six values.
    if (withPicture) preset.image = Image{2, 1, {0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f}};
    return preset;
  }
  // Sorted because directory order is unspecified. Hidden files are included, so leftover
  // temporaries appear in the comparisons. It throws if the store's folder does not exist yet.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store_.folder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The process id and test name keep tests that run at the same time apart. This member must stay
  // declared before store_, which is initialised from it.
  const fs::path root_ = fs::temp_directory_path() /
                        ("gc-store-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // SetUp makes only root_, not this folder, so the first save has to create it.
  const PresetStore store_{root_ / "presets"};
};

TEST_F(PresetStoreTest, SaveListLoadAndRemove) {
  EXPECT_TRUE(store_.names().empty());  // no folder yet
  store_.save(named("oak", true), false);
  store_.save(named("birch", false), false);
  EXPECT_EQ(store_.names(), (std::vector<std::string>{"birch", "oak"}));
  const std::string oakPicture = store_.picturePath("oak").filename();
  EXPECT_THAT(oakPicture, ::testing::MatchesRegex("oak\\.[0-9a-f]{16}\\.png"));
  // The picture sorts before the record because each hex digit after "oak." comes before the "p"
  // of "preset".
  EXPECT_EQ(entries(), (std::vector<std::string>{"birch.preset", oakPicture, "oak.preset"}));

  const Preset oak = store_.load("oak");
  EXPECT_EQ(oak.name, "oak");
  expectSameValues(oak.values, sample().values);
  std::ifstream png(store_.picturePath("oak"), std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

  // The last argument of save allows replacing: with false a taken name is refused, with true it
  // is overwritten.
  EXPECT_THAT([&] { store_.save(named("oak", false), false); },
              ThrowsMessage<ModelerError>(HasSubstr("a preset named \"oak\" already exists")));
  store_.save(named("oak", false), true);  // a replacement without picture drops the old one
  EXPECT_EQ(entries(), (std::vector<std::string>{"birch.preset", "oak.preset"}));

  store_.remove("oak");
  EXPECT_EQ(store_.names(), std::vector<std::string>{"birch"});
  EXPECT_THAT([&] { store_.remove("oak"); }, ThrowsMessage<ModelerError>(HasSubstr("no preset named \"oak\"")));
  EXPECT_THAT([&] { store_.load("oak"); }, ThrowsMessage<ModelerError>(HasSubstr("no preset named \"oak\"")));
}

TEST_F(PresetStoreTest, ABadNameNeverBecomesAPath) {
  store_.save(named("oak", false), false);
  // The target of "../outside/evil" must exist; otherwise a save that escaped the store could fail
  // merely for want of the folder, and the test would prove nothing.
  fs::create_directories(root_ / "outside");
  for (const char* name : {"../outside/evil", "../oak", ".oak"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(store_.save(named(name, true), false), ModelerError);
    EXPECT_THROW(store_.load(name), ModelerError);
    EXPECT_THROW(store_.remove(name), ModelerError);
  }
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
  EXPECT_EQ(store_.names(), std::vector<std::string>{"oak"});
}

TEST_F(PresetStoreTest, AFailedSaveLeavesNoPartialFile) {
  store_.save(named("birch", false), false);
  // A folder where the record should go makes its rename fail after the
  // picture is written: the picture must go again, with every temporary.
  fs::create_directories(store_.recordPath("oak"));
  EXPECT_THAT([&] { store_.save(named("oak", true), true); },
              ThrowsMessage<ModelerError>(HasSubstr(store_.recordPath("oak").string())));
  // The "oak.preset" listed here is the folder made above, not a record, which is why names()
  // below must leave it out.
  EXPECT_EQ(entries(), (std::vector<std::string>{"birch.preset", "oak.preset"}));
  EXPECT_TRUE(fs::is_directory(store_.recordPath("oak")));
  EXPECT_EQ(store_.names(), std::vector<std::string>{"birch"});
}

// Version v of preset "oak": its record holds v, its picture v's grey.
Preset version(int v) {
  Preset preset;
  preset.name = "oak";
  preset.title = "T";
  preset.subtitle = "S";
  preset.values = {i4(v)};
  // Neighbouring versions get different greys, so a record paired with the picture of the version
  // before or after it is noticed. Versions 200 apart, such as 5 and 205, share a grey and cannot
  // be told apart by picture.
  const float grey = static_cast<float>(v % 200) / 255.0f;
  preset.image = Image{1, 1, {grey, grey, grey}};
  return preset;
}

// A file that cannot be opened gives an empty string, so a missing picture shows up as a mismatch
// rather than an exception.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stored "oak" is one whole version: its record and that record's own picture.
void expectOneWholeVersion(const PresetStore& store) {
  // The record is read first, and its single value says which version to rebuild for the expected
  // picture bytes.
  const Preset stored = store.load("oak");
  ASSERT_EQ(stored.values.size(), 1u);
  EXPECT_EQ(fileBytes(store.picturePath("oak")), pngBytes(*version(stored.values[0].i4).image))
      << "the record of version " << stored.values[0].i4 << " shows another picture";
}

TEST_F(PresetStoreTest, AddsRacingForOneNameLeaveOneWinnerWithItsOwnPicture) {
  constexpr int kRacers = 4;
  for (int trial = 0; trial < 25; ++trial) {
    SCOPED_TRACE(trial);
    // Removing the folder each time makes the racers compete to create it as well.
    fs::remove_all(store_.folder());
    int go[2];
    // Nothing is ever written to the pipe. A child's read returns only at end of file, when each
    // copy of the write end is closed, so every child must close its inherited copy or it would
    // keep itself waiting.
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> racers;
    for (int r = 0; r < kRacers; ++r) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        char start = 0;
        (void)!::read(go[0], &start, 1);  // all start together when the pipe closes
        // The exit status carries the outcome: 0 for a save that went through, 1 for a name
        // already taken, 2 for another ModelerError. Using _exit keeps the child from going on
        // into the rest of the test and its TearDown, which would delete the shared folder.
        try {
          store_.save(version(r + 1), false);
          ::_exit(0);
        } catch (const ModelerError& e) {
          ::_exit(std::string_view(e.what()).find("already exists") != std::string_view::npos ? 1 : 2);
        }
      }
      racers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    int winners = 0;
    for (const pid_t pid : racers) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_LE(WEXITSTATUS(status), 1);
      winners += WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(winners, 1);
    expectOneWholeVersion(store_);
    // One record and one picture: the losers must have removed their own pictures and temporaries.
    EXPECT_EQ(entries().size(), 2u);
  }
}

TEST_F(PresetStoreTest, AReplacementKilledAtAnyMomentLeavesOneWholeVersion) {
  // There has to be a whole version before the first kill, as a child may die before finishing any
  // save.
  store_.save(version(0), false);
  // The fixed seed repeats the same delays, from 0 to 3000 microseconds, in each run; the point a
  // writer has reached when killed still varies with scheduling.
  std::mt19937 delays(17);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // This loop has no exit, so the child saves version after version until the signal ends it.
      for (int v = 1;; ++v) store_.save(version(v), true);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(delays));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting makes sure the writer is gone before the folder is read, since kill only sends the
    // signal.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    expectOneWholeVersion(store_);
  }
  // The next save sweeps what the killed writers left: temporaries and pictures of no record.
  store_.save(version(0), true);
  EXPECT_EQ(entries(), (std::vector<std::string>{store_.picturePath("oak").filename(), "oak.preset"}));
  expectOneWholeVersion(store_);
}

TEST_F(PresetStoreTest, SavesSweepOnlyWhatAKilledWriterOfOursLeft) {
  store_.save(named("birch", false), false);
  // The first three must go: two temporaries, and a picture with a 16-digit hex part whose record
  // elm.preset does not exist. The other three resemble them only in part, by a leading dot or by
  // ".png" in the middle, and must stay.
  for (const char* file : {".oak.png.tmp-99999-0-1", ".oak.preset.tmp-99999-1-2", "elm.0123456789abcdef.png",
                           ".notes", "notes.txt", "elm.png.bak"}) {
    std::ofstream(store_.folder() / file) << "x";
  }
  store_.save(named("oak", true), false);
  EXPECT_EQ(entries(), (std::vector<std::string>{".notes", "birch.preset", "elm.png.bak", "notes.txt",
                                                 store_.picturePath("oak").filename(), "oak.preset"}));
}

TEST_F(PresetStoreTest, APictureOfTheOlderLayoutIsShownAndReplacedWithItsRecord) {
  fs::create_directories(store_.folder());
  // The stream is a temporary, closed at the end of the statement, so the bytes are on file before
  // the store reads them.
  std::ofstream(store_.recordPath("oak")) << presetFileText(version(1));
  std::ofstream(store_.folder() / "oak.png", std::ios::binary) << pngBytes(*version(1).image);
  EXPECT_EQ(store_.picturePath("oak"), store_.folder() / "oak.png");
  expectOneWholeVersion(store_);

  store_.save(version(2), true);
  expectOneWholeVersion(store_);
  // Both the plain "oak.png" and any temporary are gone, leaving the new record with its own
  // picture.
  EXPECT_EQ(entries(), (std::vector<std::string>{store_.picturePath("oak").filename(), "oak.preset"}));
}

TEST_F(PresetStoreTest, ADamagedRecordIsReportedWithItsPath) {
  store_.save(named("oak", false), false);
  // Both remaining lines are complete, so the damage shows only in that the subtitle and values
  // never come.
  std::ofstream(store_.recordPath("oak"), std::ios::trunc) << "grovecraft-preset 1\ntitle MasterHandler\n";
  EXPECT_THAT([&] { store_.load("oak"); },
              ThrowsMessage<ModelerError>(StartsWith(store_.recordPath("oak").string() + ": the file is truncated")));
}

}  // namespace
}  // namespace gc::modeler
