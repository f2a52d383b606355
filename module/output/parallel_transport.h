#pragma once

#include "geometry/segment_frame.h"

namespace gc {

// The frame carried from frame.axisX onto tangent by the smallest rotation
// that takes one to the other, so a tube's rings turn about their axis only
// as far as the bend requires.
//
// tangent must be unit length; a zero tangent keeps the frame. For a tangent
// opposite axisX the frame turns half a turn about axisY. axisY and axisZ
// come back unit length and orthogonal to the tangent, axisZ = axisX ×
// axisY; the angles are not computed.
//
// Inline, so that a loop carrying a frame from ring to ring can keep it in
// registers.
inline SegmentFrame transportFrame(const SegmentFrame& frame, const Vec3& tangent) {
  const auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  if (tangent == Vec3{}) return frame;
  const Vec3 from = frame.axisX;
  const Vec3 k = cross(from, tangent);
  const double s = length(k);
  const double c = dot(from, tangent);
  Vec3 y = frame.axisY;
  if (s > 1e-12) {
    // Rodrigues' rotation of axisY about k by the angle between the tangents.
    const Vec3 n = k / s;
    y = (y * c + cross(n, y) * s) + n * (dot(n, y) * (1.0 - c));
  }
  SegmentFrame out;
  out.axisX = tangent;
  out.axisY = normalized(y - tangent * dot(tangent, y));
  if (out.axisY == Vec3{}) out.axisY = normalized(cross(frame.axisZ, tangent));
  out.axisZ = cross(out.axisX, out.axisY);
  return out;
}

}  // namespace gc
