#pragma once

#include "host/mesh_edit.h"
#include "output/tube_ring.h"

namespace gc {

// Surfaces of the tube output.
inline constexpr const char* kRootSurface = "GC_root";    // root tubes
inline constexpr const char* kTrunkSurface = "GC_trunk";  // trunks, branches and the junction with the roots
inline constexpr const char* kTwigSurface = "GC_twig";    // twig tubes

// The COLR tag of a tube polygon on surface: "Blue" on "GC_twig", "Brown" on
// "GC_trunk", null (no tag) on any other surface.
const char* tubeColourTag(const char* surface);

// Joins two rings of a tube with four polygons on surface.
//
// For corner i = 0 … 3 and j = i + 1 (0 after 3): one polygon of
// tubePolygonType(subdivide) through previousRing[i], previousRing[j],
// currentRing[j], currentRing[i], tagged straight after it is made: COLR
// "Blue" on "GC_twig", COLR "Brown" on "GC_trunk", no tag on any other
// surface. After the fourth polygon, where u wraps from 1 back to 0,
// "GC_branch" gets the per-polygon values (1, vCurrent) on currentRing[0] and
// then (1, vPrevious) on previousRing[0], both rounded to single precision.
void writeRingQuads(host::MeshEdit& mesh, const TubeRing& previousRing, const TubeRing& currentRing,
                    const char* surface, bool subdivide, double vCurrent, double vPrevious);

}  // namespace gc
