// The tube output as a whole: which trunk carries the roots, how its lowest
// ring meets the junction, and whole builds on the sample crowns.

#include "output/tube_output.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "growth/background_capture.h"
#include "growth/growth_driver.h"
#include "output/output_step.h"
#include "output/sample_build.h"
#include "output/tube_fixtures.h"
#include "output/tube_writer.h"
#include "support/reference_case.h"

namespace gc::testing {
namespace {

// The horizontal spoke from the trunk's axis to a point, in the root
// system's unturned coordinates.
Vec3 unturnedSpoke(const Vec3& point, const Vec3& base, double turn) {
  Vec3 spoke = rotateY(point - base, -turn);
  spoke.y = 0.0;
  return spoke;
}

class TubeOutputTest : public ::testing::Test {
 protected:
  TubeOutputTest() { fillTubeContext(context, generator); }

  void addTree(std::unique_ptr<SkeletonNode> root) {
    auto entry = std::make_unique<TreeEntry>();
    entry->root = std::move(root);
    std::unique_ptr<TreeEntry>* link = &context.trees;
    while (*link) link = &(*link)->next;
    *link = std::move(entry);
  }

  int count(const std::string& surface) const {
    int n = 0;
    for (const auto& p : foreground.polygons) n += p.surface == surface ? 1 : 0;
    return n;
  }

