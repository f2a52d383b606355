// Tip distribution: candidates, draws, the tip node and the first step.

#include "growth/tip_distribution.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constants.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

// A unit square in the plane y = height, normal up, and records to tip.
struct TipFixture {
  explicit TipFixture(int tips, int polygonsWanted = 1, double height = 0.0)
      : polygons(std::make_unique<SourcePolygon[]>(static_cast<size_t>(polygonsWanted))),
        polygonCount(polygonsWanted),
        records(std::make_unique<BranchRecord[]>(static_cast<size_t>(tips))),
        branches(tips) {
    for (int i = 0; i < polygonCount; ++i) {
      fillPolygon(polygons[i], {{0, height, 0}, {1, height, 0}, {1, height, 1}, {0, height, 1}}, {0, 1, 0});
    }
    instance.branches = tips;
    instance.backgroundTop = 4.0;
  }

  // Distributes and returns the number of raw draws it took.
  std::int64_t distribute(std::uint32_t seed = 7) {
    RandomSource generator(seed);
    distributeTips(std::span<BranchRecord>(records.get(), static_cast<size_t>(branches)), polygons.get(),
                   polygonCount, growthSettings(instance), generator, SearchMode::Indexed);
    return drawsBetween(seed, generator.state());
  }

  std::unique_ptr<SourcePolygon[]> polygons;
  int polygonCount;
  std::unique_ptr<BranchRecord[]> records;
  int branches;
  ToolInstance instance = kDefaultToolInstance;
};

TEST(DistributeTips, EveryCandidateAfterTheLastTestedOneIsTakenUntested) {
  // A spacing far larger than the square: every tested candidate of the second
  // tip fails, so it tries iterations tested candidates and takes one more.
  for (int iterations : {1, 2, 5, 10}) {
    TipFixture f(2);
    f.instance.iterations = iterations;
    f.instance.distributionPower = 1000.0;
    f.instance.tipsJitter = 0.0;
    // First tip: one candidate (x and z). Second: iterations + 1 candidates.
    EXPECT_EQ(f.distribute(), 2 + 2 * (iterations + 1)) << iterations;
  }
}

TEST(DistributeTips, DrawsPerTipFollowThePolygonCountJitterAndRandomRejection) {
  const struct {
    const char* name;
    int polygons;
    double jitter;
    int spacingTest;
    int drawsPerTip;
  } cases[] = {
      {"one polygon, no jitter: x and z only", 1, 0.0, 0, 2},
      {"one polygon, jitter", 1, 0.1, 0, 3},
      {"two polygons: a polygon draw first", 2, 0.0, 0, 3},
      {"two polygons and jitter", 2, 0.1, 0, 4},
      {"random rejection: one more draw per tested candidate", 1, 0.0, 1, 3},
  };
  for (const auto& c : cases) {
    TipFixture f(3, c.polygons);
    f.instance.distributionPower = 0.0;  // no spacing: the first candidate passes
    f.instance.tipsJitter = c.jitter;
    f.instance.tipSpacingTest = c.spacingTest;
    // Seed 7 rejects none of the candidates at random.
    EXPECT_EQ(f.distribute(), 3 * c.drawsPerTip) << c.name;
  }
}

TEST(DistributeTips, WithoutJitterTipsLieOnThePolygon) {
  TipFixture f(20, 1, 2.0);
  f.instance.tipsJitter = 0.0;
  f.distribute();
  for (int i = 0; i < f.branches; ++i) {
    const Vec3 p = f.records[i].head->position;
    EXPECT_EQ(p.y, 2.0);
    EXPECT_GE(p.x, 0.0);
    EXPECT_LE(p.x, 1.0);
    EXPECT_GE(p.z, 0.0);
    EXPECT_LE(p.z, 1.0);
  }
}

TEST(DistributeTips, TheTipNodeStartsThePathAlone) {
  TipFixture f(2);
  f.instance.branchThickness = 0.07;
  f.distribute();
  for (int i = 0; i < f.branches; ++i) {
    const BranchRecord& r = f.records[i];
    ASSERT_TRUE(r.head);
    EXPECT_EQ(r.tail, r.head.get());
    EXPECT_FALSE(r.head->next);
    EXPECT_EQ(r.head->direction, (Vec3{-0.0, -1.0, -0.0}));
    EXPECT_EQ(r.head->thickness, 0.07);
    EXPECT_EQ(r.head->stepIndex, 0);
    EXPECT_EQ(r.thickness, 0.07);
    EXPECT_EQ(r.tipNormal, (Vec3{0, 1, 0}));
    EXPECT_EQ(r.segmentsGrown, 0);
  }
}

