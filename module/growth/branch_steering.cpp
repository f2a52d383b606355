/*
 * Computes one step's displacement for a branch by blending its previous displacement with a pull
 * toward a target, then bending, scaling and limiting the result. The outcome overwrites
 * record.direction, which the next call for that record reads as its old direction, so the order
 * of steps matters. The random draws come from the context's shared generator.
 */
#include "growth/branch_steering.h"

#include <algorithm>
#include <cmath>

#include "geometry/angle_limit.h"
#include "geometry/constants.h"
#include "growth/crookedness.h"
#include "growth/trunk_search.h"

namespace gc {

namespace {

// The point a branch at t heads for horizontally.
Vec3 steeringTarget(const GrowthContext& context, const Vec3& t, double t1, const GrowthSettings& settings) {
  if (settings.trunkInfluence != kInfluenceOn && settings.trunkInfluence != kInfluenceFade) return {};
  const PathNode* nearest = nearestTrunkNode(context.records, settings.trunks, t, context.search.get());
  const Vec3 target = nearest ? nearest->position : Vec3{};
  // Scaling slides the target out from the axis as t1 grows: a node at x = 8 with t1 = 0.25 gives
  // x = 2.
  if (settings.trunkInfluence == kInfluenceFade) return target * t1;
  return target;
}

}  // namespace

void steerBranch(GrowthContext& context, int index, int p, const GrowthSettings& settings) {
  BranchRecord& record = context.records[index];
  const int s = settings.segments;
  const Vec3 t = record.tail->position;
  const Vec3 old = record.direction;
  context.curves.fit(s);
  const StepCurve& curve = context.curves.at(p);
  const double t1 = curve.t1;
  // Reaches 1 only at p = 2s, so at p = s half of branchBend still acts.
  const double t2 = std::min(static_cast<double>(p) / (2 * s), 1.0);

  const Vec3 target = steeringTarget(context, t, t1, settings);
  Vec3 toward = normalized(Vec3{target.x - t.x, 0.0, target.z - t.z});
  toward.y = (1 - t2) * settings.branchBend - curve.pow8 * settings.trunkConnectionBend;

  // Only an end above its own tree-centre height sags.
  double sag = (settings.backgroundTop * record.centreFraction - t.y) * (t1 * t1);
  // With centre height 10, t.y = 14 and t1 = 0.5, sag is -4 * 0.25 = -1; a lower end gives a
  // positive value, dropped here.
  if (sag >= 0) sag = 0;

  Vec3 direction = record.direction * (1 - t1) + toward;

  // Push off the tip's surface.
  const double ni = settings.normalsInfluence;
  // With ni = 0.5, cosQuarter = 0.8 and t1 = 0.5, c is 0.4 + 0.25 = 0.65, and the push is 0.325 of
  // the normal.
  const double c = curve.cosQuarter * ni + (1 - t1) * (1 - ni);
  direction = direction - record.tipNormal * ni * c;

  direction = crookedDirection(direction, (1 - t1) * settings.branchCrookedness, context.generator);
  direction = normalized(direction) * record.step * (1 - settings.offsetFromTrunk);
  // Added after the scaling, so the sag does not depend on step or offsetFromTrunk.
  direction.y = direction.y + sag;

  // Turn limit.
  static const AngleLimit turnLimit(0.4 * kPi);
  for (int i = 0; i < 5 && turnLimit.above(direction, old); ++i) {
    // Keeps the length, sag included, so the limit changes only the heading.
    const double l = length(direction);
    direction = normalized(direction + old) * l;
  }
  record.direction = direction;
}

}  // namespace gc
