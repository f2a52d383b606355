#include "geometry/frame_turns.h"

#include <cmath>

namespace gc {

FrameTurns::Turn FrameTurns::turnOf(double angle) { return {std::cos(angle), std::sin(angle), angle == 0.0}; }

// The negated angles get cosines and sines of their own: the trigonometric
// functions need not be exactly even and odd.
FrameTurns::FrameTurns(const SegmentFrame& frame)
    : roll_(turnOf(frame.roll)), pitch_(turnOf(frame.pitch)), yaw_(turnOf(frame.yaw)),
      backYaw_(turnOf(-frame.yaw)), backPitch_(turnOf(-frame.pitch)), backRoll_(turnOf(-frame.roll)) {}

Vec3 FrameTurns::toWorld(const Vec3& p) const {
  Vec3 q = roll_.zero ? p : rotateXBy(p, roll_.c, roll_.s);
  q = pitch_.zero ? q : rotateZBy(q, pitch_.c, pitch_.s);
  return rotateYBy(q, yaw_.c, yaw_.s);
}

Vec3 FrameTurns::toLocal(const Vec3& p) const {
  Vec3 q = rotateYBy(p, backYaw_.c, backYaw_.s);
  q = backPitch_.zero ? q : rotateZBy(q, backPitch_.c, backPitch_.s);
  return backRoll_.zero ? q : rotateXBy(q, backRoll_.c, backRoll_.s);
}

}  // namespace gc
