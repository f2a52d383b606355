/*
 * Copies the output parameters from the tool record into a separate value, unclamped and
 * unconverted, so later changes to the record do not reach a step already given its settings.
 */
#include "output/output_settings.h"

namespace gc {

OutputSettings outputSettings(const ToolInstance& instance) {
  OutputSettings settings;
  // Zero is kept as is and makes runOutputStep skip its reseed.
  settings.randomSeed = instance.randomSeed;
  settings.renderType = instance.renderType;
  settings.segments = instance.segments;
  // Growth clamps this count in the record, so a copy taken earlier would hold the unclamped
  // value.
  settings.trunks = instance.trunks;
  settings.optimizationPasses = instance.optimizationPasses;
  settings.numberOfRoots = instance.numberOfRoots;
  settings.assignRangeWeightMap = instance.assignRangeWeightMap;
  settings.assignThickWeightMap = instance.assignThickWeightMap;
  settings.minAngle = instance.minAngle;
  settings.branchThickness = instance.branchThickness;
  settings.trunkThickness = instance.trunkThickness;
  settings.tipsThickness = instance.tipsThickness;
  settings.rootSegmentFactor = instance.rootSegmentFactor;
  settings.rootsGravity = instance.rootsGravity;
  settings.rootsCrookedness = instance.rootsCrookedness;
  // A field added to TwigSettings needs its own line here, or it keeps its default.
  settings.twigs.twigType = instance.twigType;
  settings.twigs.twigSegments = instance.twigSegments;
  settings.twigs.twigFixedLength = instance.twigFixedLength;
  settings.twigs.twigCoverage = instance.twigCoverage;
  settings.twigs.twigLength = instance.twigLength;
  settings.twigs.twigRange = instance.twigRange;
  settings.twigs.twigFixedLengthValue = instance.twigFixedLengthValue;
  return settings;
}

}  // namespace gc
