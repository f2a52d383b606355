#include "cli/parameter_table.h"

#include <algorithm>
#include <iterator>

namespace gc::cli {

namespace {

using enum ParameterKind;

const std::vector<ParameterField>& table() {
  static const std::vector<ParameterField> fields = {
      {"branches", 32770, kInteger, 1, {}},
      {"segments", 32771, kInteger, 2, {}},
      {"branchCrookedness", 32772, kAngle, 3, {}},
      {"reserved1", 0, kFloat, 4, {}},
      {"branchThickness", 32775, kDistance, 5, {}},
      {"trunkThickness", 32776, kDistance, 6, {}},
      {"reserved2", 0, kInteger, 7, {}},
      {"treeCenter", 32777, kPercent, 8, {}},
      {"branchBend", 32778, kFloat, 9, {}},
      {"distributionPower", 32783, kFloat, 10, {}},
      {"iterations", 32784, kInteger, 11, {}},
      {"qualityShift", 32785, kFloat, 12, {}},
      {"randomSeed", 32786, kInteger, 13, {}},
      {"lastForkDistance", 32788, kPercent, 14, {}},
      {"tipSpacingTest", 0, kInteger, 15, {}},
      {"wgRange", 32781, kPercent, 16, {}},
      {"wgHardness", 32782, kPercent, 17, {}},
      {"tipsJitter", 32779, kDistance, 18, {}},
      {"normalsInfluence", 32780, kPercent, 19, {}},
      {"reserved3", 0, kInteger, 20, {}},
      {"reserved4", 0, kInteger, 21, {}},
      {"renderType", 32792, kChoice, 22, {"Skeleton", "Polygonal", "SubD"}},
      {"regenLevel", 0, kInteger, 0, {}},
      {"refreshMode", 32800, kChoice, 23, {"Manual", "RealTime"}},
      {"minAngle", 32793, kAngle, 24, {}},
      {"optimizationPasses", 32794, kInteger, 25, {}},
      {"assignRangeWeightMap", 32795, kCheckBox, 26, {}},
      {"assignThickWeightMap", 32796, kCheckBox, 27, {}},
      {"wgThickMax", 32797, kPercent, 28, {}},
      {"numberOfRoots", 32801, kInteger, 29, {}},
      {"rootsGravity", 32802, kFloat, 30, {}},
      {"rootSegmentFactor", 0, kFloat, 31, {}},
      {"rootsCrookedness", 32804, kAngle, 32, {}},
      {"trunkCrookedness", 32805, kAngle, 33, {}},
      {"sortBranches", 32811, kCheckBox, 35, {}},
      {"reserved5", 0, kFloat, 34, {}},
      {"subSegments", 32813, kInteger, 36, {}},
      {"treeCenterVariation", 32814, kPercent, 37, {}},
      {"offsetFromTrunk", 32815, kPercent, 38, {}},
      {"trunks", 32816, kInteger, 39, {}},
      {"tipsThickness", 32817, kDistance, 40, {}},
      {"twigRange", 32818, kPercent, 43, {}},
      {"twigCoverage", 32819, kPercent, 47, {}},
      {"twigLength", 32820, kPercent, 41, {}},
      {"twigSegments", 32821, kInteger, 44, {}},
      {"twigFixedLength", 32822, kCheckBox, 46, {}},
      {"twigType", 32823, kChoice, 45, {"off", "up", "down", "horizontal", "branch", "random", "side"}},
      {"twigFixedLengthValue", 32824, kDistance, 42, {}},
      {"trunkConnectionBend", 32826, kFloat, 48, {}},
      {"trunkBend", 32827, kFloat, 49, {}},
      {"trunkThickType", 32828, kChoice, 50, {"thick", "thin"}},
      {"trunkInfluence", 32829, kChoice, 0, {"off", "on", "fade"}},
      // Tool state.
      {"testState", 0, kInteger, 0, {}},
      {"active", 0, kInteger, 0, {}},
      {"dirty", 0, kInteger, 0, {}},
      {"sourcePolygonCount", 0, kInteger, 0, {}},
      {"backgroundTop", 0, kFloat, 0, {}},
  };
  return fields;
}

const std::vector<ParameterField>& withControls() {
  static const std::vector<ParameterField> fields = [] {
    std::vector<ParameterField> list;
    std::copy_if(table().begin(), table().end(), std::back_inserter(list),
                 [](const ParameterField& field) { return field.controlId != 0; });
    return list;
  }();
  return fields;
}

const std::vector<const ParameterField*>& inPresetOrder() {
  static const std::vector<const ParameterField*> fields = [] {
    std::vector<const ParameterField*> list;
    for (const ParameterField& field : table()) {
      if (field.presetSlot > 0) list.push_back(&field);
    }
    std::sort(list.begin(), list.end(),
              [](const ParameterField* a, const ParameterField* b) { return a->presetSlot < b->presetSlot; });
    return list;
  }();
  return fields;
}

const ParameterField* named(std::span<const ParameterField> fields, std::string_view name) {
  for (const ParameterField& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace

bool isRealKind(ParameterKind kind) {
  return kind == kFloat || kind == kPercent || kind == kDistance || kind == kAngle;
}

std::span<const ParameterField> recordFields() { return table(); }

std::span<const ParameterField> parameterFields() { return withControls(); }

std::span<const ParameterField* const> presetFields() { return inPresetOrder(); }

const ParameterField* findParameter(std::string_view name) { return named(withControls(), name); }

bool isRecordOnlyField(std::string_view name) {
  const ParameterField* field = named(table(), name);
  return field && field->controlId == 0;
}

}  // namespace gc::cli
