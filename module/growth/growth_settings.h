#pragma once

#include <cstdint>

#include "record/tool_instance.h"

namespace gc {

// GrowthSettings: the parameters one growth reads, with the record's types.
//
// trunks starts as the record's value; the growth driver replaces it with the
// count it grows (at most branches). backgroundTop is the driver's to set from
// the captured polygons.
struct GrowthSettings {
  std::int32_t branches = 0;
  std::int32_t segments = 0;
  std::int32_t iterations = 0;
  std::int32_t subSegments = 0;
  std::int32_t trunks = 0;
  std::int32_t randomSeed = 0;
  std::int32_t sortBranches = 0;
  std::int32_t tipSpacingTest = 0;
  std::int32_t trunkThickType = 0;
  std::int32_t trunkInfluence = 0;
  double branchCrookedness = 0.0;
  double branchThickness = 0.0;
  double treeCenter = 0.0;
  double treeCenterVariation = 0.0;
  double branchBend = 0.0;
  double distributionPower = 0.0;
  double qualityShift = 0.0;
  double lastForkDistance = 0.0;
  double tipsJitter = 0.0;
  double normalsInfluence = 0.0;
  double offsetFromTrunk = 0.0;
  double trunkCrookedness = 0.0;
  double trunkConnectionBend = 0.0;
  double trunkBend = 0.0;
  double backgroundTop = 0.0;
};

// The settings of a growth from the record: its values, except those that
// would make a growth divide by zero or size an array below zero, which are
// read as the panel would have stored them.
//
// A loaded preset can bring in values the panel never stores: `segments`,
// `iterations` or `subSegments` below 1 are read as the panel's least values
// (4, 1, 1); a negative `branches` as 0, which grows no records.
GrowthSettings growthSettings(const ToolInstance& instance);

// GrowthRecordFields: what a growth writes back into the tool's record, which
// the panel shows: the background's top, and the trunk count clamped to the
// record's own (unguarded) branch count.
struct GrowthRecordFields {
  double& backgroundTop;
  std::int32_t& trunks;
  std::int32_t branches;
};

GrowthRecordFields growthRecordFields(ToolInstance& instance);

}  // namespace gc
