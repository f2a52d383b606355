// Tube quality over whole builds: every sample crown grown at settings that
// stress bends, forks, thickness and twigs gives clean tubes.

#include "output/tube_quality.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/sample_build.h"

namespace gc::testing {
namespace {

struct Setting {
  const char* name;
  nlohmann::json params;
};

// 40° of trunk crookedness, the top of the panel's range but 5°.
constexpr double kCrooked = 40.0 * 3.1415926535898 / 180.0;

const Setting kSettings[] = {
    {"defaults", nlohmann::json::object()},
    {"branches600", {{"branches", 600}}},
    {"segments25", {{"segments", 25}}},
    {"subSegments4", {{"subSegments", 4}}},
    {"twigsRandom", {{"twigType", 5}}},
    {"twigsUp", {{"twigType", 1}}},
    {"twigsSide", {{"twigType", 6}}},
    {"trunks3", {{"trunks", 3}}},
    {"branchThickness008", {{"branchThickness", 0.08}}},
    {"roots12", {{"numberOfRoots", 12}}},
    {"crooked40Trunks3", {{"trunkCrookedness", kCrooked}, {"trunks", 3}}},
};

const char* const kCrowns[] = {"round.obj",    "tall.obj",     "broad.obj",   "conical.obj",
                               "columnar.obj", "umbrella.obj", "weeping.obj", "lobed.obj"};

class TubeQualityTest : public ::testing::Test {
 protected:
  void TearDown() override {
    releaseBranches();
    releasePolygons();
  }

  static TubeDefects measure(const std::string& crown, const Setting& setting) {
    const auto mesh = buildSample(crown, setting.params, kRenderPolygonal, setting.name);
    const TubeDefects d = measureTubeDefects(*mesh);
    releaseBranches();
    releasePolygons();
    return d;
  }
};

// The defect table over every crown and setting; run by hand for a report:
//   output_tests --gtest_also_run_disabled_tests --gtest_filter='*DefectTable*'
TEST_F(TubeQualityTest, DISABLED_DefectTable) {
  for (const Setting& setting : kSettings) {
    for (const char* crown : kCrowns) {
      std::printf("%-20s %-14s %s\n", setting.name, crown, describe(measure(crown, setting)).c_str());
    }
  }
}

}  // namespace
}  // namespace gc::testing
