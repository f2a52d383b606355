// The square cross-section of a tube: corner order and the optional turns.

#include "output/square_ring.h"

#include <array>

#include <gtest/gtest.h>

#include "geometry/constants.h"

namespace gc::testing {
namespace {

TEST(SquareRingTest, CornersGoAroundTheSegmentInTheFixedOrder) {
  std::array<Vec3, 4> ring;
  makeSquareRing(ring, 2.0, 3.0, 0.0, 0.0);
  EXPECT_EQ(ring[0], (Vec3{0.0, 3.0, 2.0}));
  EXPECT_EQ(ring[1], (Vec3{0.0, -3.0, 2.0}));
  EXPECT_EQ(ring[2], (Vec3{0.0, -3.0, -2.0}));
  EXPECT_EQ(ring[3], (Vec3{0.0, 3.0, -2.0}));
  // Zero angles leave the zeros unsigned.
  for (const Vec3& corner : ring) EXPECT_FALSE(std::signbit(corner.x));
}

TEST(SquareRingTest, TurnsAboutZThenY) {
  std::array<Vec3, 4> ring;
  makeSquareRing(ring, 1.0, 1.0, kHalfPi, kHalfPi);
  // (0, 1, 1) → rotateZ by π/2 → (1, 0, 1) → rotateY by π/2 → (−1, 0, 1).
  EXPECT_NEAR(ring[0].x, -1.0, 1e-12);
  EXPECT_NEAR(ring[0].y, 0.0, 1e-12);
  EXPECT_NEAR(ring[0].z, 1.0, 1e-12);
}

}  // namespace
}  // namespace gc::testing
