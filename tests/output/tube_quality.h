#pragma once

// Mesh-quality measures of the tubes of trunks, branches and twigs, read from
// a written foreground alone.
//
// The tube rings are recovered from the ring-quad steps: four consecutive
// four-point polygons on "GC_trunk" or "GC_twig" of the form [p_i, p_j, c_j,
// c_i] (j = i + 1, 0 after 3) join ring p to ring c. A chain is a run of such
// steps. "GC_density" gives each ring its chain's depth: a chain of depth 0
// starts at a tree's foot, any other is a side chain, joined to the nearest
// centre line of a chain one level up. Root tubes and the junction band are
// not tubes of this kind and are left out.

#include <string>

#include "support/fake_mesh.h"

namespace gc::testing {

struct TubeDefects {
  int quads = 0;            // ring-step quads measured
  int bowTies = 0;          // quads whose two triangles (either split) disagree by more than 90°
  int crossingRings = 0;    // ring steps where a corner of one ring lies on the far side of the other's plane
  int inwardQuads = 0;      // quads whose normal faces the tube's axis
  int twistedRings = 0;     // rings turned more than 45° about the axis beyond the bend's own rotation
  int growingRings = 0;     // rings larger than the ring before them toward the tip
  int joints = 0;           // side chains joined to a host
  int oversizedJoints = 0;  // joints whose first ring is larger than the host's radius there
  double worstJointRatio = 0.0;  // largest first-ring radius over host radius
  double worstStickOut = 0.0;    // farthest a first-ring corner lies outside the host's square where it leaves (metres)
  int wideUSpans = 0;            // tube polygons whose "GC_branch" u values span more than 0.5
};

// Measures every tube of the foreground. Radii are half the side of a ring's
// square; a ring's axis is the normal of its corner diagonals.
TubeDefects measureTubeDefects(const FakeMesh& mesh);

// One line of counts, for tables and failure messages.
std::string describe(const TubeDefects& d);

}  // namespace gc::testing
