/*
 * Turns two axis directions into yaw, pitch and roll, and moves batches of points by those angles.
 * The transforms read only the angles, so computeAngles must run again after an axis changes.
 */
#include "geometry/segment_frame.h"

#include <cmath>

#include "geometry/frame_turns.h"

namespace gc {

void SegmentFrame::computeAngles() {
  const Vec3& x = axisX;
  const Vec3& y = axisY;
  yaw = std::atan2(x.z, x.x);
  const double h = std::sqrt(x.x * x.x + x.z * x.z);
  // For axisX (0, 1, 0), h is 0 and pitch is −π/2.
  pitch = -std::atan2(x.y, h);
  const double c1 = std::cos(yaw);
  const double s1 = std::sin(yaw);
  const double c2 = std::cos(pitch);
  const double s2 = std::sin(pitch);
  // Undoes yaw and pitch on axisY; its remaining y and z give the roll.
  roll = -std::atan2(c1 * y.z - s1 * y.x, s2 * (s1 * y.z + c1 * y.x) + c2 * y.y);
}

void SegmentFrame::toWorld(Vec3* points, int count, const Vec3& origin) const {
  const FrameTurns turns(*this);
  for (int i = 0; i < count; ++i) points[i] = turns.toWorld(points[i]) + origin;
}

void SegmentFrame::toLocal(Vec3* points, int count, const Vec3& origin) const {
  const bool shifted = origin != 0.0;
  const FrameTurns turns(*this);
  for (int i = 0; i < count; ++i) points[i] = turns.toLocal(shifted ? points[i] - origin : points[i]);
}

}  // namespace gc
