/*
 * Saves and loads a tool instance as a fixed sequence of numbers, with no names or tags between
 * them. Writer and reader walk the same slot order taken from the parameter registry, so a value
 * is known by its position alone, and moving a slot changes the meaning of presets already saved.
 * After a complete read, the counts are brought back within the panel's limits.
 */
#include "panel/preset_record.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace gc {

namespace {

// The registry's rows in preset slot order.
constexpr std::array<const Parameter*, kPresetValueCount> presetOrder() {
  std::array<const Parameter*, kPresetValueCount> order{};
  for (const Parameter& parameter : kParameters) {
    // Slots count from 1, and 0 or less keeps a parameter out of presets. Slots must run to
    // kPresetValueCount without a gap, since the reader and the writer dereference every entry.
    if (parameter.presetSlot > 0) order[static_cast<std::size_t>(parameter.presetSlot - 1)] = &parameter;
  }
  return order;
}

constexpr auto kPresetOrder = presetOrder();

std::string valueLabel(int position, const Parameter& parameter) {
  return "value " + std::to_string(position) + " of " + std::to_string(kPresetValueCount) + " (" + parameter.name +
         ")";
}

// The panel's own limits (its at-least and at-most set rules, and any
// further preset limit) on the fields the build divides by, indexes with or
// loops over, so that no preset can bring in a count the panel would refuse.
void keepCountsInPanelLimits(ToolInstance& preset) {
  for (const Parameter& parameter : kParameters) {
    if (!isLimit(parameter.rule) && !parameter.presetAtLeast) continue;
    std::visit(
        [&](auto member) {
          auto& field = preset.*member;
          if constexpr (!std::is_same_v<std::remove_reference_t<decltype(field)>, std::int8_t>) {
            // The panel's rule goes first and the preset's own lower limit works on its result, so
            // the latter has the last word. The byte flags are passed over.
            if (isLimit(parameter.rule)) field = applySetRule(parameter.rule, parameter.bound, preset.branches, field);
            if (parameter.presetAtLeast) {
              field = applySetRule(SetRule::kAtLeast, *parameter.presetAtLeast, preset.branches, field);
            }
          }
        },
        parameter.field);
  }
}

}  // namespace

void writePreset(const ToolInstance& instance, const GCSaveState& save) {
  for (const Parameter* parameter : kPresetOrder) {
    std::visit(
        [&](auto member) {
          using Field = std::remove_cvref_t<decltype(instance.*member)>;
          if constexpr (std::is_same_v<Field, double>) {
            // Doubles are stored in single precision, so 0.1 comes back as about 0.1000000015.
            const float v = static_cast<float>(instance.*member);
            save.writeFP(save.state, &v, 1);
          } else {
            // The byte flags go sign-extended.
            const std::int32_t v = instance.*member;
            save.writeI4(save.state, &v, 1);
          }
        },
        parameter->field);
  }
}

// Fields are overwritten as they are read, so after a false return preset holds a mix of new and
// old values and problem tells which value failed.
bool readPreset(const GCLoadState& load, ToolInstance& preset, std::string& problem) {
  int position = 0;
  for (const Parameter* parameter : kPresetOrder) {
    ++position;
    const bool read = std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(preset.*member)>;
          if constexpr (std::is_same_v<Field, double>) {
            float v = 0.0f;
            if (load.readFP(load.state, &v, 1) != 1) {
              problem = valueLabel(position, *parameter) + " could not be read: the preset is truncated or damaged";
              return false;
            }
            // Checked before storing, because a NaN compares false with any bound and could slip
            // through a limit.
            if (!std::isfinite(v)) {
              problem = valueLabel(position, *parameter) + " is not a finite number";
              return false;
            }
            preset.*member = v;
          } else {
            std::int32_t v = 0;
            if (load.readI4(load.state, &v, 1) != 1) {
              problem = valueLabel(position, *parameter) + " could not be read: the preset is truncated or damaged";
              return false;
            }
            // A byte flag keeps the low byte.
            preset.*member = static_cast<Field>(v);
          }
          return true;
        },
        parameter->field);
    // The return inside the visitor leaves only the lambda; this one ends the read.
    if (!read) return false;
  }
  // Done after the loop because the rules are also given preset.branches, which must already hold
  // the loaded value.
  keepCountsInPanelLimits(preset);
  return true;
}

}  // namespace gc
