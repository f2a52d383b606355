// Ring planes along a chain: bisectors where the chain bends, and rings left
// out where neighbours would cross.

#include "output/ring_centreline.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace gc::testing {
namespace {

std::vector<CentrelineRing> ringCentreline(const std::vector<Vec3>& centres, const std::vector<double>& radii,
                                           const Vec3& firstTangent) {
  std::vector<CentrelineRing> rings{{7, Vec3{1, 2, 3}}};  // replaced, not added to
  gc::ringCentreline(centres, radii, firstTangent, rings);
  return rings;
}

std::vector<std::size_t> nodesOf(const std::vector<CentrelineRing>& rings) {
  std::vector<std::size_t> out;
  for (const auto& r : rings) out.push_back(r.node);
  return out;
}

TEST(RingCentrelineTest, GentleBendsKeepEveryRingOnItsBisector) {
  const std::vector<Vec3> centres{{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {1, 3, 0}};
  const auto rings = ringCentreline(centres, {0.1, 0.1, 0.1, 0.1}, Vec3{});
  ASSERT_EQ(nodesOf(rings), (std::vector<std::size_t>{0, 1, 2, 3}));
  const Vec3 diagonal = normalized({1, 1, 0});
  const Vec3 expected[] = {{0, 1, 0}, normalized(Vec3{0, 1, 0} + diagonal), normalized(diagonal + Vec3{0, 1, 0}),
                           {0, 1, 0}};
  for (std::size_t k = 0; k < rings.size(); ++k) {
    EXPECT_NEAR(length(rings[k].tangent - expected[k]), 0.0, 1e-15) << k;
  }
}

TEST(RingCentrelineTest, AFixedFirstTangentIsKept) {
  const auto rings = ringCentreline({{0, 0, 0}, {0.2, 1, 0}}, {0.1, 0.1}, Vec3{0, 1, 0});
  EXPECT_EQ(rings[0].tangent, (Vec3{0, 1, 0}));
  EXPECT_NEAR(length(rings[1].tangent - normalized({0.2, 1, 0})), 0.0, 1e-15);
}

TEST(RingCentrelineTest, RingsTooCloseForTheirRadiusAtABendAreLeftOut) {
  struct Case {
    const char* name;
    std::vector<Vec3> centres;
    double radius;
    std::vector<std::size_t> kept;
  };
  const Case cases[] = {
      {"a thin tube keeps its corner", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0.1, {0, 1, 2}},
      {"a thick tube drops it", {{0, 0, 0}, {0, 0.1, 0}, {1, 0.1, 0}}, 0.2, {0, 2}},
      {"the last ring stays", {{0, 0, 0}, {0, 1, 0}, {0, 1, 0.05}}, 0.2, {0, 2}},
      {"a zero segment counts as crossing", {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 2, 0}}, 0.1, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> radii(c.centres.size(), c.radius);
    EXPECT_EQ(nodesOf(ringCentreline(c.centres, radii, Vec3{})), c.kept);
  }
}

TEST(RingCentrelineTest, AChainFoldingBackKeepsATangent) {
  const auto rings = ringCentreline({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0.0, 0.0, 0.0}, Vec3{});
  for (const auto& r : rings) EXPECT_NEAR(length(r.tangent), 1.0, 1e-15);
}

}  // namespace
}  // namespace gc::testing