  RandomSource generator{30u};
  OutputContext context;
  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
};

// Trunk directions at the base: upright and leaning every way, up to 60°.
const Vec3 kTrunkDirections[] = {
    {0, 1, 0},  {0.5, 0.866, 0}, {-0.7, 0.7, 0}, {0, 0.7, -0.7},  {0, 0.5, 0.866},
    {0.6, 0.5, 0.6}, {-0.6, 0.5, 0.6}, {-0.6, 0.5, -0.6}, {0.6, 0.5, -0.6}, {0.1, 0.99, -0.05},
};

TEST_F(TubeOutputTest, TheTrunksLowestRingFacesTheJunctionsQuadrants) {
  for (const Vec3& direction : kTrunkDirections) {
    SCOPED_TRACE(::testing::Message() << direction.x << " " << direction.y << " " << direction.z);
    foreground.points.clear();
    const Vec3 base{0.3, 0.0, -0.2};
    auto trunk = chainOf({{base, 10.0}, {base + direction, 5.0}}, direction, true);
    const auto ring = writeTreeTubes(context, tubeSettings(context), mesh, *trunk, false, TreeFoot::Open);
    ASSERT_TRUE(ring.has_value());
    const double turn = rootSystemTurn(ring->frame);
    // Corner 2 towards +x −z, 3 towards −x −z, 0 towards −x +z, 1 towards +x +z.
    const double signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
      const Vec3 spoke = unturnedSpoke(pointAt(foreground, k), base, turn);
      EXPECT_GT(signs[k][0] * spoke.x, 0.0) << "corner " << k;
      EXPECT_GT(signs[k][1] * spoke.z, 0.0) << "corner " << k;
    }
  }
}

TEST_F(TubeOutputTest, TheTurnFollowsTheRingFrame) {
  for (double t : {0.0, 0.4, -1.2, 2.5}) {
    SegmentFrame frame;
    frame.axisY = rotateY(Vec3{-1, 0, 0}, t) * 3.0;
    EXPECT_NEAR(rootSystemTurn(frame), t, 1e-12);
  }
}

TEST_F(TubeOutputTest, EveryJunctionPolygonMeetsItsSocketsOnTheirSide) {
  for (const Vec3& direction : kTrunkDirections) {
    SCOPED_TRACE(::testing::Message() << direction.x << " " << direction.y << " " << direction.z);
    foreground.points.clear();
    foreground.polygons.clear();
    context.trees.reset();
    const Vec3 base{1.0, 0.0, 2.0};
    addTree(chainOf({{base, 10.0}, {base + direction, 5.0}, {base + direction * 2.0, 1.0}}, direction, true));
    writeTubeOutput(context, mesh, false);
    // The band: the last numberOfRoots + 1 polygons, each starting on trunk
    // corners (points 0 … 3) and ending on upper sockets.
    const std::size_t bandStart = foreground.polygons.size() - 6;
    for (std::size_t i = bandStart; i < foreground.polygons.size(); ++i) {
      const auto& p = foreground.polygons[i];
      const int trunkCorner = p.points[0];
      ASSERT_LT(trunkCorner, 4);
      const Vec3 corner = pointAt(foreground, trunkCorner) - base;
      const Vec3 socket = pointAt(foreground, p.points.back()) - base;
      EXPECT_GT(corner.x * socket.x + corner.z * socket.z, 0.0) << "polygon " << i;
      // The upper sockets lie one base radius below the trunk's base.
      EXPECT_LT(socket.y, 0.0);
    }
  }
}

TEST_F(TubeOutputTest, TheLowestTrunkCarriesTheRoots) {
  // A free-standing branch lowest of all, then two trunks.
  addTree(chainOf({{{-5, -1, 0}, 1.0}, {{-5, 0, 0}, 1.0}}, Vec3{0, 1, 0}));
  addTree(chainOf({{{3, 0, 0}, 8.0}, {{3, 2, 0}, 4.0}}, Vec3{0, 1, 0}, true));
  addTree(chainOf({{{-3, 0.5, 0}, 20.0}, {{-3, 2, 0}, 4.0}}, Vec3{0, 1, 0}, true));
  context.numberOfRoots = 3;  // a preset's value: five roots are built
  writeTubeOutput(context, mesh, false);

  EXPECT_EQ(count("GC_root"), 24 * 5);
  EXPECT_EQ(context.trunkBaseFactor, 8.0);
  // Every root point hangs below and around the trunk at x = 3.
  for (std::size_t i = 0; i < foreground.polygons.size(); ++i) {
    if (foreground.polygons[i].surface != "GC_root") continue;
    for (int point : foreground.polygons[i].points) {
      const Vec3 p = pointAt(foreground, point);
      EXPECT_LT(std::abs(p.x - 3.0), 1.5);
      EXPECT_LT(p.y, 0.0);
    }
  }
}

TEST_F(TubeOutputTest, WithoutATrunkThereAreNoRootsAndNoDraws) {
  addTree(chainOf({{{0, 0, 0}, 1.0}, {{0, 1, 0}, 1.0}}, Vec3{0, 1, 0}));
  const auto state = generator.state();
  writeTubeOutput(context, mesh, false);
  EXPECT_EQ(generator.state(), state);
  EXPECT_EQ(count("GC_root"), 0);
  // One ring step, the tip's cap and the closed foot: the foot of a tree
  // without roots is never left open.
  EXPECT_EQ(count("GC_trunk"), 4 + 4 + 4);
  EXPECT_FALSE(context.roots);
}

// Whole builds on the sample crowns.
struct BuildCase {
  const char* name;
  const char* crown;
  nlohmann::json params;
  bool twigs = false;
};

class SampleBuildTest : public ::testing::TestWithParam<BuildCase> {
 protected:
  static std::unique_ptr<FakeMesh> build(const BuildCase& c, std::int32_t renderType) {
    return buildSample(c.crown, c.params, renderType, c.name);
  }
};

TEST_P(SampleBuildTest, TubesAreFiniteWithRootsUnderOneTrunk) {
  const auto faces = build(GetParam(), kRenderPolygonal);
  ASSERT_FALSE(faces->polygons.empty());
  EXPECT_TRUE(allFinite(*faces));
  int roots = 0;
  const std::set<std::string> surfaces{"GC_root", "GC_trunk", "GC_twig"};
  for (const auto& p : faces->polygons) {
    EXPECT_EQ(p.type, GC_TYPE_FACE);
    EXPECT_TRUE(surfaces.count(p.surface));
    EXPECT_TRUE(p.points.size() == 3 || p.points.size() == 4);
    roots += p.surface == "GC_root" ? 1 : 0;
  }
  EXPECT_EQ(roots, 24 * 5);
  int twigs = 0;
  for (const auto& p : faces->polygons) twigs += p.surface == "GC_twig" ? 1 : 0;
  EXPECT_EQ(twigs > 0, GetParam().twigs);
  for (const auto& m : faces->maps) {
    if (m.name == "GC_range" || m.name == "GC_thick") {
      EXPECT_GE(m.values[0], -1.0f);
      EXPECT_LE(m.values[0], 1.0f);
    }
  }

  // "SubD" builds the same tree, with patches.
  const auto patches = build(GetParam(), kRenderSubD);
  EXPECT_EQ(patches->points, faces->points);
  ASSERT_EQ(patches->polygons.size(), faces->polygons.size());
  for (std::size_t i = 0; i < faces->polygons.size(); ++i) {
    EXPECT_EQ(patches->polygons[i].type, GC_TYPE_PTCH);
    EXPECT_EQ(patches->polygons[i].points, faces->polygons[i].points);
    EXPECT_EQ(patches->polygons[i].tags, faces->polygons[i].tags);
  }
  EXPECT_EQ(patches->maps.size(), faces->maps.size());
}

const BuildCase kBuildCases[] = {
    {"round_defaults", "round.obj", nlohmann::json::object()},
    {"tall_twigs", "tall.obj", {{"twigType", 5}, {"twigCoverage", 0.5}, {"randomSeed", 4}}, true},
    {"broad_three_trunks", "broad.obj", {{"trunks", 3}, {"branches", 80}, {"randomSeed", 12}}},
    {"round_thin_trunk", "round.obj", {{"trunkThickType", 1}, {"trunkThickness", 0.002}, {"tipsThickness", 0.0}}},
    {"tall_side_twigs_crooked_roots",
     "tall.obj",
     {{"twigType", 6}, {"numberOfRoots", 5}, {"rootsCrookedness", 1.2}, {"rootsGravity", 0.0}},
     true},
};

INSTANTIATE_TEST_SUITE_P(Samples, SampleBuildTest, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gc::testing
