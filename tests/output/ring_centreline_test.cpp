// Ring planes along a chain: bisectors where the chain bends, and rings left
// out where neighbours would cross.

#include "output/ring_centreline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/random_source.h"

namespace gc::testing {
namespace {

// Checks which nodes of a chain keep a ring and which way each kept ring faces. The wrapper here
// turns the output parameter into a return value and hands in a stale ring first, so results left
// over from an earlier call would show. Small chains have hand-worked answers, with nodesOf
// reducing the rings to their node indices. Random chains are compared with ringsStartingOver, a
// slow search that recomputes everything after each removal.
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

// An end ring faces along its single segment and an inner ring along the normalised sum of its two
// unit segment directions. At node 1 that is (0, 1) plus (0.707, 0.707), which is 22.5 degrees
// from +y. The zero first tangent means that none is fixed.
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

// A nonzero first tangent overrides the direction of the first segment, here (0.2, 1, 0), while
// the last ring still follows that segment.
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
  // At a right-angled corner the tilt between neighbouring rings is 45 degrees, so the clearance
  // needed equals the radius. The thin tube has a step of 1 against 0.1 and keeps node 1; the
  // thick one has 0.1 against 0.2 and loses it. In the third case nodes 1 and 2 cross, and the
  // earlier one goes because the last ring must stay. In the fourth the travel between nodes 1 and
  // 2 is 0, which is not greater than 0, so node 2 goes.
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

// At the fold the directions up and down sum to zero, so the bisector has no length and a fallback
// must supply the tangent. Once the middle ring is dropped, both remaining rings share one point
// and have no segment direction either.
TEST(RingCentrelineTest, AChainFoldingBackKeepsATangent) {
  const auto rings = ringCentreline({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0.0, 0.0, 0.0}, Vec3{});
  for (const auto& r : rings) EXPECT_NEAR(length(r.tangent), 1.0, 1e-15);
}

// The rings as found by starting over after every ring left out: every
// tangent found anew and every pair tested from the first.
std::vector<CentrelineRing> ringsStartingOver(const std::vector<Vec3>& centres, const std::vector<double>& radii,
                                              const Vec3& firstTangent) {
  // A ring's corners lie its radius times the square root of 2 from its centre, so they lean
  // towards the other plane by at most that times the sine of the tilt. Each centre must clear the
  // other ring's plane by more than this lean. A clearance of exactly zero counts as crossing.
  const auto crossing = [](const Vec3& ca, const Vec3& na, double ra, const Vec3& cb, const Vec3& nb, double rb) {
    const Vec3 travel = cb - ca;
    const double c = na.x * nb.x + na.y * nb.y + na.z * nb.z;
    const double sine = std::sqrt(std::max(0.0, 1.0 - c * c));
    const double aheadOfA = (travel.x * na.x + travel.y * na.y + travel.z * na.z) - rb * std::sqrt(2.0) * sine;
    const double behindB = (travel.x * nb.x + travel.y * nb.y + travel.z * nb.z) - ra * std::sqrt(2.0) * sine;
    return !(aheadOfA > 0.0 && behindB > 0.0);
  };
  std::vector<std::size_t> kept(centres.size());
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
  std::vector<CentrelineRing> rings;
  for (;;) {
    rings.assign(kept.size(), CentrelineRing{});
    Vec3 previous = firstTangent;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const Vec3 in = k > 0 ? normalized(centres[kept[k]] - centres[kept[k - 1]]) : Vec3{};
      const Vec3 out = k + 1 < kept.size() ? normalized(centres[kept[k + 1]] - centres[kept[k]]) : Vec3{};
      Vec3 tangent = k == 0 && firstTangent != 0.0 ? firstTangent : normalized(in + out);
      // The fallbacks run in order: the arriving segment, the previous ring's tangent, then +y.
      // The last one is reached when no direction has been seen so far, as with two equal points
      // and no fixed start.
      if (tangent == Vec3{}) tangent = in != 0.0 ? in : previous;
      if (tangent == Vec3{}) tangent = Vec3{0.0, 1.0, 0.0};
      rings[k] = {kept[k], tangent};
      previous = tangent;
    }
    // Two rings are never reduced further. With a fixed start, the last ring takes the start's
    // tangent if that alone uncrosses them: for a start of +y, a step of (1, 0.1, 0) and radius
    // 0.2, the tilted rings cross but parallel ones are 0.1 apart.
    if (kept.size() <= 2) {
      const std::size_t last = kept.back();
      if (kept.size() == 2 && firstTangent != 0.0 &&
          crossing(centres[0], rings[0].tangent, radii[0], centres[last], rings[1].tangent, radii[last]) &&
          !crossing(centres[0], firstTangent, radii[0], centres[last], firstTangent, radii[last])) {
        rings[1].tangent = firstTangent;
      }
      return rings;
    }
    // Zero can stand for nothing to drop because ring 0 is never dropped: at least three rings
    // remain here, so a crossing of the first pair removes ring 1.
    std::size_t drop = 0;
    for (std::size_t k = 0; k + 1 < kept.size() && drop == 0; ++k) {
      const std::size_t a = kept[k], b = kept[k + 1];
      if (crossing(centres[a], rings[k].tangent, radii[a], centres[b], rings[k + 1].tangent, radii[b])) {
        drop = k + 1 < kept.size() - 1 ? k + 1 : k;
      }
    }
    if (drop == 0) return rings;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

TEST(RingCentrelineTest, LeavingRingsOutOneByOneGivesWhatStartingOverGives) {
  // Crooked chains of short steps and thick rings, so that many rings are
  // left out, with repeated points (zero segments) and folds straight back.
  RandomSource random(31);
  for (int chain = 0; chain < 300; ++chain) {
    const int count = 2 + random.intBetween(0, 60);
    const double radius = 0.05 * random.intBetween(0, 20);
    std::vector<Vec3> centres{{0, 0, 0}};
    std::vector<double> radii{radius};
    for (int i = 1; i < count; ++i) {
      const int shape = random.intBetween(0, 9);
      // Braces evaluate the three draws from left to right, which keeps the chains repeatable.
      // They are drawn even when the shape then replaces the point.
      Vec3 next = centres.back() + Vec3{random.realBetween(-0.3, 0.3), random.realBetween(0, 1), random.realBetween(-0.3, 0.3)};
      if (shape == 0) next = centres.back();
      if (shape == 1 && i >= 2) next = centres[static_cast<std::size_t>(i - 2)];
      centres.push_back(next);
      radii.push_back(radius * random.realBetween(0.5, 1.0));
    }
    for (const Vec3 first : {Vec3{}, normalized(Vec3{0.2, 1, 0.1})}) {
      SCOPED_TRACE(::testing::Message() << "chain " << chain);
      const std::vector<CentrelineRing> want = ringsStartingOver(centres, radii, first);
      const std::vector<CentrelineRing> got = ringCentreline(centres, radii, first);
      ASSERT_EQ(nodesOf(got), nodesOf(want));
      for (std::size_t k = 0; k < got.size(); ++k) {
        // Comparing bytes is stricter than ==, since it also tells 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(&got[k].tangent, &want[k].tangent, sizeof(Vec3)), 0) << k;
      }
    }
  }
}

}  // namespace
}  // namespace gc::testing
