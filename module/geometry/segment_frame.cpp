#include "geometry/segment_frame.h"

#include <cmath>

namespace gc {

void SegmentFrame::computeAngles() {
  const Vec3& x = axisX;
  const Vec3& y = axisY;
  yaw = std::atan2(x.z, x.x);
  const double h = std::sqrt(x.x * x.x + x.z * x.z);
  pitch = -std::atan2(x.y, h);
  const double c1 = std::cos(yaw);
  const double s1 = std::sin(yaw);
  const double c2 = std::cos(pitch);
  const double s2 = std::sin(pitch);
  roll = -std::atan2(c1 * y.z - s1 * y.x, s2 * (s1 * y.z + c1 * y.x) + c2 * y.y);
}

void SegmentFrame::toWorld(Vec3* points, int count, const Vec3& origin) const {
  for (int i = 0; i < count; ++i) {
    Vec3 p = rotateX(points[i], roll);
    p = rotateZ(p, pitch);
    p = rotateY(p, yaw);
    points[i] = p + origin;
  }
}

void SegmentFrame::toLocal(Vec3* points, int count, const Vec3& origin) const {
  const bool shifted = origin != 0.0;
  for (int i = 0; i < count; ++i) {
    Vec3 p = points[i];
    if (shifted) p = p - origin;
    p = rotateY(p, -yaw);
    p = rotateZ(p, -pitch);
    points[i] = rotateX(p, -roll);
  }
}

}  // namespace gc
