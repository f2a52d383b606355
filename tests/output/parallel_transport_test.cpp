// Frames carried along a tube by the smallest rotation between tangents.

#include "output/parallel_transport.h"

#include <cmath>

#include <gtest/gtest.h>

namespace gc::testing {
namespace {

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

SegmentFrame upright() {
  SegmentFrame f;
  f.axisX = {0, 1, 0};
  f.axisY = {-1, 0, 0};
  f.axisZ = {0, 0, 1};
  return f;
}

TEST(ParallelTransportTest, ABendInAPlaneKeepsTheAxisAcrossIt) {
  // Bending from +y toward +x turns about z: axisZ stays, axisY follows.
  const Vec3 tangent = normalized({1, 1, 0});
  const SegmentFrame f = transportFrame(upright(), tangent);
  EXPECT_NEAR(length(f.axisZ - Vec3{0, 0, 1}), 0.0, 1e-15);
  EXPECT_NEAR(length(f.axisY - normalized({-1, 1, 0})), 0.0, 1e-15);
}

TEST(ParallelTransportTest, FramesStayOrthonormalAlongAWindingPath) {
  SegmentFrame f = upright();
  for (int k = 0; k < 200; ++k) {
    const double t = k * 0.1;
    const Vec3 tangent = normalized({std::sin(t), 1.0, std::cos(t * 1.3)});
    const Vec3 before = f.axisY;
    const Vec3 from = f.axisX;
    f = transportFrame(f, tangent);
    EXPECT_NEAR(length(f.axisY), 1.0, 1e-12);
    EXPECT_NEAR(dot(f.axisX, f.axisY), 0.0, 1e-12);
    EXPECT_NEAR(length(f.axisZ - cross(f.axisX, f.axisY)), 0.0, 1e-15);
    // axisY turns no further than the tangent does.
    EXPECT_LE(std::acos(std::min(1.0, dot(before, f.axisY))), std::acos(std::min(1.0, dot(from, tangent))) + 1e-9);
  }
}

TEST(ParallelTransportTest, OppositeAndZeroTangents) {
  const SegmentFrame back = transportFrame(upright(), {0, -1, 0});
  EXPECT_EQ(back.axisY, (Vec3{-1, 0, 0}));
  EXPECT_NEAR(length(back.axisZ - Vec3{0, 0, -1}), 0.0, 1e-15);
  const SegmentFrame same = transportFrame(upright(), Vec3{});
  EXPECT_EQ(same.axisX, (Vec3{0, 1, 0}));
  EXPECT_EQ(same.axisY, (Vec3{-1, 0, 0}));
}

}  // namespace
}  // namespace gc::testing
