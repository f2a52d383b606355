/*
 * Holds the table that ties the fields of ToolInstance to their defaults, preset slots, panel
 * controls, set rules and regeneration levels, so that editing, presets and the panel work from
 * the same row. parameterOfControl leads from a control ID to its row, and the row's member
 * pointer leads on to the field in a given record. defaultRecord takes the same path to build the
 * starting record. The table and the functions are constexpr, which lets parameter_registry.cpp
 * check the rows while compiling. A new field needs a row here, a larger array size and, if
 * presets save it, the next slot and a larger kPresetValueCount.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "record/control_id.h"
#include "record/set_rule.h"
#include "record/tool_instance.h"

namespace gc {

// How the panel shows a field's control.
enum class ControlClass { kNoClass, kInteger, kBoolean, kChoice, kFloat, kPercent, kDistance, kAngle };

// The class name the host reads for a control class.
constexpr const char* controlClassName(ControlClass controlClass) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point at a
  // new class that still lacks a name.
  switch (controlClass) {
    case ControlClass::kInteger:
      return "integer";
    case ControlClass::kBoolean:
      return "iBoolean";
    case ControlClass::kChoice:
      return "iPopChoice";
    case ControlClass::kFloat:
      return "float";
    case ControlClass::kPercent:
      return "percent";
    case ControlClass::kDistance:
      return "distance";
    case ControlClass::kAngle:
      return "angle";
    // Leaves the switch and yields null, so a caller must expect null for a row without a control.
    case ControlClass::kNoClass:
      break;
  }
  return nullptr;
}

using FieldPointer = std::variant<std::int32_t ToolInstance::*, std::int8_t ToolInstance::*, double ToolInstance::*>;

// A slider's range hint.
struct SliderRange {
  // Whole numbers even where the field is a real: treeCenter, a percent control, runs from -1 to 2
  // and has a default of 0.4.
  int minimum;
  int maximum;
  int step;
};

// The most choices a choice control has.
inline constexpr int kMaxChoices = 7;

// Choice texts in index order; the entries after the last are null, so the
// list is also the null-ended list the panel hints hand over.
using ChoiceTexts = std::array<const char*, kMaxChoices + 1>;

// One choice: the record's value for it and its text.
struct Choice {
  std::int32_t value;
  // Kept as a pointer and not copied, so the text must live as long as the table; the rows use
  // string literals.
  const char* text;
};

// The texts of choices, each at its value's index, so that a choice's text
// cannot part from the value the stages test. The values must be 0 to N - 1.
template <std::size_t N>
constexpr ChoiceTexts choiceTexts(const Choice (&choices)[N]) {
  // ChoiceTexts has one place more than kMaxChoices, so this limit guarantees a closing null. The
  // seven choices of twigType fill indices 0 to 6 and index 7 stays null.
  static_assert(N <= kMaxChoices);
  // The braces set every entry to null, which the test for duplicates and the end of the list both
  // rely on.
  ChoiceTexts texts{};
  for (const Choice& choice : choices) {
    // In the constexpr table a throw that is reached makes the constant evaluation fail, so a
    // wrong list stops the build instead of raising an exception at run time. For the two choices
    // of refreshMode, the values 0 and 1 pass and 2 would be refused.
    if (choice.value < 0 || choice.value >= static_cast<std::int32_t>(N)) throw "a choice value outside 0 to N - 1";
    // N values inside 0 to N - 1 with no value used twice must cover the whole range, so no null
    // can appear before the end of the list and cut it short for a reader that stops at the first
    // null.
    if (texts[static_cast<std::size_t>(choice.value)]) throw "two choices of one value";
    texts[static_cast<std::size_t>(choice.value)] = choice.text;
  }
  return texts;
}

// One field of the tool record and everything the module says about it.
struct Parameter {
  // Must differ from the name in every other row; eachFieldAndControlOnce compares the text.
  const char* name;  // the field's name, as in ToolInstance
  // The pointer type held here decides how a value crosses the panel interface: parameterKind
  // derives its answer from it, and store reads the incoming value accordingly. Changing a field's
  // type in ToolInstance therefore changes what the panel must pass.
  FieldPointer field;
  // One type serves all fields, and defaultRecord casts it to the field's type. A double holds
  // every 32-bit integer exactly, so a default such as 150 arrives unchanged.
  double defaultValue;
  // Need not follow the order of the rows: twigRange stands before twigLength in the table but has
  // slot 43 against 41. Moving a slot changes the layout of the preset record, so presets saved
  // earlier would put their values into the wrong fields.
  int presetSlot = 0;           // 1-based position in the preset record; 0: not saved
  // Apart from 0 it must be unique, because parameterIndex stops at the first row that matches.
  unsigned long controlId = 0;  // 0: no panel control
  // Not unique: "Segments" and "Fixed length" each label two rows, so a control has to be
  // identified by its ID and not by this text.
  const char* label = nullptr;
  // Has to suit the field's type, since store reads the value by that type: kFloat, kPercent,
  // kDistance and kAngle belong on a double, the other controls on an integer or byte field.
  ControlClass controlClass = ControlClass::kNoClass;
  // Passed to markChange by editParameter. On rows without a control the 0 has no effect there,
  // because an edit finds its row by control ID.
  int level = 0;  // the regeneration level an edit marks (a Refresh edit marks none)
  // store applies it to 32-bit integers and reals but not to byte flags, so a rule on a byte row
  // would not affect panel edits.
  SetRule rule = SetRule::kNone;
  // Its meaning depends on the rule: a limit for kAtLeast and kAtMost, and 0.001 as the
  // replacement value for kZeroBecomes in branchThickness. Rows with kNone, kAbsolute or
  // kAtMostBranches leave it at 0.
  double bound = 0.0;
  // Does not limit what is stored, as store looks only at the rule. The two can differ: the slider
  // of distributionPower starts at 0 while its rule has a bound of 0.1. Rows such as
  // trunkThickness give no range at all.
  std::optional<SliderRange> range{};
  // Filled through choiceTexts so that the index of a text equals the value in the record.
  // Controls of other classes must leave it empty, or controlsAreComplete stops the build.
  ChoiceTexts choices{};
  // Null in all rows but tipsJitter, whose label is "Branch tip jitter" and whose value is named
  // "Tips jitter".
  const char* valueName = nullptr;  // the value's name where it differs from the label
  // A lower limit a preset load applies beyond the set rule.
  std::optional<double> presetAtLeast{};
  // The rows that set this have no preset slot, so their values do not come from a preset;
  // applyPreset sets testState, active and dirty itself.
  bool toolState = false;  // the tool's own state, not a parameter
};

namespace registry_detail {

using T = ToolInstance;
using enum ControlClass;
using enum SetRule;

// Every field of ToolInstance, in the record's order.
inline constexpr std::array<Parameter, 57> kTable{{
    {.name = "branches", .field = &T::branches, .defaultValue = 150, .presetSlot = 1,
     .controlId = kBranchesControl, .label = "Branches", .controlClass = kInteger, .level = 0,
     .rule = kAtLeast, .bound = 2, .range = SliderRange{1, 2000, 1}},
    {.name = "segments", .field = &T::segments, .defaultValue = 8, .presetSlot = 2,
     .controlId = kSegmentsControl, .label = "Segments", .controlClass = kInteger, .level = 1,
     .rule = kAtLeast, .bound = 4, .range = SliderRange{4, 25, 1}},
    {.name = "branchCrookedness", .field = &T::branchCrookedness, .defaultValue = 0.2, .presetSlot = 3,
     .controlId = kBranchCrookednessControl, .label = "Branch crookedness", .controlClass = kAngle, .level = 1,
     .range = SliderRange{0, 45, 1}},
    {.name = "reserved1", .field = &T::reserved1, .defaultValue = 0.6, .presetSlot = 4},
    {.name = "branchThickness", .field = &T::branchThickness, .defaultValue = 0.03, .presetSlot = 5,
     .controlId = kBranchThicknessControl, .label = "Branch thickness", .controlClass = kDistance, .level = 2,
     .rule = kZeroBecomes, .bound = 0.001},
    {.name = "trunkThickness", .field = &T::trunkThickness, .defaultValue = 0.03, .presetSlot = 6,
     .controlId = kTrunkThicknessControl, .label = "Trunk thickness", .controlClass = kDistance, .level = 2},
    {.name = "reserved2", .field = &T::reserved2, .defaultValue = 2, .presetSlot = 7},
    {.name = "treeCenter", .field = &T::treeCenter, .defaultValue = 0.4, .presetSlot = 8,
     .controlId = kTreeCenterControl, .label = "Tree center", .controlClass = kPercent, .level = 1,
     .range = SliderRange{-1, 2, 1}},
    {.name = "branchBend", .field = &T::branchBend, .defaultValue = 0.1, .presetSlot = 9,
     .controlId = kBranchBendControl, .label = "Branch bend", .controlClass = kFloat, .level = 1,
     .range = SliderRange{-10, 10, 1}},
    {.name = "distributionPower", .field = &T::distributionPower, .defaultValue = 0.8, .presetSlot = 10,
     .controlId = kDistributionPowerControl, .label = "Distribution power", .controlClass = kFloat, .level = 0,
     .rule = kAtLeast, .bound = 0.1, .range = SliderRange{0, 1, 1}},
    {.name = "iterations", .field = &T::iterations, .defaultValue = 10, .presetSlot = 11,
     .controlId = kIterationsControl, .label = "Iterations", .controlClass = kInteger, .level = 0,
     .rule = kAtLeast, .bound = 1, .range = SliderRange{1, 25, 1}},
    {.name = "qualityShift", .field = &T::qualityShift, .defaultValue = 2.0, .presetSlot = 12,
     .controlId = kQualityShiftControl, .label = "Quality shift", .controlClass = kFloat, .level = 1,
     .rule = kAtLeast, .bound = 0.1, .range = SliderRange{0, 5, 1}},
    {.name = "randomSeed", .field = &T::randomSeed, .defaultValue = 30, .presetSlot = 13,
     .controlId = kRandomSeedControl, .label = "Random seed", .controlClass = kInteger, .level = 0,
     .range = SliderRange{-1000, 1000, 1}},
    {.name = "lastForkDistance", .field = &T::lastForkDistance, .defaultValue = 0.0, .presetSlot = 14,
     .controlId = kLastForkDistanceControl, .label = "Last fork distance", .controlClass = kPercent, .level = 1,
     .rule = kAtMost, .bound = 1, .range = SliderRange{0, 1, 1}},
    {.name = "tipSpacingTest", .field = &T::tipSpacingTest, .defaultValue = 0, .presetSlot = 15},
    {.name = "wgRange", .field = &T::wgRange, .defaultValue = 0.5, .presetSlot = 16,
     .controlId = kWgRangeControl, .label = "WG range", .controlClass = kPercent, .level = 2,
     .range = SliderRange{0, 1, 1}},
    {.name = "wgHardness", .field = &T::wgHardness, .defaultValue = 0.1, .presetSlot = 17,
     .controlId = kWgHardnessControl, .label = "WG hardness", .controlClass = kPercent, .level = 2,
     .range = SliderRange{0, 1, 1}},
    {.name = "tipsJitter", .field = &T::tipsJitter, .defaultValue = 0.1, .presetSlot = 18,
     .controlId = kTipsJitterControl, .label = "Branch tip jitter", .controlClass = kDistance, .level = 0,
     .valueName = "Tips jitter"},
    {.name = "normalsInfluence", .field = &T::normalsInfluence, .defaultValue = 0.5, .presetSlot = 19,
     .controlId = kNormalsInfluenceControl, .label = "Normals influence", .controlClass = kPercent, .level = 1,
     .range = SliderRange{-3, 3, 1}},
    {.name = "reserved3", .field = &T::reserved3, .defaultValue = 0, .presetSlot = 20},
    {.name = "reserved4", .field = &T::reserved4, .defaultValue = 0, .presetSlot = 21},
    {.name = "renderType", .field = &T::renderType, .defaultValue = kRenderSkeleton, .presetSlot = 22,
     .controlId = kRenderTypeControl, .label = "Render Type", .controlClass = kChoice, .level = 2,
     .choices = choiceTexts({{kRenderSkeleton, "Skeleton"}, {kRenderPolygonal, "Polygonal"}, {kRenderSubD, "SubD"}})},
    {.name = "regenLevel", .field = &T::regenLevel, .defaultValue = 0},
    {.name = "refreshMode", .field = &T::refreshMode, .defaultValue = kRefreshManual, .presetSlot = 23,
     .controlId = kRefreshControl, .label = "Refresh", .controlClass = kChoice, .level = 0,
     .choices = choiceTexts({{kRefreshManual, "Manual"}, {kRefreshRealTime, "RealTime"}})},
    {.name = "minAngle", .field = &T::minAngle, .defaultValue = 0.1, .presetSlot = 24,
     .controlId = kMinAngleControl, .label = "Min angle", .controlClass = kAngle, .level = 2,
     .rule = kAbsolute, .range = SliderRange{0, 45, 1}},
    {.name = "optimizationPasses", .field = &T::optimizationPasses, .defaultValue = 3, .presetSlot = 25,
     .controlId = kOptimizationPassesControl, .label = "Optimization passes", .controlClass = kInteger, .level = 2,
     .rule = kAtLeast, .bound = 0, .range = SliderRange{0, 25, 1}},
    {.name = "assignRangeWeightMap", .field = &T::assignRangeWeightMap, .defaultValue = 1, .presetSlot = 26,
     .controlId = kAssignRangeWeightMapControl, .label = "Assign Range Weight Map", .controlClass = kBoolean,
     .level = 2},
    {.name = "assignThickWeightMap", .field = &T::assignThickWeightMap, .defaultValue = 1, .presetSlot = 27,
     .controlId = kAssignThickWeightMapControl, .label = "Assign Thick Weight Map", .controlClass = kBoolean,
     .level = 2},
    {.name = "wgThickMax", .field = &T::wgThickMax, .defaultValue = 1.0, .presetSlot = 28,
     .controlId = kWgThickMaxControl, .label = "WG Thick max", .controlClass = kPercent, .level = 2,
     .range = SliderRange{0, 1, 1}},
    {.name = "numberOfRoots", .field = &T::numberOfRoots, .defaultValue = 5, .presetSlot = 29,
     .controlId = kNumberOfRootsControl, .label = "Number of roots", .controlClass = kInteger, .level = 2,
     .rule = kAtLeast, .bound = 5, .range = SliderRange{5, 12, 1}},
    {.name = "rootsGravity", .field = &T::rootsGravity, .defaultValue = 0.23, .presetSlot = 30,
     .controlId = kRootsGravityControl, .label = "Roots Gravity", .controlClass = kFloat, .level = 2,
     .range = SliderRange{-10, 10, 1}},
    {.name = "rootSegmentFactor", .field = &T::rootSegmentFactor, .defaultValue = 0.5, .presetSlot = 31},
    {.name = "rootsCrookedness", .field = &T::rootsCrookedness, .defaultValue = 0.4, .presetSlot = 32,
     .controlId = kRootsCrookednessControl, .label = "Roots Crookedness", .controlClass = kAngle, .level = 2,
     .range = SliderRange{0, 45, 1}},
    {.name = "trunkCrookedness", .field = &T::trunkCrookedness, .defaultValue = 0.3, .presetSlot = 33,
     .controlId = kTrunkCrookednessControl, .label = "Trunk crookedness", .controlClass = kAngle, .level = 1,
     .range = SliderRange{0, 45, 1}},
    // The preset record holds reserved5 before sortBranches.
    {.name = "sortBranches", .field = &T::sortBranches, .defaultValue = 0, .presetSlot = 35,
     .controlId = kSortBranchesControl, .label = "Sort branches", .controlClass = kBoolean, .level = 0},
    {.name = "reserved5", .field = &T::reserved5, .defaultValue = 0.1, .presetSlot = 34},
    {.name = "subSegments", .field = &T::subSegments, .defaultValue = 2, .presetSlot = 36,
     .controlId = kSubSegmentsControl, .label = "Sub Segments", .controlClass = kInteger, .level = 1,
     .rule = kAtLeast, .bound = 1, .range = SliderRange{2, 4, 1}},
    {.name = "treeCenterVariation", .field = &T::treeCenterVariation, .defaultValue = 0.1, .presetSlot = 37,
     .controlId = kTreeCenterVariationControl, .label = "Tree center variation", .controlClass = kPercent,
     .level = 1, .range = SliderRange{0, 1, 1}},
    {.name = "offsetFromTrunk", .field = &T::offsetFromTrunk, .defaultValue = 0.1, .presetSlot = 38,
     .controlId = kOffsetFromTrunkControl, .label = "Offset from trunk", .controlClass = kPercent, .level = 0,
     .range = SliderRange{-1, 1, 1}},
    {.name = "trunks", .field = &T::trunks, .defaultValue = 1, .presetSlot = 39,
     .controlId = kTrunksControl, .label = "Trunks", .controlClass = kInteger, .level = 0,
     .rule = kAtMostBranches, .range = SliderRange{1, 5, 1}},
    {.name = "tipsThickness", .field = &T::tipsThickness, .defaultValue = 0.005, .presetSlot = 40,
     .controlId = kTipsThicknessControl, .label = "Tips thickness", .controlClass = kDistance, .level = 2},
    {.name = "twigRange", .field = &T::twigRange, .defaultValue = 0.4, .presetSlot = 43,
     .controlId = kTwigRangeControl, .label = "Range", .controlClass = kPercent, .level = 2,
     .range = SliderRange{0, 1, 1}},
    {.name = "twigCoverage", .field = &T::twigCoverage, .defaultValue = 0.5, .presetSlot = 47,
     .controlId = kTwigCoverageControl, .label = "Coverage", .controlClass = kPercent, .level = 2,
     .range = SliderRange{0, 1, 1}},
    {.name = "twigLength", .field = &T::twigLength, .defaultValue = 2.5, .presetSlot = 41,
     .controlId = kTwigLengthControl, .label = "Length", .controlClass = kPercent, .level = 2,
     .range = SliderRange{0, 10, 1}},
    {.name = "twigSegments", .field = &T::twigSegments, .defaultValue = 2, .presetSlot = 44,
     .controlId = kTwigSegmentsControl, .label = "Segments", .controlClass = kInteger, .level = 2,
     .rule = kAtMost, .bound = 9, .range = SliderRange{0, 9, 1}, .presetAtLeast = 0},
    {.name = "twigFixedLength", .field = &T::twigFixedLength, .defaultValue = 1, .presetSlot = 46,
     .controlId = kTwigFixedLengthControl, .label = "Fixed length", .controlClass = kBoolean, .level = 2},
    {.name = "twigType", .field = &T::twigType, .defaultValue = kTwigOff, .presetSlot = 45,
     .controlId = kTwigTypeControl, .label = "Type", .controlClass = kChoice, .level = 2,
     .choices = choiceTexts({{kTwigOff, "off"}, {kTwigUp, "up"}, {kTwigDown, "down"}, {kTwigHorizontal, "horizontal"},
                               {kTwigBranch, "branch"}, {kTwigRandom, "random"}, {kTwigSide, "side"}})},
    {.name = "twigFixedLengthValue", .field = &T::twigFixedLengthValue, .defaultValue = 0.25, .presetSlot = 42,
     .controlId = kTwigFixedLengthValueControl, .label = "Fixed length", .controlClass = kDistance, .level = 2,
     .range = SliderRange{0, 1, 1}},
    {.name = "trunkConnectionBend", .field = &T::trunkConnectionBend, .defaultValue = 0.1, .presetSlot = 48,
     .controlId = kTrunkConnectionBendControl, .label = "Trunk connection bend", .controlClass = kFloat,
     .level = 1, .range = SliderRange{-10, 10, 1}},
    {.name = "trunkBend", .field = &T::trunkBend, .defaultValue = 0.9, .presetSlot = 49,
     .controlId = kTrunkBendControl, .label = "Trunk bend", .controlClass = kFloat, .level = 1,
     .range = SliderRange{0, 5, 1}},
    {.name = "trunkThickType", .field = &T::trunkThickType, .defaultValue = kTrunkThick, .presetSlot = 50,
     .controlId = kTrunkThickTypeControl, .label = "Trunk thick type", .controlClass = kChoice, .level = 1,
     .choices = choiceTexts({{kTrunkThick, "thick"}, {kTrunkThin, "thin"}})},
    {.name = "trunkInfluence", .field = &T::trunkInfluence, .defaultValue = kInfluenceFade,
     .controlId = kTrunkInfluenceControl, .label = "Trunk influence", .controlClass = kChoice, .level = 1,
     .choices = choiceTexts({{kInfluenceOff, "off"}, {kInfluenceOn, "on"}, {kInfluenceFade, "fade"}})},
    // Tool state; the panel shows `active` only to its enable rule.
    {.name = "testState", .field = &T::testState, .defaultValue = 0, .toolState = true},
    {.name = "active", .field = &T::active, .defaultValue = 0, .controlId = kHiddenControl, .label = "--hidden--",
     .controlClass = kInteger, .toolState = true},
    {.name = "dirty", .field = &T::dirty, .defaultValue = 0, .toolState = true},
    {.name = "sourcePolygonCount", .field = &T::sourcePolygonCount, .defaultValue = 0, .toolState = true},
    {.name = "backgroundTop", .field = &T::backgroundTop, .defaultValue = 0.0, .toolState = true},
}};

}  // namespace registry_detail

// The parameter registry: one row per field of ToolInstance, in its order.
inline constexpr const std::array<Parameter, 57>& kParameters = registry_detail::kTable;

// The number of values in a preset record.
inline constexpr int kPresetValueCount = 50;

// The index in kParameters of the field behind controlId, or -1. (Compile-
// time checks use the index: comparing a table address with null is not a
// constant expression in every build.)
constexpr int parameterIndex(unsigned long controlId) {
  // Rows without a control hold 0 as well, so without this test a search for 0 would wrongly find
  // reserved1 at index 3.
  if (controlId == 0) return -1;
  // A plain search from the first row. At most one row can match, because the checks in
  // parameter_registry.cpp refuse a nonzero ID that occurs twice.
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    if (kParameters[i].controlId == controlId) return static_cast<int>(i);
  }
  return -1;
}

// The row of the field behind controlId, or null.
constexpr const Parameter* parameterOfControl(unsigned long controlId) {
  const int index = parameterIndex(controlId);
  // The test must come before the cast, which would turn -1 into a huge index. The pointer refers
  // to the constant table itself, so it stays valid for the whole run and the caller does not free
  // it.
  return index < 0 ? nullptr : &kParameters[static_cast<std::size_t>(index)];
}

// The default record: every field at its row's default.
constexpr ToolInstance defaultRecord() {
  // Gives the members a value before the loop, as a constant expression may not read an
  // uninitialised one when the record is returned. A field without a row would keep this initial
  // value.
  ToolInstance record{};
  for (const Parameter& parameter : kParameters) {
    // The lambda is compiled once for each of the three pointer types, and the type held by the
    // row picks the version that runs.
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(record.*member)>;
          // For integer and byte fields the cast drops any fraction, so a default of 2.5 on such a
          // row would be stored as 2 without an error.
          record.*member = static_cast<Field>(parameter.defaultValue);
        },
        parameter.field);
  }
  return record;
}

// Declaring it constexpr makes defaultRecord run while compiling, so a default outside the range
// of its integer field fails the build. As an inline variable it is one object shared by all
// source files that include this header; being constant, it has to be copied to obtain a record
// that can be edited.
inline constexpr ToolInstance kDefaultToolInstance = defaultRecord();

}  // namespace gc
