// A frame's turns computed once turn points to the very bits the turns by
// angle give, signs of zeros included.

#include "geometry/frame_turns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/random_source.h"

namespace gc {
namespace {

// The turns by angle, one rotation after another.
Vec3 worldByAngles(const SegmentFrame& f, const Vec3& p) { return rotateY(rotateZ(rotateX(p, f.roll), f.pitch), f.yaw); }
Vec3 localByAngles(const SegmentFrame& f, const Vec3& p) {
  return rotateX(rotateZ(rotateY(p, -f.yaw), -f.pitch), -f.roll);
}

void expectSameBits(const Vec3& got, const Vec3& want) {
  for (const auto& [g, w] : {std::pair{got.x, want.x}, {got.y, want.y}, {got.z, want.z}}) {
    EXPECT_EQ(g, w);
    EXPECT_EQ(std::signbit(g), std::signbit(w));
  }
}

TEST(FrameTurnsTest, TurnsLikeTheRotationsByAngle) {
  RandomSource random(77);
  auto draw = [&] { return Vec3{random.realBetween(-3, 3), random.realBetween(-3, 3), random.realBetween(-3, 3)}; };
  std::vector<SegmentFrame> frames;
  // Axes with zero angles (rotations about x and z then do nothing) and zeros of both signs.
  for (const auto& [x, y] : std::vector<std::pair<Vec3, Vec3>>{
           {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {-1, 0, 0}}, {{0, 0, -1}, {0, -0.0, 1}}, {{-1, -0.0, 0}, {0, 1, -0.0}}}) {
    SegmentFrame f;
    f.axisX = x;
    f.axisY = y;
    f.computeAngles();
    frames.push_back(f);
  }
  frames.emplace_back();  // never computed: all angles 0
  for (int i = 0; i < 100; ++i) {
    SegmentFrame f;
    f.axisX = draw();
    f.axisY = draw();
    f.computeAngles();
    frames.push_back(f);
  }
  const std::vector<Vec3> points{{0, 0, 0}, {-0.0, 0, -0.0}, {0, 1, 0}, {1, -0.0, 0}, {0.25, -3, 7}};
  for (const SegmentFrame& f : frames) {
    const FrameTurns turns(f);
    std::vector<Vec3> all = points;
    for (int i = 0; i < 5; ++i) all.push_back(draw());
    for (const Vec3& p : all) {
      expectSameBits(turns.toWorld(p), worldByAngles(f, p));
      expectSameBits(turns.toLocal(p), localByAngles(f, p));
      // The frame's own turns go through the same steps and add the origin.
      Vec3 world = p;
      f.toWorld(&world, 1, Vec3{});
      expectSameBits(world, worldByAngles(f, p) + Vec3{});
    }
  }
}

}  // namespace
}  // namespace gc
