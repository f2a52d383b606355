/*
 * Checks how a frame derives yaw, pitch and roll from two axes and uses them to carry points
 * between local and world space. The axes are set first and computeAngles must run before any
 * turn, which is why the tests build their frames through one helper. toWorld turns points in
 * place and then adds the origin; toLocal undoes both with the same origin. The axes need be
 * neither unit length nor perpendicular.
 */
#include "geometry/segment_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/random_source.h"

namespace gc {
namespace {

// Takes the axes as given, without normalizing them, so the tests can pass parallel or zero axes
// too.
SegmentFrame frameOf(Vec3 x, Vec3 y) {
  SegmentFrame f;
  f.axisX = x;
  f.axisY = y;
  f.computeAngles();
  return f;
}

void expectNear(const Vec3& got, const Vec3& want, double tolerance = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(SegmentFrame, AnglesOfSpecialAxes) {
  struct Case {
    Vec3 x, y;
    double yaw, pitch, roll;
  };
  // An x axis of (0, 1, 0) needs no yaw but a pitch of −π/2, and y along (1, 0, 0) then gives a
  // roll of −π. Parallel or zero axes leave a direction undefined and must still give zero angles,
  // not NaN.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 0.0, -0.0, -0.0},
      {{0, 0, 1}, {0, 1, 0}, std::atan2(1.0, 0.0), -0.0, -0.0},
      {{0, 1, 0}, {1, 0, 0}, 0.0, -std::atan2(1.0, 0.0), -std::atan2(0.0, -1.0)},
      {{1, 0, 0}, {2, 0, 0}, 0.0, -0.0, -0.0},  // parallel axes: roll's atan2(0, 0)
      {{0, 0, 0}, {0, 1, 0}, 0.0, -0.0, -0.0},
  };
  for (const auto& c : cases) {
    const SegmentFrame f = frameOf(c.x, c.y);
    // −0.0 == 0.0 holds, so the signs of the zeros in the table are not checked here.
    EXPECT_EQ(f.yaw, c.yaw);
    EXPECT_EQ(f.pitch, c.pitch);
    EXPECT_NEAR(f.roll, c.roll, 1e-15);
  }
}

TEST(SegmentFrame, IdentityFrameOnlyShifts) {
  const SegmentFrame f = frameOf({1, 0, 0}, {0, 1, 0});
  Vec3 p[] = {{1, 2, 3}};
  f.toWorld(p, 1, {10, 20, 30});
  EXPECT_EQ(p[0], (Vec3{11, 22, 33}));
  f.toLocal(p, 1, {10, 20, 30});
  EXPECT_EQ(p[0], (Vec3{1, 2, 3}));
}

TEST(SegmentFrame, ToWorldMapsLocalAxes) {
  const SegmentFrame f = frameOf({0, 0, 1}, {0, 1, 0});
  Vec3 p[] = {{1, 0, 0}, {0, 0, 1}};
  f.toWorld(p, 2, {});
  expectNear(p[0], {0, 0, 1});
  // Local z is x cross y: (0, 0, 1) × (0, 1, 0) = (−1, 0, 0).
  expectNear(p[1], {-1, 0, 0});

  const SegmentFrame up = frameOf({0, 1, 0}, {1, 0, 0});
  Vec3 q[] = {{1, 0, 0}};
  up.toWorld(q, 1, {});
  expectNear(q[0], {0, 1, 0});
}

TEST(SegmentFrame, CountZeroChangesNothing) {
  const SegmentFrame f = frameOf({0, 0, 1}, {0, 1, 0});
  Vec3 p[] = {{1, 2, 3}};
  f.toWorld(p, 0, {5, 5, 5});
  f.toLocal(p, 0, {5, 5, 5});
  EXPECT_EQ(p[0], (Vec3{1, 2, 3}));
}

TEST(SegmentFrame, ToLocalUndoesToWorldOnRandomFrames) {
  RandomSource random(2024);
  auto v = [&] { return Vec3{random.realBetween(-5, 5), random.realBetween(-5, 5), random.realBetween(-5, 5)}; };
  for (int trial = 0; trial < 200; ++trial) {
    // The two axes are drawn independently, so they are generally skew; the round trip must hold
    // for them as well.
    const SegmentFrame f = frameOf(v(), v());
    const Vec3 origin = v();
    std::vector<Vec3> points = {v(), v(), v()};
    const std::vector<Vec3> original = points;
    f.toWorld(points.data(), 3, origin);
    f.toLocal(points.data(), 3, origin);
    for (size_t i = 0; i < points.size(); ++i) expectNear(points[i], original[i], 1e-9);
  }
}

TEST(SegmentFrame, FrameIsRightHanded) {
  const Vec3 x{1, 2, 3}, y{0, 1, -1};
  const SegmentFrame f = frameOf(x, y);
  Vec3 p[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  f.toWorld(p, 3, {});
  const Vec3 ux = normalized(x);
  // Removes from y its part along x before normalizing: here y + x/14 = (1/14, 8/7, −11/14), which
  // is perpendicular to (1, 2, 3). The frame keeps the direction of x and bends y to fit.
  const Vec3 uy = normalized(y - ux * (ux.x * y.x + ux.y * y.y + ux.z * y.z));
  expectNear(p[0], ux);
  expectNear(p[1], uy);
  expectNear(p[2], cross(ux, uy));
}

}  // namespace
}  // namespace gc