TEST(DistributeTips, TheCrownTestIsStrict) {
  // Tips at y = 2 without jitter, backgroundTop 4.
  const struct {
    double treeCenter;
    double branchBend;
    int crown;
    Vec3 direction;
  } cases[] = {
      {0.5, 0.1, 0, {0, 1, 0}},   // 0.5 × 4 = 2 is not below 2
      {0.5, -0.3, 0, {0, -1, 0}},
      {0.5, 0.0, 0, {0, 0, 0}},
      {0.49, 0.1, 1, {0, 0, 0}},  // a crown record keeps (0, 0, 0)
  };
  for (const auto& c : cases) {
    TipFixture f(1, 1, 2.0);
    f.instance.tipsJitter = 0.0;
    f.instance.treeCenter = c.treeCenter;
    f.instance.branchBend = c.branchBend;
    f.distribute();
    EXPECT_EQ(f.records[0].crown, c.crown) << c.treeCenter << " " << c.branchBend;
    EXPECT_EQ(f.records[0].direction, c.direction) << c.treeCenter << " " << c.branchBend;
  }
}

TEST(DistributeTips, TheFirstStepCoversSeventyPercentOfTheReachInSegmentsSteps) {
  // A tip below the crown with branchBend −0.3: c = cos(6/π) × 0.3, the reach
  // L = √(m² + h²) with m = c·h/2; with segments 8 and qualityShift 2 the
  // step is L / G × 0.7, G the sum of the q-series.
  TipFixture f(1, 1, 1.0);
  f.instance.tipsJitter = 0.0;
  f.instance.branchBend = -0.3;
  fillPolygon(f.polygons[0], {{3, 1, 0}, {4, 1, 0}, {4, 1, 1}, {3, 1, 1}}, {0, 1, 0});
  f.distribute();
  const Vec3 p = f.records[0].head->position;
  const double h = std::sqrt(p.x * p.x + p.z * p.z);
  const double c = std::cos(6.0 / kPi) * 0.3;
  const double m = c * h / 2;
  const double q = 2.0 / 8 + 1;
  const double g = (1 - std::pow(q, 8)) / (1 - q);
  EXPECT_EQ(f.records[0].step, (std::sqrt(m * m + h * h) / g) * 0.7);
  EXPECT_EQ(f.records[0].crown, 0);
}

TEST(DistributeTips, AShortReachIsRaisedToTheLowerBound) {
  // A tip next to the axis reaches almost nothing: the step becomes
  // 0.2 × backgroundTop / (2 × segments).
  TipFixture f(1, 1, 1.0);
  f.instance.tipsJitter = 0.0;
  fillPolygon(f.polygons[0], {{0, 1, 0}, {0.001, 1, 0}, {0.001, 1, 0.001}, {0, 1, 0.001}}, {0, 1, 0});
  f.distribute();
  EXPECT_EQ(f.records[0].step, 0.2 * 4.0 / (2 * 8));
}

// 64-bit FNV-1a over the bits of every tip position, in record order.
std::uint64_t tipDigest(const TipFixture& f) {
  std::uint64_t hash = 14695981039346656037ull;
  for (int k = 0; k < f.branches; ++k) {
    const Vec3& p = f.records[k].head->position;
    for (const double c : {p.x, p.y, p.z}) {
      const auto bits = std::bit_cast<std::uint64_t>(c);
      for (int b = 0; b < 64; b += 8) {
        hash ^= (bits >> b) & 0xFF;
        hash *= 1099511628211ull;
      }
    }
  }
  return hash;
}

TEST(DistributeTips, TipsOnPolygonsOfManyVerticesAreTheRecordedOnes) {
  // A concave star of 2000 vertices, where a chord line meets many edges, a
  // tilted ring of 300 and a triangle; the digest was recorded when each tip
  // still laid its polygon flat for itself and scanned every edge.
  TipFixture f(400, 3);
  std::vector<Vec3> star;
  for (int k = 0; k < 2000; ++k) {
    const double angle = 2 * kPi * k / 2000;
    const double radius = k % 2 ? 3.0 : 1.7 + 0.01 * (k % 5);
    star.push_back({radius * std::cos(angle), 5 + 0.2 * std::sin(3 * angle), radius * std::sin(angle)});
  }
  std::vector<Vec3> ring;
  for (int k = 0; k < 300; ++k) {
    const double angle = 2 * kPi * k / 300;
    ring.push_back({2 * std::cos(angle), 2 + std::sin(angle), 1.5 * std::sin(angle)});
  }
  fillPolygon(f.polygons[0], star, {0, 1, 0});
  fillPolygon(f.polygons[1], ring, normalized(Vec3{0, -1.5, 1}));
  fillPolygon(f.polygons[2], {{0, 1, 0}, {1, 1, 0}, {0, 2, 1}}, normalized(Vec3{0, 1, -1}));
  f.instance.tipSpacingTest = 1;
  f.distribute(31);
  EXPECT_EQ(tipDigest(f), 0x974eb9f41243a51aull) << std::hex << tipDigest(f);
}

}  // namespace
}  // namespace gc::testing
