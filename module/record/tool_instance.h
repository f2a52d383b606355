#pragma once

#include <cstdint>

namespace gc {

// Choice values of the record's choice fields; the parameter registry gives
// each its text.
enum RenderType : std::int32_t { kRenderSkeleton = 0, kRenderPolygonal = 1, kRenderSubD = 2 };
enum RefreshMode : std::int32_t { kRefreshManual = 0, kRefreshRealTime = 1 };
enum TwigType : std::int32_t {
  kTwigOff = 0, kTwigUp = 1, kTwigDown = 2, kTwigHorizontal = 3, kTwigBranch = 4, kTwigRandom = 5, kTwigSide = 6
};
enum TrunkThickType : std::int32_t { kTrunkThick = 0, kTrunkThin = 1 };
enum TrunkInfluence : std::int32_t { kInfluenceOff = 0, kInfluenceOn = 1, kInfluenceFade = 2 };

// ToolInstance: every parameter of the generator and the tool's state.
//
// One static record per process (toolInstance()). Angles are radians,
// "percent" values fractions, distances metres. Field order is the record's
// order; the preset encoding and the panel address fields by name, not offset.
// What the module says about each field (default, set rule, control, preset
// slot) is its row in the parameter registry.
struct ToolInstance {
  std::int32_t branches;
  std::int32_t segments;
  double branchCrookedness;
  double reserved1;
  double branchThickness;
  double trunkThickness;
  std::int32_t reserved2;
  double treeCenter;
  double branchBend;
  double distributionPower;
  std::int32_t iterations;
  double qualityShift;
  std::int32_t randomSeed;
  double lastForkDistance;
  std::int32_t tipSpacingTest;
  double wgRange;
  double wgHardness;
  double tipsJitter;
  double normalsInfluence;
  std::int32_t reserved3;
  std::int32_t reserved4;
  std::int32_t renderType;
  std::int8_t regenLevel;
  std::int32_t refreshMode;
  double minAngle;
  std::int32_t optimizationPasses;
  std::int8_t assignRangeWeightMap;
  std::int8_t assignThickWeightMap;
  double wgThickMax;
  std::int32_t numberOfRoots;
  double rootsGravity;
  double rootSegmentFactor;
  double rootsCrookedness;
  double trunkCrookedness;
  std::int32_t sortBranches;
  double reserved5;
  std::int32_t subSegments;
  double treeCenterVariation;
  double offsetFromTrunk;
  std::int32_t trunks;
  double tipsThickness;
  double twigRange;
  double twigCoverage;
  double twigLength;
  std::int32_t twigSegments;
  std::int32_t twigFixedLength;
  std::int32_t twigType;
  double twigFixedLengthValue;
  double trunkConnectionBend;
  double trunkBend;
  std::int32_t trunkThickType;
  std::int32_t trunkInfluence;

  // Tool state.
  std::int32_t testState;
  std::int32_t active;
  std::int32_t dirty;
  std::int32_t sourcePolygonCount;
  double backgroundTop;
};

// The module's one record; zero-filled at load until the first entry call
// applies the defaults.
ToolInstance& toolInstance();

}  // namespace gc

// kDefaultToolInstance comes from the parameter registry, which needs the
// complete record above.
#include "record/parameter_registry.h"
