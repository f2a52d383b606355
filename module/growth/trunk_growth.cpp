/*
 * Builds a trunk by stepping from the tip toward the ground, each direction blending a pull inward
 * and down, a bend, random crookedness and the previous direction. Each step appends a node, then
 * fills the gap behind it with jittered sub-nodes. Step, direction and thickness live in the
 * record and carry over, so the order of their updates matters.
 */
#include "growth/trunk_growth.h"

#include <algorithm>
#include <cmath>

#include "geometry/constants.h"
#include "growth/crookedness.h"
#include "growth/path_building.h"

namespace gc {

void growTrunk(BranchRecord& record, const GrowthSettings& settings, double axisPullFactor, RandomSource& generator) {
  const int s = settings.segments;
  const double top = settings.backgroundTop;
  const Vec3 tip = record.head->position;

  record.step = record.step * 0.5;
  record.direction = normalized(Vec3{-tip.x, record.direction.y, -tip.z});
  const double qT = settings.qualityShift / (2 * s) + 1;
  const double maxStep = length(tip) / (2 * s);

  for (int p = 0; p < 8 * s; ++p) {
    PathNode& last = *record.tail;
    const Vec3 t = last.position;
    const double t1 = std::min(static_cast<double>(p) / s, 1.0);
    const double t2 = std::min(static_cast<double>(p) / (2 * s), 1.0);

    // Pull toward the axis, stronger as the planned steps run out.
    Vec3 v = Vec3{-t.x, 0.0, -t.z} * axisPullFactor;
    // Measured before the scaling below, because the crown damping compares it with the tip's own
    // distance from the axis.
    const double a = length(v);
    // With s = 10, rem falls from 10 at p = 0 to 1 at p = 9 and stays there, so the factor 2 / rem
    // climbs from 0.2 to 2.
    const int rem = s - p <= 0 ? 1 : s - p;
    v = v * (2.0 / rem);

    // Pull toward the ground, damped near the crown.
    double vy = -t.y;
    if (top * settings.treeCenter < t.y) {
      const double reach = length(Vec3{-tip.x, 0.0, -tip.z});
      const double f = reach == 0.0 ? 1.0 : 1 - a / reach;
      // k is the share of the downward pull left when f is 0: a treeCenter of 0.6 gives 0.5. As
      // the path nears the axis f approaches 1 and the full pull returns.
      const double k = (1 - settings.treeCenter + 0.2) / 1.2;
      vy = (k + (1 - k) * f) * vy;
    }
    v.y = vy < 0 ? (2.0 / rem) * vy : record.direction.y;

    const Vec3 bend = Vec3{-t.x, 0.0, -t.z} * settings.trunkBend;
    const Vec3 old = record.direction;
    record.direction = normalized(v + bend);
    record.direction = crookedDirection(record.direction, t1 * settings.trunkCrookedness, generator);

    // From here on direction is the step's displacement.
    record.direction = ((record.direction + normalized(old)) / 2) * record.step;
    const Vec3 end = t + record.direction;
    // Tested before the node is appended, so this end is dropped. A step from y = 0.5 to -0.2 is
    // still kept, and the loop goes on from there.
    if (end.y < 0 && t.y < 0.1) break;

    PathNode& node = appendNode(record);
    node.position = end;
    node.direction = record.direction;
    if (settings.trunkThickType == kTrunkThick) {
      record.thickness = record.thickness + t2 * t2 * record.step;
    } else if (settings.trunkThickType == kTrunkThin) {
      record.thickness = record.thickness + std::cos(t1 * kHalfPi) * record.step;
    }
    node.thickness = record.thickness;
    const int stepIndex = 2 * p < s ? p : s;
    node.stepIndex = stepIndex;

    if (p <= s) record.step = record.step * qT;
    if (record.step > maxStep) record.step = maxStep;
    record.segmentsGrown = record.segmentsGrown + 1;

    // Sub-nodes between the previous node and the new one, each jittered from the one before.
    const int n = settings.subSegments;
    const Vec3 d = (node.position - last.position) / n;
    const double dT = std::fabs(last.thickness - node.thickness) / n;
    PathNode* previous = &last;
    for (int i = 0; i < n - 1; ++i) {
      PathNode& sub = insertNodeAfter(record, *previous);
      sub.thickness = previous->thickness + dT;
      sub.direction = previous->direction;
      sub.position = previous->position + d;
      // Limited by the thickness gained per sub-node as well as the spacing, so where thickness
      // stays constant the sub-nodes lie on the straight line.
      const double j = std::min(length(d), dT) * settings.branchCrookedness;
      Vec3 jitter;
      jitter.x = generator.realBetween(-j, j);
      jitter.y = generator.realBetween(-j, j);
      jitter.z = generator.realBetween(-j, j);
      sub.position = sub.position + jitter;
      sub.stepIndex = stepIndex;
      previous = &sub;
    }
  }
}

}  // namespace gc
