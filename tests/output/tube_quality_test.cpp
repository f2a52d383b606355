// Tube quality over whole builds: every sample crown grown at settings that
// stress bends, forks, thickness and twigs gives clean tubes.

#include "output/tube_quality.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/ring_quads.h"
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

// The measures themselves, each on a two-ring tube built by hand with one
// fault: the ring after a ring around the y axis at the origin.
struct FaultCase {
  const char* name;
  Vec3 centre;      // of the second ring
  Vec3 axis;        // its plane's normal
  double radius;    // half its side
  double twist;     // its corner 0 turned about its axis (radians)
  int TubeDefects::*count;
};

class TubeFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  // A square ring around axis, corner order as the tube writer's.
  TubeRing addRing(const Vec3& centre, const Vec3& axis, double radius, double twist, int depth,
                   const std::array<float, 4>& u = {0.0f, 0.25f, 0.5f, 0.75f}) {
    const Vec3 n = normalized(axis);
    const Vec3 side = std::abs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 y0 = normalized(cross(cross(n, side), n));
    const Vec3 y = y0 * std::cos(twist) + cross(n, y0) * std::sin(twist);
    const Vec3 z = cross(n, y);
    const double corners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    TubeRing ring;
    for (int k = 0; k < 4; ++k) {
      ring[k] = mesh.addPoint((centre + y * (corners[k][0] * radius)) + z * (corners[k][1] * radius));
      mesh.setPointMap(ring[k], GC_VMAP_TXUV, "GC_branch", std::array{u[k], 0.0f});
      mesh.setPointMap(ring[k], GC_VMAP_GCLD, "GC_density", std::array{static_cast<float>(depth), 0.0f});
    }
    return ring;
  }

  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
};

TEST_P(TubeFaultTest, EachMeasureFindsItsFault) {
  const FaultCase& c = GetParam();
  const TubeRing first = addRing({0, 0, 0}, {0, 1, 0}, 0.1, 0.0, 0);
  const TubeRing second = addRing(c.centre, c.axis, c.radius, c.twist, 0);
  writeRingQuads(mesh, first, second, "GC_trunk", false, 0.1, 0.0);
  const TubeDefects d = measureTubeDefects(foreground);
  EXPECT_EQ(d.quads, 4);
  if (c.count != nullptr) {
    EXPECT_GT(d.*c.count, 0) << describe(d);
  } else {
    EXPECT_EQ(describe(d), describe(TubeDefects{.quads = 4})) << "a clean tube";
  }
}

const FaultCase kFaultCases[] = {
    {"clean", {0, 1, 0}, {0, 1, 0}, 0.1, 0.0, nullptr},
    {"bowTie", {0, 1, 0}, {0, 1, 0}, 0.1, 2.0, &TubeDefects::bowTies},
    {"crossing", {0, 0.05, 0}, {1, 0.6, 0}, 0.1, 0.0, &TubeDefects::crossingRings},
    {"inward", {0, -1, 0}, {0, 1, 0}, 0.1, 0.0, &TubeDefects::inwardQuads},
    {"twisted", {0, 1, 0}, {0, 1, 0}, 0.1, 0.9, &TubeDefects::twistedRings},
    {"growing", {0, 1, 0}, {0, 1, 0}, 0.12, 0.0, &TubeDefects::growingRings},
};

INSTANTIATE_TEST_SUITE_P(Faults, TubeFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(TubeFaultTest, JointsAndTextureSpansAreMeasured) {
  // A host up the y axis and a side chain twice as wide leaving its middle.
  const TubeRing a = addRing({0, 0, 0}, {0, 1, 0}, 0.1, 0.0, 0);
  const TubeRing b = addRing({0, 2, 0}, {0, 1, 0}, 0.1, 0.0, 0);
  writeRingQuads(mesh, a, b, "GC_trunk", false, 0.1, 0.0);
  const TubeRing c = addRing({0, 1, 0}, {1, 0, 0}, 0.2, 0.0, 1, {0.0f, 0.75f, 0.25f, 0.5f});
  const TubeRing d = addRing({1, 1, 0}, {1, 0, 0}, 0.2, 0.0, 1);
  writeRingQuads(mesh, c, d, "GC_twig", false, 0.1, 0.0);
  const TubeDefects defects = measureTubeDefects(foreground);
  EXPECT_EQ(defects.joints, 1);
  EXPECT_EQ(defects.oversizedJoints, 1);
  EXPECT_NEAR(defects.worstJointRatio, 2.0, 1e-12);
  EXPECT_NEAR(defects.worstStickOut, 0.1, 1e-12);
  EXPECT_GT(defects.wideUSpans, 0);
}

class TubeQualityTest : public ::testing::Test {
 protected:
  static TubeDefects measure(const std::string& crown, const Setting& setting) {
    const auto mesh = buildSample(crown, setting.params, kRenderPolygonal, setting.name);
    return measureTubeDefects(*mesh);
  }
};

// Settings where a fault shows first: dense and many segments, thick trunks
// on short crooked segments, forks of every size, twigs on twigs.
const char* const kPropertySettings[] = {"defaults",     "segments25",  "subSegments4",
                                         "branches600", "twigsRandom", "crooked40Trunks3"};

TEST_F(TubeQualityTest, TubesAreCleanOnSampleCrowns) {
  for (const char* crown : {"round.obj", "weeping.obj", "umbrella.obj"}) {
    for (const Setting& setting : kSettings) {
      if (std::none_of(std::begin(kPropertySettings), std::end(kPropertySettings),
                       [&](const char* name) { return std::string(name) == setting.name; })) {
        continue;
      }
      SCOPED_TRACE(std::string(crown) + " " + setting.name);
      const TubeDefects d = measure(crown, setting);
      EXPECT_GT(d.quads, 0);
      EXPECT_EQ(d.bowTies, 0) << describe(d);
      EXPECT_EQ(d.crossingRings, 0) << describe(d);
      EXPECT_EQ(d.inwardQuads, 0) << describe(d);
      EXPECT_EQ(d.twistedRings, 0) << describe(d);
      EXPECT_EQ(d.growingRings, 0) << describe(d);
      EXPECT_GT(d.joints, 0);
      EXPECT_EQ(d.oversizedJoints, 0) << describe(d);
      EXPECT_LE(d.worstStickOut, 1e-9) << describe(d);
      EXPECT_EQ(d.wideUSpans, 0) << describe(d);
    }
  }
}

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
