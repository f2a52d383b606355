#include "record/parameter_edit.h"

#include <type_traits>
#include <variant>

#include "host/plugin_interface.h"
#include "record/regeneration_level.h"

namespace gc {

namespace {

constexpr unsigned long kRefreshControl = 32800;
constexpr unsigned long kRenderTypeControl = 32792;
constexpr unsigned long kHiddenControl = 32791;

// What an edit does to the value before it is stored.
enum class SetRule {
  kNone,
  kAtLeast,         // below bound becomes bound
  kAtMost,          // above bound becomes bound
  kZeroBecomes,     // exactly 0 (either sign) becomes bound
  kAbsolute,        // negative becomes its absolute value
  kAtMostBranches,  // above `branches` becomes `branches`
};

using FieldPointer = std::variant<std::int32_t ToolInstance::*, std::int8_t ToolInstance::*, double ToolInstance::*>;

struct ParameterControl {
  unsigned long id;
  FieldPointer field;
  int level;  // the regeneration level an edit marks; unused for "Refresh"
  SetRule rule = SetRule::kNone;
  double bound = 0.0;
};

constexpr ParameterControl kControls[] = {
    {32770, &ToolInstance::branches, 0, SetRule::kAtLeast, 2},
    {32771, &ToolInstance::segments, 1, SetRule::kAtLeast, 4},
    {32772, &ToolInstance::branchCrookedness, 1},
    {32775, &ToolInstance::branchThickness, 2, SetRule::kZeroBecomes, 0.001},
    {32776, &ToolInstance::trunkThickness, 2},
    {32777, &ToolInstance::treeCenter, 1},
    {32778, &ToolInstance::branchBend, 1},
    {32783, &ToolInstance::distributionPower, 0, SetRule::kAtLeast, 0.1},
    {32784, &ToolInstance::iterations, 0, SetRule::kAtLeast, 1},
    {32785, &ToolInstance::qualityShift, 1, SetRule::kAtLeast, 0.1},
    {32786, &ToolInstance::randomSeed, 0},
    {32788, &ToolInstance::lastForkDistance, 1, SetRule::kAtMost, 1},
    {32781, &ToolInstance::wgRange, 2},
    {32782, &ToolInstance::wgHardness, 2},
    {32779, &ToolInstance::tipsJitter, 0},
    {32780, &ToolInstance::normalsInfluence, 1},
    {kRenderTypeControl, &ToolInstance::renderType, 2},
    {kRefreshControl, &ToolInstance::refreshMode, 0},
    {32793, &ToolInstance::minAngle, 2, SetRule::kAbsolute},
    {32794, &ToolInstance::optimizationPasses, 2, SetRule::kAtLeast, 0},
    {32795, &ToolInstance::assignRangeWeightMap, 2},
    {32796, &ToolInstance::assignThickWeightMap, 2},
    {32797, &ToolInstance::wgThickMax, 2},
    {32801, &ToolInstance::numberOfRoots, 2, SetRule::kAtLeast, 5},
    {32802, &ToolInstance::rootsGravity, 2},
    {32804, &ToolInstance::rootsCrookedness, 2},
    {32805, &ToolInstance::trunkCrookedness, 1},
    {32811, &ToolInstance::sortBranches, 0},
    {32813, &ToolInstance::subSegments, 1, SetRule::kAtLeast, 1},
    {32814, &ToolInstance::treeCenterVariation, 1},
    {32815, &ToolInstance::offsetFromTrunk, 0},
    {32816, &ToolInstance::trunks, 0, SetRule::kAtMostBranches},
    {32817, &ToolInstance::tipsThickness, 2},
    {32818, &ToolInstance::twigRange, 2},
    {32819, &ToolInstance::twigCoverage, 2},
    {32820, &ToolInstance::twigLength, 2},
    {32821, &ToolInstance::twigSegments, 2, SetRule::kAtMost, 9},
    {32822, &ToolInstance::twigFixedLength, 2},
    {32823, &ToolInstance::twigType, 2},
    {32824, &ToolInstance::twigFixedLengthValue, 2},
    {32826, &ToolInstance::trunkConnectionBend, 1},
    {32827, &ToolInstance::trunkBend, 1},
    {32828, &ToolInstance::trunkThickType, 1},
    {32829, &ToolInstance::trunkInfluence, 1},
};

const ParameterControl* findControl(unsigned long controlId) {
  for (const ParameterControl& control : kControls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

template <class T>
T applyRule(const ParameterControl& control, const ToolInstance& instance, T value) {
  const auto bound = static_cast<T>(control.bound);
  switch (control.rule) {
    case SetRule::kNone:
      return value;
    case SetRule::kAtLeast:
      return value < bound ? bound : value;
    case SetRule::kAtMost:
      return value > bound ? bound : value;
    case SetRule::kZeroBecomes:
      return value == 0 ? bound : value;
    case SetRule::kAbsolute:
      return value < 0 ? -value : value;
    case SetRule::kAtMostBranches:
      return value > static_cast<T>(instance.branches) ? static_cast<T>(instance.branches) : value;
  }
  return value;
}

void store(const ParameterControl& control, ToolInstance& instance, const void* value) {
  std::visit(
      [&](auto member) {
        auto& field = instance.*member;
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::int8_t>) {
          field = static_cast<std::int8_t>(*static_cast<const std::int32_t*>(value));
        } else {
          field = applyRule(control, instance, *static_cast<const Field*>(value));
        }
      },
      control.field);
}

}  // namespace

ParameterKind parameterKind(unsigned long controlId) {
  if (controlId == kHiddenControl) return ParameterKind::kInteger;
  const ParameterControl* control = findControl(controlId);
  if (!control) return ParameterKind::kNone;
  if (std::holds_alternative<double ToolInstance::*>(control->field)) return ParameterKind::kReal;
  if (std::holds_alternative<std::int8_t ToolInstance::*>(control->field)) return ParameterKind::kByte;
  return ParameterKind::kInteger;
}

void* parameterAddress(ToolInstance& instance, unsigned long controlId) {
  if (controlId == kHiddenControl) return &instance.active;
  const ParameterControl* control = findControl(controlId);
  if (!control) return nullptr;
  return std::visit([&](auto member) -> void* { return &(instance.*member); }, control->field);
}

int editParameter(ToolInstance& instance, unsigned long controlId, const void* value) {
  const ParameterControl* control = findControl(controlId);
  if (!control || !value) return GC_PANEL_SET_UNCHANGED;

  if (controlId == kRefreshControl) {
    // Picking RealTime, or Manual again while in Manual, asks for one rebuild.
    const std::int32_t previous = instance.refreshMode;
    store(*control, instance, value);
    if (instance.refreshMode == kRefreshRealTime ||
        (instance.refreshMode == kRefreshManual && previous == kRefreshManual)) {
      instance.testState = 1;
    }
  } else if (controlId == kRenderTypeControl) {
    store(*control, instance, value);
    instance.testState = 1;
    markChange(instance, control->level);
  } else {
    store(*control, instance, value);
    requestRebuildIfLive(instance);
    markChange(instance, control->level);
  }
  instance.dirty = 1;
  return GC_PANEL_SET_REFRESH;
}

}  // namespace gc
