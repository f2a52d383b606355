#include "panel/preset_record.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace gc {

namespace {

// One value of the record: the field it comes from and its name for messages.
struct PresetValue {
  enum Kind { kInteger, kByte, kReal } kind;
  std::int32_t ToolInstance::*integer = nullptr;
  std::int8_t ToolInstance::*byte = nullptr;
  double ToolInstance::*real = nullptr;
  const char* name = nullptr;
};

constexpr PresetValue integerValue(std::int32_t ToolInstance::*field, const char* name) {
  return {PresetValue::kInteger, field, nullptr, nullptr, name};
}
constexpr PresetValue byteValue(std::int8_t ToolInstance::*field, const char* name) {
  return {PresetValue::kByte, nullptr, field, nullptr, name};
}
constexpr PresetValue realValue(double ToolInstance::*field, const char* name) {
  return {PresetValue::kReal, nullptr, nullptr, field, name};
}

// The record's order; reserved5 stands before sortBranches here although the
// tool record has them the other way round.
constexpr std::array<PresetValue, kPresetValueCount> kPresetValues{{
    integerValue(&ToolInstance::branches, "branches"),
    integerValue(&ToolInstance::segments, "segments"),
    realValue(&ToolInstance::branchCrookedness, "branchCrookedness"),
    realValue(&ToolInstance::reserved1, "reserved1"),
    realValue(&ToolInstance::branchThickness, "branchThickness"),
    realValue(&ToolInstance::trunkThickness, "trunkThickness"),
    integerValue(&ToolInstance::reserved2, "reserved2"),
    realValue(&ToolInstance::treeCenter, "treeCenter"),
    realValue(&ToolInstance::branchBend, "branchBend"),
    realValue(&ToolInstance::distributionPower, "distributionPower"),
    integerValue(&ToolInstance::iterations, "iterations"),
    realValue(&ToolInstance::qualityShift, "qualityShift"),
    integerValue(&ToolInstance::randomSeed, "randomSeed"),
    realValue(&ToolInstance::lastForkDistance, "lastForkDistance"),
    integerValue(&ToolInstance::tipSpacingTest, "tipSpacingTest"),
    realValue(&ToolInstance::wgRange, "wgRange"),
    realValue(&ToolInstance::wgHardness, "wgHardness"),
    realValue(&ToolInstance::tipsJitter, "tipsJitter"),
    realValue(&ToolInstance::normalsInfluence, "normalsInfluence"),
    integerValue(&ToolInstance::reserved3, "reserved3"),
    integerValue(&ToolInstance::reserved4, "reserved4"),
    integerValue(&ToolInstance::renderType, "renderType"),
    integerValue(&ToolInstance::refreshMode, "refreshMode"),
    realValue(&ToolInstance::minAngle, "minAngle"),
    integerValue(&ToolInstance::optimizationPasses, "optimizationPasses"),
    byteValue(&ToolInstance::assignRangeWeightMap, "assignRangeWeightMap"),
    byteValue(&ToolInstance::assignThickWeightMap, "assignThickWeightMap"),
    realValue(&ToolInstance::wgThickMax, "wgThickMax"),
    integerValue(&ToolInstance::numberOfRoots, "numberOfRoots"),
    realValue(&ToolInstance::rootsGravity, "rootsGravity"),
    realValue(&ToolInstance::rootSegmentFactor, "rootSegmentFactor"),
    realValue(&ToolInstance::rootsCrookedness, "rootsCrookedness"),
    realValue(&ToolInstance::trunkCrookedness, "trunkCrookedness"),
    realValue(&ToolInstance::reserved5, "reserved5"),
    integerValue(&ToolInstance::sortBranches, "sortBranches"),
    integerValue(&ToolInstance::subSegments, "subSegments"),
    realValue(&ToolInstance::treeCenterVariation, "treeCenterVariation"),
    realValue(&ToolInstance::offsetFromTrunk, "offsetFromTrunk"),
    integerValue(&ToolInstance::trunks, "trunks"),
    realValue(&ToolInstance::tipsThickness, "tipsThickness"),
    realValue(&ToolInstance::twigLength, "twigLength"),
    realValue(&ToolInstance::twigFixedLengthValue, "twigFixedLengthValue"),
    realValue(&ToolInstance::twigRange, "twigRange"),
    integerValue(&ToolInstance::twigSegments, "twigSegments"),
    integerValue(&ToolInstance::twigType, "twigType"),
    integerValue(&ToolInstance::twigFixedLength, "twigFixedLength"),
    realValue(&ToolInstance::twigCoverage, "twigCoverage"),
    realValue(&ToolInstance::trunkConnectionBend, "trunkConnectionBend"),
    realValue(&ToolInstance::trunkBend, "trunkBend"),
    integerValue(&ToolInstance::trunkThickType, "trunkThickType"),
}};

std::string valueLabel(int position, const PresetValue& value) {
  return "value " + std::to_string(position) + " of " + std::to_string(kPresetValueCount) + " (" + value.name + ")";
}

// The panel's own limits on the fields the build divides by, indexes with or
// loops over, so that no preset can bring in a count the panel would refuse.
void keepCountsInPanelLimits(ToolInstance& preset) {
  if (preset.branches < 2) preset.branches = 2;
  if (preset.segments < 4) preset.segments = 4;
  if (preset.iterations < 1) preset.iterations = 1;
  if (preset.subSegments < 1) preset.subSegments = 1;
  if (preset.numberOfRoots < 5) preset.numberOfRoots = 5;
  if (preset.twigSegments > 9) preset.twigSegments = 9;
  if (preset.twigSegments < 0) preset.twigSegments = 0;
  if (preset.optimizationPasses < 0) preset.optimizationPasses = 0;
  if (preset.distributionPower < 0.1) preset.distributionPower = 0.1;
  if (preset.qualityShift < 0.1) preset.qualityShift = 0.1;
  if (preset.lastForkDistance > 1.0) preset.lastForkDistance = 1.0;
}

}  // namespace

void writePreset(const ToolInstance& instance, const GCSaveState& save) {
  for (const PresetValue& value : kPresetValues) {
    switch (value.kind) {
      case PresetValue::kInteger: {
        const std::int32_t v = instance.*value.integer;
        save.writeI4(save.state, &v, 1);
        break;
      }
      case PresetValue::kByte: {
        const std::int32_t v = instance.*value.byte;
        save.writeI4(save.state, &v, 1);
        break;
      }
      case PresetValue::kReal: {
        const float v = static_cast<float>(instance.*value.real);
        save.writeFP(save.state, &v, 1);
        break;
      }
    }
  }
}

bool readPreset(const GCLoadState& load, ToolInstance& preset, std::string& problem) {
  int position = 0;
  for (const PresetValue& value : kPresetValues) {
    ++position;
    if (value.kind == PresetValue::kReal) {
      float v = 0.0f;
      if (load.readFP(load.state, &v, 1) != 1) {
        problem = valueLabel(position, value) + " could not be read: the preset is truncated or damaged";
        return false;
      }
      if (!std::isfinite(v)) {
        problem = valueLabel(position, value) + " is not a finite number";
        return false;
      }
      preset.*value.real = v;
    } else {
      std::int32_t v = 0;
      if (load.readI4(load.state, &v, 1) != 1) {
        problem = valueLabel(position, value) + " could not be read: the preset is truncated or damaged";
        return false;
      }
      if (value.kind == PresetValue::kByte) {
        preset.*value.byte = static_cast<std::int8_t>(v);
      } else {
        preset.*value.integer = v;
      }
    }
  }
  keepCountsInPanelLimits(preset);
  return true;
}

}  // namespace gc
