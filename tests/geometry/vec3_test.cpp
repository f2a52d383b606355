/*
 * Pins down the vector arithmetic that other geometry builds on: division and normalizing at zero
 * length, exact angles, the sense of the rotations and what happens to signed zeros. Results are
 * compared exactly wherever callers could notice a changed last bit, and with a tolerance only
 * where a quarter turn leaves a rounding residue.
 */
#include "geometry/vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gc {
namespace {

void expectNear(const Vec3& got, const Vec3& want, double tolerance = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(Vec3, ExactZeroRules) {
  EXPECT_EQ(normalized(Vec3{}), Vec3{});
  EXPECT_EQ(normalized(Vec3{0, 3, 4}), (Vec3{0, 0.6, 0.8}));
  // Division by zero of either sign gives the zero vector instead of infinities or NaN.
  EXPECT_EQ((Vec3{1, 2, 3} / 0.0), Vec3{});
  EXPECT_EQ((Vec3{1, 2, 3} / -0.0), Vec3{});
  // A tiny vector whose squares underflow to 0 has length 0 exactly.
  EXPECT_EQ(normalized(Vec3{1e-200, 0, 0}), Vec3{});
}

// One differing component is enough for !=, and −0 counts as equal to 0.
TEST(Vec3, DiffersFromScalar) {
  EXPECT_FALSE((Vec3{2, 2, 2} != 2.0));
  EXPECT_TRUE((Vec3{2, 2, 3} != 2.0));
  EXPECT_FALSE((Vec3{-0.0, 0.0, -0.0} != 0.0));
}

TEST(Vec3, AngleBetween) {
  struct Case {
    Vec3 a, b;
    double expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 0}, 0.0},
      {{1, 1, 1}, {-1, -1, -1}, kPi},
      {{1, 0, 0}, {0, 1, 0}, std::acos(0.0)},
      {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0.0},
      {{3, 0, 0}, {-2, 0, 0}, kPi},
  };
  // Exact equality matters at the ends: a cosine rounded slightly beyond ±1 would make acos return
  // NaN instead of 0 or π.
  for (const auto& c : cases) EXPECT_EQ(angleBetween(c.a, c.b), c.expected);
}

TEST(Vec3, CrossAndMeasures) {
  EXPECT_EQ(cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ(length(Vec3{2, 3, 6}), 7.0);
  EXPECT_EQ(distance(Vec3{1, 1, 1}, Vec3{3, 4, 7}), 7.0);
}

TEST(Vec3, RotationsTurnByMinusT) {
  expectNear(rotateZ({1, 0, 0}, kHalfPi), {0, -1, 0});
  expectNear(rotateX({0, 1, 0}, kHalfPi), {0, 0, -1});
  expectNear(rotateY({1, 0, 0}, kHalfPi), {0, 0, 1});
  // The cosine of the rounded π/2 is tiny but not 0, and the rotation must keep it rather than
  // snap it to 0.
  EXPECT_EQ(rotateZ({1, 0, 0}, kHalfPi).x, std::cos(kHalfPi));
}

TEST(Vec3, ZeroTurnKeepsOperandExceptRotateY) {
  const Vec3 a{-0.0, 5.0, -3.0};
  const Vec3 x = rotateX(a, 0.0);
  // Evaluating the turn would give −0·1 + 5·0 = +0, so the surviving sign shows that a zero angle
  // returns the operand untouched.
  const Vec3 z = rotateZ(a, 0.0);
  EXPECT_TRUE(std::signbit(x.x) && std::signbit(z.x));
  // rotateY evaluates: −0·1 − (−3)·0 = −0 + 0 = +0.
  const Vec3 y = rotateY(a, 0.0);
  EXPECT_FALSE(std::signbit(y.x));
  EXPECT_EQ(y.z, -3.0);
}

TEST(Vec3, ScaleAndDivideAreComponentWise) {
  // 0.1 * 3 is not the double nearest 0.3, so the expected value is written as the product.
  EXPECT_EQ((Vec3{1, 2, 3} * 0.1), (Vec3{0.1, 0.2, 0.1 * 3}));
  EXPECT_EQ((Vec3{1, 2, 3} / 3.0), (Vec3{1.0 / 3, 2.0 / 3, 1.0}));
  Vec3 a{1, 2, 3};
  a += Vec3{1, 1, 1};
  EXPECT_EQ(a, (Vec3{2, 3, 4}));
  EXPECT_EQ((-Vec3{1, -2, 0}), (Vec3{-1, 2, -0.0}));
  EXPECT_EQ(Vec3::fill(2.5), (Vec3{2.5, 2.5, 2.5}));
}

}  // namespace
}  // namespace gc
