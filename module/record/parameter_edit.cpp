/*
 * Moves single control values between the panel and the tool record by finding the control's
 * registry row and visiting its member pointer. editParameter stores a value and then records what
 * has to be rebuilt, while parameterKind and parameterAddress tell the panel how and where to read
 * the value back.
 */
#include "record/parameter_edit.h"

#include <type_traits>
#include <variant>

#include "host/plugin_interface.h"
#include "record/parameter_registry.h"
#include "record/regeneration_level.h"

namespace gc {

namespace {

void store(const Parameter& parameter, ToolInstance& instance, const void* value) {
  std::visit(
      [&](auto member) {
        auto& field = instance.*member;
        using Field = std::remove_reference_t<decltype(field)>;
        // Byte flags bypass the set rule and keep only the low byte: 1 is stored as 1, but 256 as
        // 0.
        if constexpr (std::is_same_v<Field, std::int8_t>) {
          field = static_cast<std::int8_t>(*static_cast<const std::int32_t*>(value));
        } else {
          // The value is read by the field's own type, so a real control must pass a double. The
          // branch count goes along for kAtMostBranches, the rule of trunks.
          field = applySetRule(parameter.rule, parameter.bound, instance.branches, *static_cast<const Field*>(value));
        }
      },
      parameter.field);
}

}  // namespace

ParameterKind parameterKind(unsigned long controlId) {
  const Parameter* parameter = parameterOfControl(controlId);
  if (!parameter) return ParameterKind::kNone;
  if (std::holds_alternative<double ToolInstance::*>(parameter->field)) return ParameterKind::kReal;
  if (std::holds_alternative<std::int8_t ToolInstance::*>(parameter->field)) return ParameterKind::kByte;
  return ParameterKind::kInteger;
}

void* parameterAddress(ToolInstance& instance, unsigned long controlId) {
  const Parameter* parameter = parameterOfControl(controlId);
  if (!parameter) return nullptr;
  return std::visit([&](auto member) -> void* { return &(instance.*member); }, parameter->field);
}

int editParameter(ToolInstance& instance, unsigned long controlId, const void* value) {
  const Parameter* parameter = parameterOfControl(controlId);
  // "--hidden--" shows the tool state to the enable rule; the host never sets it.
  if (!parameter || controlId == kHiddenControl || !value) return GC_PANEL_SET_UNCHANGED;

  if (controlId == kRefreshControl) {
    // Picking RealTime, or Manual again while in Manual, asks for one rebuild.
    const std::int32_t previous = instance.refreshMode;
    // The old mode has to be read before this store overwrites it.
    store(*parameter, instance, value);
    // Going from RealTime to Manual leaves testState as it was.
    if (instance.refreshMode == kRefreshRealTime ||
        (instance.refreshMode == kRefreshManual && previous == kRefreshManual)) {
      instance.testState = 1;
    }
  } else if (controlId == kRenderTypeControl) {
    store(*parameter, instance, value);
    // Unlike the general case below, this asks for a rebuild in Manual mode too.
    instance.testState = 1;
    markChange(instance, parameter->level);
  } else {
    store(*parameter, instance, value);
    requestRebuildIfLive(instance);
    markChange(instance, parameter->level);
  }
  instance.dirty = 1;
  return GC_PANEL_SET_REFRESH;
}

}  // namespace gc
