#pragma once

#include "geometry/segment_frame.h"
#include "geometry/vec3.h"

namespace gc {

// FrameTurns: the turns of a SegmentFrame with their cosines and sines
// computed once, for turning many vectors one at a time.
//
// toWorld and toLocal give exactly what the frame's own toWorld and toLocal
// give for one point about a zero origin (toWorld then adds the origin).
class FrameTurns {
 public:
  explicit FrameTurns(const SegmentFrame& frame);

  // roll about x, then pitch about z, then yaw about y.
  Vec3 toWorld(const Vec3& p) const;
  // −yaw about y, then −pitch about z, then −roll about x.
  Vec3 toLocal(const Vec3& p) const;

 private:
  // The cosine and sine of one angle, and whether the angle is exactly 0
  // (rotations about x and z then leave their operand untouched).
  struct Turn {
    double c = 1.0;
    double s = 0.0;
    bool zero = true;
  };
  static Turn turnOf(double angle);

  Turn roll_, pitch_, yaw_;           // toWorld
  Turn backYaw_, backPitch_, backRoll_;  // toLocal
};

}  // namespace gc
