// The paths report: the layout of the reference paths.json files, byte for
// byte, and the number format.

#include "growth/paths_report.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Checks the report in two ways: whole reports against the stored files as raw text, and single
// numbers through a record made by hand. For the first, each case is captured and grown, the draw
// count is cut out of the stored text, and the rest must be equal. For the second, a value goes in
// as a node's thickness and its text is cut back out of the report. Files are read in binary mode
// so that no line ending is translated before the comparison.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using PathsReportTest = GrowthTest;

// The reference files carry one key more, the draw count, which the report
// cannot know; everything else must match byte for byte.
TEST_F(PathsReportTest, MatchesTheReferenceFilesByteForByte) {
  for (const std::string& name : referenceCaseNames()) {
    SCOPED_TRACE(name);
    ReferenceCase c = loadReferenceCase(name);
    // The fixture's lastGrowth is reused from case to case, so a match also shows that nothing of
    // the previous case stayed behind.
    captureBackground(*c.mesh, c.instance, lastGrowth);
    RandomSource generator(1);
    ASSERT_EQ(growInto(lastGrowth, c.instance, generator), 0);

    std::string expected = readText(referenceCaseDir(name) / "paths.json");
    const auto json = nlohmann::json::parse(expected);
    // The comma and space after the number belong to the cut, so that the keys on either side stay
    // correctly separated.
    const std::string draws = "\"drawsAfterGrowth\": " + json.at("drawsAfterGrowth").dump() + ", ";
    const auto at = expected.find(draws);
    // Passing npos on to erase would throw instead of naming the missing key.
    ASSERT_NE(at, std::string::npos);
    expected.erase(at, draws.size());

    const std::string report = pathsReport(lastGrowth.branches, c.instance.backgroundTop, generator.state());
    if (report != expected) {
      // Counts the bytes both texts share; the message then shows 80 bytes starting 40 before that
      // point. For i = 100 that is bytes 60 to 139, and the test against 40 keeps the unsigned
      // subtraction from wrapping.
      size_t i = 0;
      while (i < report.size() && i < expected.size() && report[i] == expected[i]) ++i;
      FAIL() << "first difference at byte " << i << ": got \"" << report.substr(i > 40 ? i - 40 : 0, 80)
             << "\", expected \"" << expected.substr(i > 40 ? i - 40 : 0, 80) << "\"";
    }
  }
}

// A record with one node whose thickness is value, to see how doubles are written.
std::string reportedThickness(double value) {
  GrownBranches grown;
  grown.records = std::make_unique<BranchRecord[]>(1);
  grown.count = 1;
  grown.records[0].head = std::make_unique<PathNode>();
  // The head owns the node; the tail only points at it.
  grown.records[0].tail = grown.records[0].head.get();
  grown.records[0].head->thickness = value;
  const std::string report = pathsReport(grown, 0.0, 0);
  const std::string key = "\"thickness\": ";
  // Searches from the end because a record has a thickness of its own besides its node's. The
  // value runs up to the next comma, so another key has to follow it.
  const auto start = report.rfind(key) + key.size();
  return report.substr(start, report.find(',', start) - start);
}

TEST(PathsReportNumbers, WritesShortestRoundTripDoubles) {
  // The rows sit on both sides of each change of notation: 0.0001 and 1e15 are written out, 1e-05
  // and 1e16 take an exponent. Doubles near 1.2e16 are 2 apart, so the literal ending in 567 is
  // really the one ending in 568.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {6.5, "6.5"},
      {3.0, "3.0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1e-05, "1e-05"},
      {7.121288310063534e-05, "7.121288310063534e-05"},
      {-2.5e-300, "-2.5e-300"},
      {123456.0, "123456.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.2345678901234567e+16, "1.2345678901234568e+16"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reportedThickness(c.value), c.text) << c.text;
    // Null holds no number to read back. Since -0.0 == 0.0, the sign of zero is checked by the
    // text comparison alone.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(nlohmann::json::parse(reportedThickness(c.value)).get<double>(), c.value) << c.text;
    }
  }
}

TEST(PathsReportNumbers, EmptyGrowthIsAnEmptyList) {
  EXPECT_EQ(pathsReport(GrownBranches{}, 2.0, 7), "{\"backgroundTop\": 2.0, \"stateAfterGrowth\": 7, \"records\": []}");
}

}  // namespace
}  // namespace gc::testing
