/*
 * Holds the fields of the tool's record as one static list and answers lookups on it by name,
 * label, control ID and preset position. Two further lists are derived from it on first use: a
 * copy of the entries that have a control ID, and pointers to the entries with a preset slot,
 * sorted by that slot. The public functions are thin views on these three lists, so a new or
 * changed field is entered in one place. Returned spans and pointers stay valid until static
 * destruction at program exit, because nothing alters a list once it is built.
 */
#include "cli/parameter_table.h"

#include <algorithm>
#include <iterator>

namespace gc::cli {

namespace {

using enum ParameterKind;

// The order of the rows is the record order that recordFields hands out, and it differs from the
// preset order: sortBranches has slot 35 but stands before reserved5 with slot 34. The slots in
// use run from 1 to 50 without a gap or a repeat. Slot and control ID are independent, so
// trunkInfluence has a control but no slot, while reserved1 has a slot but no control.
const std::vector<ParameterField>& table() {
  static const std::vector<ParameterField> fields = {
      {"branches", 32770, kInteger, 1, {}, "Branches", SliderRange{1, 2000}},
      {"segments", 32771, kInteger, 2, {}, "Segments", SliderRange{4, 25}},
      {"branchCrookedness", 32772, kAngle, 3, {}, "Branch crookedness", SliderRange{0, 45}},
      {"reserved1", 0, kFloat, 4, {}},
      {"branchThickness", 32775, kDistance, 5, {}, "Branch thickness"},
      {"trunkThickness", 32776, kDistance, 6, {}, "Trunk thickness"},
      {"reserved2", 0, kInteger, 7, {}},
      {"treeCenter", 32777, kPercent, 8, {}, "Tree center", SliderRange{-1, 2}},
      {"branchBend", 32778, kFloat, 9, {}, "Branch bend", SliderRange{-10, 10}},
      {"distributionPower", 32783, kFloat, 10, {}, "Distribution power", SliderRange{0, 1}},
      {"iterations", 32784, kInteger, 11, {}, "Iterations", SliderRange{1, 25}},
      {"qualityShift", 32785, kFloat, 12, {}, "Quality shift", SliderRange{0, 5}},
      {"randomSeed", 32786, kInteger, 13, {}, "Random seed", SliderRange{-1000, 1000}},
      {"lastForkDistance", 32788, kPercent, 14, {}, "Last fork distance", SliderRange{0, 1}},
      {"tipSpacingTest", 0, kInteger, 15, {}},
      {"wgRange", 32781, kPercent, 16, {}, "WG range", SliderRange{0, 1}},
      {"wgHardness", 32782, kPercent, 17, {}, "WG hardness", SliderRange{0, 1}},
      {"tipsJitter", 32779, kDistance, 18, {}, "Branch tip jitter"},
      {"normalsInfluence", 32780, kPercent, 19, {}, "Normals influence", SliderRange{-3, 3}},
      {"reserved3", 0, kInteger, 20, {}},
      {"reserved4", 0, kInteger, 21, {}},
      {"renderType", 32792, kChoice, 22, {"Skeleton", "Polygonal", "SubD"}, "Render Type"},
      {"regenLevel", 0, kInteger, 0, {}},
      {"refreshMode", 32800, kChoice, 23, {"Manual", "RealTime"}, "Refresh"},
      {"minAngle", 32793, kAngle, 24, {}, "Min angle", SliderRange{0, 45}},
      {"optimizationPasses", 32794, kInteger, 25, {}, "Optimization passes", SliderRange{0, 25}},
      {"assignRangeWeightMap", 32795, kCheckBox, 26, {}, "Assign Range Weight Map"},
      {"assignThickWeightMap", 32796, kCheckBox, 27, {}, "Assign Thick Weight Map"},
      {"wgThickMax", 32797, kPercent, 28, {}, "WG Thick max", SliderRange{0, 1}},
      {"numberOfRoots", 32801, kInteger, 29, {}, "Number of roots", SliderRange{5, 12}},
      {"rootsGravity", 32802, kFloat, 30, {}, "Roots Gravity", SliderRange{-10, 10}},
      {"rootSegmentFactor", 0, kFloat, 31, {}},
      {"rootsCrookedness", 32804, kAngle, 32, {}, "Roots Crookedness", SliderRange{0, 45}},
      {"trunkCrookedness", 32805, kAngle, 33, {}, "Trunk crookedness", SliderRange{0, 45}},
      {"sortBranches", 32811, kCheckBox, 35, {}, "Sort branches"},
      {"reserved5", 0, kFloat, 34, {}},
      {"subSegments", 32813, kInteger, 36, {}, "Sub Segments", SliderRange{2, 4}},
      {"treeCenterVariation", 32814, kPercent, 37, {}, "Tree center variation", SliderRange{0, 1}},
      {"offsetFromTrunk", 32815, kPercent, 38, {}, "Offset from trunk", SliderRange{-1, 1}},
      {"trunks", 32816, kInteger, 39, {}, "Trunks", SliderRange{1, 5}},
      {"tipsThickness", 32817, kDistance, 40, {}, "Tips thickness"},
      {"twigRange", 32818, kPercent, 43, {}, "Range", SliderRange{0, 1}},
      {"twigCoverage", 32819, kPercent, 47, {}, "Coverage", SliderRange{0, 1}},
      {"twigLength", 32820, kPercent, 41, {}, "Length", SliderRange{0, 10}},
      {"twigSegments", 32821, kInteger, 44, {}, "Segments", SliderRange{0, 9}},
      {"twigFixedLength", 32822, kCheckBox, 46, {}, "Fixed length"},
      {"twigType", 32823, kChoice, 45, {"off", "up", "down", "horizontal", "branch", "random", "side"}, "Type"},
      {"twigFixedLengthValue", 32824, kDistance, 42, {}, "Fixed length", SliderRange{0, 1}},
      {"trunkConnectionBend", 32826, kFloat, 48, {}, "Trunk connection bend", SliderRange{-10, 10}},
      {"trunkBend", 32827, kFloat, 49, {}, "Trunk bend", SliderRange{0, 5}},
      {"trunkThickType", 32828, kChoice, 50, {"thick", "thin"}, "Trunk thick type"},
      {"trunkInfluence", 32829, kChoice, 0, {"off", "on", "fade"}, "Trunk influence"},
      // Tool state.
      {"testState", 0, kInteger, 0, {}},
      {"active", 0, kInteger, 0, {}},
      {"dirty", 0, kInteger, 0, {}},
      {"sourcePolygonCount", 0, kInteger, 0, {}},
      {"backgroundTop", 0, kFloat, 0, {}},
  };
  return fields;
}

// These entries are copies, so the same field has a different address here than in table().
// Compare fields from the two lists by name, not by pointer.
const std::vector<ParameterField>& withControls() {
  static const std::vector<ParameterField> fields = [] {
    std::vector<ParameterField> list;
    std::copy_if(table().begin(), table().end(), std::back_inserter(list),
                 [](const ParameterField& field) { return field.controlId != 0; });
    return list;
  }();
  return fields;
}

// Points into table() instead of copying, which relies on that vector never being resized after it
// is built.
const std::vector<const ParameterField*>& inPresetOrder() {
  static const std::vector<const ParameterField*> fields = [] {
    std::vector<const ParameterField*> list;
    for (const ParameterField& field : table()) {
      // Slot 0 marks a field outside the preset record, such as regenLevel or active, so it must
      // not reach the sort, where it would come first and shift every position.
      if (field.presetSlot > 0) list.push_back(&field);
    }
    // std::sort does not keep the order of equal elements, so two fields sharing a slot would end
    // up in an unspecified order. Unique slots make the result definite.
    std::sort(list.begin(), list.end(),
              [](const ParameterField* a, const ParameterField* b) { return a->presetSlot < b->presetSlot; });
    return list;
  }();
  return fields;
}

// Matches the exact name, including letter case. The result points into the span's own storage, so
// the caller must pass a list that outlives the pointer, as the static ones do.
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

// An unknown label gives an empty list. "Segments" gives segments and twigSegments, and "Fixed
// length" gives twigFixedLength and twigFixedLengthValue, so callers have to handle more than one
// hit.
std::vector<const ParameterField*> parametersLabelled(std::string_view label) {
  std::vector<const ParameterField*> fields;
  for (const ParameterField& field : withControls()) {
    if (field.label == label) fields.push_back(&field);
  }
  return fields;
}

// An unknown name gives false just as a field with a control does, so false alone does not mean
// that the field can be set.
bool isRecordOnlyField(std::string_view name) {
  const ParameterField* field = named(table(), name);
  return field && field->controlId == 0;
}

}  // namespace gc::cli
