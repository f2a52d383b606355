#pragma once

#include "geometry/vec3.h"

namespace gc {

// SegmentFrame: a rigid orientation built from two directions.
//
// computeAngles derives yaw, pitch and roll from axisX (where local +X goes)
// and axisY (fixes the turn about axisX); axisZ is storage for the builder and
// is never read. After computeAngles the angles alone drive the transforms.
struct SegmentFrame {
  Vec3 axisX;
  Vec3 axisY;
  Vec3 axisZ;
  double yaw = 0.0;
  double pitch = 0.0;
  double roll = 0.0;

  void computeAngles();

  // Transforms the first count points in place from local to layer
  // coordinates, then adds origin (always, even when it is zero).
  void toWorld(Vec3* points, int count, const Vec3& origin) const;

  // The inverse: subtracts origin when it is not zero, then turns back.
  void toLocal(Vec3* points, int count, const Vec3& origin) const;
};

}  // namespace gc
