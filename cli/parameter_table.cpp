#include "cli/parameter_table.h"

#include <algorithm>
#include <array>

namespace gc::cli {

namespace {

using enum ParameterKind;

const std::vector<ParameterField>& fields() {
  static const std::vector<ParameterField> table = {
      {"branches", 32770, kInteger, {}},
      {"segments", 32771, kInteger, {}},
      {"branchCrookedness", 32772, kAngle, {}},
      {"branchThickness", 32775, kDistance, {}},
      {"trunkThickness", 32776, kDistance, {}},
      {"treeCenter", 32777, kPercent, {}},
      {"branchBend", 32778, kFloat, {}},
      {"distributionPower", 32783, kFloat, {}},
      {"iterations", 32784, kInteger, {}},
      {"qualityShift", 32785, kFloat, {}},
      {"randomSeed", 32786, kInteger, {}},
      {"lastForkDistance", 32788, kPercent, {}},
      {"wgRange", 32781, kPercent, {}},
      {"wgHardness", 32782, kPercent, {}},
      {"tipsJitter", 32779, kDistance, {}},
      {"normalsInfluence", 32780, kPercent, {}},
      {"renderType", 32792, kChoice, {"Skeleton", "Polygonal", "SubD"}},
      {"refreshMode", 32800, kChoice, {"Manual", "RealTime"}},
      {"minAngle", 32793, kAngle, {}},
      {"optimizationPasses", 32794, kInteger, {}},
      {"assignRangeWeightMap", 32795, kCheckBox, {}},
      {"assignThickWeightMap", 32796, kCheckBox, {}},
      {"wgThickMax", 32797, kPercent, {}},
      {"numberOfRoots", 32801, kInteger, {}},
      {"rootsGravity", 32802, kFloat, {}},
      {"rootsCrookedness", 32804, kAngle, {}},
      {"trunkCrookedness", 32805, kAngle, {}},
      {"sortBranches", 32811, kCheckBox, {}},
      {"subSegments", 32813, kInteger, {}},
      {"treeCenterVariation", 32814, kPercent, {}},
      {"offsetFromTrunk", 32815, kPercent, {}},
      {"trunks", 32816, kInteger, {}},
      {"tipsThickness", 32817, kDistance, {}},
      {"twigRange", 32818, kPercent, {}},
      {"twigCoverage", 32819, kPercent, {}},
      {"twigLength", 32820, kPercent, {}},
      {"twigSegments", 32821, kInteger, {}},
      {"twigFixedLength", 32822, kCheckBox, {}},
      {"twigType", 32823, kChoice, {"off", "up", "down", "horizontal", "branch", "random", "side"}},
      {"twigFixedLengthValue", 32824, kDistance, {}},
      {"trunkConnectionBend", 32826, kFloat, {}},
      {"trunkBend", 32827, kFloat, {}},
      {"trunkThickType", 32828, kChoice, {"thick", "thin"}},
      {"trunkInfluence", 32829, kChoice, {"off", "on", "fade"}},
  };
  return table;
}

constexpr std::array<std::string_view, 13> kRecordOnlyFields = {
    "reserved1",  "reserved2", "reserved3", "reserved4", "reserved5",          "tipSpacingTest", "rootSegmentFactor",
    "regenLevel", "testState", "active",    "dirty",     "sourcePolygonCount", "backgroundTop"};

}  // namespace

std::span<const ParameterField> parameterFields() { return fields(); }

const ParameterField* findParameter(std::string_view name) {
  for (const ParameterField& field : fields()) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

bool isRecordOnlyField(std::string_view name) {
  return std::find(kRecordOnlyFields.begin(), kRecordOnlyFields.end(), name) != kRecordOnlyFields.end();
}

}  // namespace gc::cli
