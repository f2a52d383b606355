#pragma once

#include <cstddef>
#include <vector>

#include "geometry/vec3.h"

namespace gc {

// One ring of a chain's tube: the node it stands for, and the unit normal of
// its plane.
struct CentrelineRing {
  std::size_t node = 0;
  Vec3 tangent;
};

// The rings of one chain, from the centres and radii of its nodes (base
// first) and the tangent of the first ring (the zero vector: along the first
// segment).
//
// Each inner ring stands on the bisector plane of the segments to the rings
// before and after it, the last ring perpendicular to its last segment.
// Where two neighbouring rings would cross (with each ring taken as the disc
// through its square's corners, radius × √2, so no orientation about the
// axis can make them cross), an inner ring is left out and the planes of
// its neighbours are found again, until no two rings cross or only the
// first and the last remain; if those two still cross, a given first tangent
// is also tried for the last ring. The first and the last node always keep
// their rings; a zero-length segment counts as crossing. A zero tangent (a chain
// folding straight back) keeps the tangent before it.
//
// The rings replace the contents of rings, whose room is reused.
void ringCentreline(const std::vector<Vec3>& centres, const std::vector<double>& radii, const Vec3& firstTangent,
                    std::vector<CentrelineRing>& rings);

}  // namespace gc
