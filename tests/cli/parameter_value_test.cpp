/*
 * Checks how parameter text becomes edits, each a field paired with an integer or a real, from
 * three sources: FIELD=VALUE assignments, single JSON values and whole JSON files. Most tests walk
 * a table of inputs and expected results, with SCOPED_TRACE naming the failing row. Refusals are
 * expected as a ModelerError, while warnings go to a stream the caller passes and leave the edit
 * in force. The file tests share one temporary path per process, which is rewritten before each
 * read and removed after each test.
 */
#include "cli/parameter_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "modeler/modeler_error.h"

namespace gc::cli {
namespace {

using modeler::ModelerError;
using modeler::PanelNumber;
using ::testing::HasSubstr;

// Reals are compared exactly, so a converted value has to be the same double as the literal: 250%
// must give 2.5 and 90deg must give pi / 2. Names and labels lead to the same control, as
// randomSeed and "Random seed" both do with 32786.
TEST(ParameterValueTest, TextInRecordUnitsOrWithItsSuffix) {
  const struct {
    const char* assignment;
    unsigned long control;
    // Holds either an integer or a real, and the two never compare equal: a check box that came
    // back as 1.0 would fail against std::int32_t{1}.
    PanelNumber value;
  } cases[] = {
      {"branches=3000", 32770, std::int32_t{3000}},  // the panel's set rules, not the command, limit values
      {"randomSeed=-7", 32786, std::int32_t{-7}},
      {"sortBranches=true", 32811, std::int32_t{1}},
      {"twigFixedLength=0", 32822, std::int32_t{0}},
      {"renderType=Polygonal", 32792, std::int32_t{1}},
      {"twigType=side", 32823, std::int32_t{6}},
      {"trunkInfluence=OFF", 32829, std::int32_t{0}},
      {"renderType=2", 32792, std::int32_t{2}},
      {"treeCenter=0.4", 32777, 0.4},
      {"treeCenter=40%", 32777, 0.4},
      {"twigLength=250%", 32820, 2.5},
      {"branchCrookedness=0.2", 32772, 0.2},
      {"minAngle=90deg", 32793, std::numbers::pi / 2},
      {"branchThickness=+1e-3", 32775, 0.001},
      {"minAngle=90°", 32793, std::numbers::pi / 2},
      {"minAngle=0.5rad", 32793, 0.5},
      {"tipsJitter=0.2m", 32779, 0.2},
      // Labels as the panel shows them, where one control alone has it.
      {"Random seed=5", 32786, std::int32_t{5}},
      {"Branches=5", 32770, std::int32_t{5}},
      {"Tree center=40%", 32777, 0.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    const ParameterEdit edit = parseParameterAssignment(c.assignment);
    EXPECT_EQ(edit.field->controlId, c.control);
    EXPECT_EQ(edit.value, c.value);
  }
}

// The order of the checks shows in the messages: 99999999999 is accepted as a whole number and
// then refused for exceeding the 32-bit maximum of 2147483647, while 2.5 already fails as not
// whole.
TEST(ParameterValueTest, BadFieldsValuesAndUnitsAreNamed) {
  const struct {
    const char* assignment;
    // A part of the message, matched anywhere in it. In the control character rows the input holds
    // the single byte 0x1b, while the message must hold the four printable characters \x1b, so
    // that an error can't send commands to a terminal.
    const char* message;
  } cases[] = {
      {"bogus=1", "bogus: unknown field"},
      {"reserved1=0.5", "reserved1: has no panel control"},
      {"branches", "--set branches: expects FIELD=VALUE"},
      {"=3", "expects FIELD=VALUE"},
      {"branches=2.5", "branches: expects a whole number"},
      {"branches=99999999999", "branches: value 99999999999 is out of range"},
      {"branches=", "branches: expects a whole number"},
      {"sortBranches=2", "sortBranches: a check box takes 0, 1, true or false"},
      {"renderType=Tubes", "renderType: no choice 'Tubes' (choose 0 \"Skeleton\", 1 \"Polygonal\", 2 \"SubD\")"},
      {"renderType=3", "renderType: choice 3 does not exist"},
      {"treeCenter=40deg", "treeCenter: bad unit 'deg' in '40deg'"},
      {"minAngle=5%", "minAngle: bad unit '%'"},
      {"branchThickness=3cm", "branchThickness: bad unit 'cm'"},
      {"branchBend=abc", "branchBend: bad value 'abc'"},
      {"branchBend=nan", "branchBend: value 'nan' is not a finite number"},
      {"renderType=\x1b[2J", "renderType: no choice '\\x1b[2J'"},
      {"bo\x1bgus=1", "bo\\x1bgus: unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    EXPECT_THAT([&] { parseParameterAssignment(c.assignment); },
                ::testing::ThrowsMessage<ModelerError>(HasSubstr(c.message)));
  }
}

// A name the command does not know gets the nearest field name or label,
// letter case aside, when it is near enough to be a slip.
TEST(ParameterValueTest, MistypedNamesGetTheNearestName) {
  const struct {
    const char* assignment;
    // The whole message, not a part of it: the row for x=1 thus also proves that no "did you mean"
    // is added when no name is near enough.
    const char* message;
  } cases[] = {
      {"randomseed=5", "randomseed: unknown field (did you mean randomSeed?)"},
      {"brnaches=5", "brnaches: unknown field (did you mean branches?)"},
      {"Random Sed=5", "Random Sed: unknown field (did you mean Random seed?)"},
      {"tipSpacingTst=1", "tipSpacingTst: unknown field (did you mean tipSpacingTest?)"},
      {"leafColour=green", "leafColour: unknown field"},
      {"x=1", "x: unknown field"},
      {"Segments=5", "\"Segments\" labels more than one control; give its field name (segments, twigSegments)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    // Given a plain string, ThrowsMessage compares for equality, unlike the HasSubstr used for the
    // value errors.
    EXPECT_THAT([&] { parseParameterAssignment(c.assignment); }, ::testing::ThrowsMessage<ModelerError>(c.message));
  }
}

// Angles and percents in record units far outside their sliders are told in
// the panel's units with the suffix that was probably meant; a value with a
// unit, or near its slider, is not.
TEST(ParameterValueTest, BareValuesFarOutsideTheirSlidersAreWarnedAbout) {
  // How far is too far depends on the slider's width. treeCenter spans -100 to 200 %, 300 wide, so
  // 500 % is exactly one width past the end and passes. minAngle spans 45°, so -2 rad, or
  // -114.592°, lies more than one width below 0 and is reported.
  const struct {
    const char* assignment;
    const char* warning;  // empty: none
  } cases[] = {
      {"minAngle=8", "--set minAngle=8 is 458.366°, far outside the slider's 0 to 45°; for 8° write 8deg"},
      {"treeCenter=35", "--set treeCenter=35 is 3500 %, far outside the slider's -100 to 200 %; for 35 % write 35%"},
      {"Tree center=35", "--set Tree center=35 is 3500 %"},
      {"offsetFromTrunk=-50", "--set offsetFromTrunk=-50 is -5000 %, far outside the slider's -100 to 100 %"},
      {"minAngle=-2", "is -114.592°, far outside"},
      {"minAngle=1", ""},        // 57°: past the slider, not far
      {"treeCenter=5", ""},      // 500 %: one slider's width past its end
      {"twigLength=9", ""},      // 900 %, inside 0 to 1000 %
      {"treeCenter=35%", ""},
      {"minAngle=8deg", ""},
      {"minAngle=8rad", ""},     // radians said outright
      {"tipsJitter=35", ""},     // no slider
      {"branchBend=500", ""},    // a factor: no unit to have forgotten
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    std::ostringstream warnings;
    parseParameterAssignment(c.assignment, &warnings);
    // True when the expected text has a first character; an empty string marks a row that must
    // print nothing.
    if (*c.warning) {
      EXPECT_THAT(warnings.str(), ::testing::StartsWith(std::string("grovecraft: warning: ")));
      EXPECT_THAT(warnings.str(), HasSubstr(c.warning));
    } else {
      EXPECT_EQ(warnings.str(), "");
    }
  }
}

// JSON carries its own types, so the checks differ from those for text: 12.0 is whole and fits an
// integer field, 1.5 does not, and an integer given to a real field becomes a real. A boolean
// suits a check box but is refused for a real field.
TEST(ParameterValueTest, JsonValues) {
  const ParameterField& seed = parameterNamed("randomSeed");
  const ParameterField& type = parameterNamed("twigType");
  const ParameterField& flag = parameterNamed("sortBranches");
  const ParameterField& centre = parameterNamed("treeCenter");
  using Json = nlohmann::ordered_json;
  EXPECT_EQ(parameterValue(seed, Json(12)), PanelNumber(std::int32_t{12}));
  EXPECT_EQ(parameterValue(seed, Json(12.0)), PanelNumber(std::int32_t{12}));
  EXPECT_EQ(parameterValue(type, Json("random")), PanelNumber(std::int32_t{5}));
  EXPECT_EQ(parameterValue(type, Json(5)), PanelNumber(std::int32_t{5}));
  EXPECT_EQ(parameterValue(flag, Json(true)), PanelNumber(std::int32_t{1}));
  EXPECT_EQ(parameterValue(centre, Json(1)), PanelNumber(1.0));
  EXPECT_EQ(parameterValue(centre, Json("25%")), PanelNumber(0.25));
  EXPECT_THAT([&] { parameterValue(seed, Json(1.5)); }, ::testing::Throws<ModelerError>());
  // 4294967296 is 2 to the power 32, which a plain cast to 32 bits would turn into 0, a seed that
  // looks valid; the range has to be checked before narrowing.
  EXPECT_THAT([&] { parameterValue(seed, Json(4294967296u)); }, ::testing::Throws<ModelerError>());
  EXPECT_THAT([&] { parameterValue(centre, Json(true)); }, ::testing::Throws<ModelerError>());
  EXPECT_THAT([&] { parameterValue(centre, Json::array()); }, ::testing::Throws<ModelerError>());
}

class ParameterFileTest : public ::testing::Test {
 protected:
  // Removing a path that does not exist is no error, so a test that wrote no file also passes
  // here.
  void TearDown() override { std::filesystem::remove(path_); }

  // Replaces the file's previous content, so one test can call it repeatedly.
  std::vector<ParameterEdit> read(const std::string& text) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path_, std::ios::binary) << text;
    return readParameterFile(path_);
  }

  // The process id keeps test processes running side by side from overwriting each other's file.
  const std::string path_ = (std::filesystem::temp_directory_path() /
                             ("gc-params-" + std::to_string(::getpid()) + ".json")).string();
};

// A parameters file's numbers have no unit: far outside its slider, a value
// is told with the file and the field; a string with a unit is not.
TEST_F(ParameterFileTest, FileValuesFarOutsideTheirSlidersAreWarnedAbout) {
  std::ofstream(path_, std::ios::binary)
      << R"({"treeCenter": 35, "minAngle": "8deg", "twigRange": "40%", "wgRange": 0.5})";
  std::ostringstream warnings;
  readParameterFile(path_, nullptr, &warnings);
  // Comparing the whole text also shows that the other three fields add no line of their own.
  EXPECT_EQ(warnings.str(),
            "grovecraft: warning: " + path_ +
                ": treeCenter 35 is 3500 %, far outside the slider's -100 to 200 %; for 35 % write 35%\n");
}

// Wraps inner in depth pairs of brackets: nested(2, "1") is [[1]].
std::string nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(ParameterFileTest, EditsKeepTheFileOrder) {
  const std::vector<ParameterEdit> edits = read(R"({"segments": 5, "branches": 3, "twigType": "random"})");
  // Must stop the test on a mismatch, because the lines below index the vector.
  ASSERT_EQ(edits.size(), 3u);
  // "segments" comes before "branches" here, the reverse of alphabetical order, so a reader built
  // on a sorted map would fail.
  EXPECT_EQ(edits[0].field->name, std::string_view("segments"));
  EXPECT_EQ(edits[1].field->name, std::string_view("branches"));
  EXPECT_EQ(edits[2].value, PanelNumber(std::int32_t{5}));
}

TEST_F(ParameterFileTest, HostileFilesFailWithAShortMessageNamingTheField) {
  std::string manyFields = "{\"zzz\": 1";
  // The bad name "zzz" stands first in the file but would sort after all the "k" names, which is
  // what tells file order from sorted order.
  for (int k = 0; k < 100000; ++k) manyFields += ", \"k" + std::to_string(k) + "\": 1";
  manyFields += "}";
  std::string longArray = "{\"branches\": [0";
  // One 0 is already in the text, so the loop from 1 brings the array to exactly 100000 values,
  // the count the message must give.
  for (int k = 1; k < 100000; ++k) longArray += ",0";
  longArray += "]}";
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"deep", "{\"branches\": " + nested(100000, "1") + "}", "field \"branches\" is nested deeper than 16 levels"},
      {"deep, just past the limit", "{\"segments\": 2, \"branches\": " + nested(kDeepestParameterNesting, "1") + "}",
       "field \"branches\" is nested deeper"},
      {"deep document", nested(100000, ""), "the document is nested deeper"},
      {"a field twice", R"({"branches": 3, "segments": 4, "branches": 5})", "field \"branches\" is given twice"},
      // The first bad field in file order, not in the order of a sorted map.
      {"many fields", manyFields, "zzz: unknown field"},
      {"a long array", longArray, "branches: expects a number, not an array of 100000 values"},
      {"control characters in a name", "{\"\\u001b[2Jx\": 1}", "\\x1b[2Jx: unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read(c.text);
      // Reached only if the read succeeded, which is a failure for each of these texts.
      ADD_FAILURE() << "read";
    } catch (const ModelerError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
      // The message has to stay short however large the input is, so it may give a count or a name
      // but not echo the content.
      EXPECT_LT(std::string_view(e.what()).size(), 200u);
    }
  }
  // The deepest nesting allowed still parses (and is then refused as a value).
  EXPECT_THAT([&] { read("{\"branches\": " + nested(kDeepestParameterNesting - 1, "1") + "}"); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr("expects a number, not an array of 1 value")));
}

}  // namespace
}  // namespace gc::cli
