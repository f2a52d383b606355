#pragma once

#include <cstdint>

#include "output/twig_settings.h"
#include "record/tool_instance.h"

namespace gc {

// OutputSettings: the parameters one output step reads, with the record's
// types. trunks is the record's count after the growth clamped it.
struct OutputSettings {
  std::int32_t randomSeed = 0;
  std::int32_t renderType = 0;
  std::int32_t segments = 0;
  std::int32_t trunks = 0;
  std::int32_t optimizationPasses = 0;
  std::int32_t numberOfRoots = 0;
  std::int8_t assignRangeWeightMap = 0;
  std::int8_t assignThickWeightMap = 0;
  double minAngle = 0.0;
  double branchThickness = 0.0;
  double trunkThickness = 0.0;
  double tipsThickness = 0.0;
  double rootSegmentFactor = 0.0;
  double rootsGravity = 0.0;
  double rootsCrookedness = 0.0;
  TwigSettings twigs;
};

// The record's values as the output step reads them, unchanged.
OutputSettings outputSettings(const ToolInstance& instance);

}  // namespace gc
