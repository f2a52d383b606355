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
SegmentFrame transportFrame(const SegmentFrame& frame, const Vec3& tangent);

}  // namespace gc
