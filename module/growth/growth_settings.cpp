/*
 * Copies the tool's record into the settings one growth works from, and hands out references
 * through which that growth writes back. The settings are a separate copy, so the guarded values
 * here never reach the record.
 */
#include "growth/growth_settings.h"

namespace gc {

GrowthSettings growthSettings(const ToolInstance& instance) {
  GrowthSettings settings;
  settings.branches = instance.branches < 0 ? 0 : instance.branches;
  // Values below 1 become 4, not the nearest valid count, while 1 to 3 pass unchanged. Steering
  // divides by 2 * segments, so zero must not get through.
  settings.segments = instance.segments < 1 ? 4 : instance.segments;
  settings.iterations = instance.iterations < 1 ? 1 : instance.iterations;
  settings.subSegments = instance.subSegments < 1 ? 1 : instance.subSegments;
  // Copied unguarded, since the driver limits it to the branch count and treats a negative value
  // as no trunks.
  settings.trunks = instance.trunks;
  // Zero leaves the generator unseeded by the driver, so its sequence simply continues.
  settings.randomSeed = instance.randomSeed;
  settings.sortBranches = instance.sortBranches;
  settings.tipSpacingTest = instance.tipSpacingTest;
  settings.trunkThickType = instance.trunkThickType;
  settings.trunkInfluence = instance.trunkInfluence;
  settings.branchCrookedness = instance.branchCrookedness;
  settings.branchThickness = instance.branchThickness;
  settings.treeCenter = instance.treeCenter;
  settings.treeCenterVariation = instance.treeCenterVariation;
  settings.branchBend = instance.branchBend;
  settings.distributionPower = instance.distributionPower;
  settings.qualityShift = instance.qualityShift;
  settings.lastForkDistance = instance.lastForkDistance;
  settings.tipsJitter = instance.tipsJitter;
  settings.normalsInfluence = instance.normalsInfluence;
  settings.offsetFromTrunk = instance.offsetFromTrunk;
  settings.trunkCrookedness = instance.trunkCrookedness;
  settings.trunkConnectionBend = instance.trunkConnectionBend;
  settings.trunkBend = instance.trunkBend;
  settings.backgroundTop = instance.backgroundTop;
  return settings;
}

GrowthRecordFields growthRecordFields(ToolInstance& instance) {
  // The first two members refer into instance, which must outlive the result. The raw branch count
  // is a copy: with branches -2 and trunks 3, the driver stores -2 as the record's trunks.
  return {instance.backgroundTop, instance.trunks, instance.branches};
}

}  // namespace gc
