/*
 * Checks the parameter table while compiling, so that a repeated field, name, control ID or preset
 * slot, or a row with incomplete control data, stops the build.
 */
#include "record/parameter_registry.h"

#include <string_view>

namespace gc {

namespace {

constexpr bool eachPresetSlotOnce() {
  for (int slot = 1; slot <= kPresetValueCount; ++slot) {
    int holders = 0;
    for (const Parameter& parameter : kParameters) holders += parameter.presetSlot == slot ? 1 : 0;
    if (holders != 1) return false;
  }
  // The loop above looks only at slots 1 to kPresetValueCount, so a row at slot 51 would pass it
  // unseen; this one rejects such a row. Slot 0 may repeat.
  for (const Parameter& parameter : kParameters) {
    if (parameter.presetSlot < 0 || parameter.presetSlot > kPresetValueCount) return false;
  }
  return true;
}

constexpr bool eachFieldAndControlOnce() {
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    for (std::size_t j = i + 1; j < kParameters.size(); ++j) {
      if (kParameters[i].field == kParameters[j].field) return false;
      if (std::string_view(kParameters[i].name) == kParameters[j].name) return false;
      // Zero means no control and may repeat, as in reserved1 and reserved2.
      if (kParameters[i].controlId != 0 && kParameters[i].controlId == kParameters[j].controlId) return false;
    }
  }
  return true;
}

// A control has a label and a class, a field without one has neither, and
// only choice controls have choices.
constexpr bool controlsAreComplete() {
  for (const Parameter& parameter : kParameters) {
    const bool control = parameter.controlId != 0;
    if (control != (parameter.label != nullptr)) return false;
    if (control != (parameter.controlClass != ControlClass::kNoClass)) return false;
    // Testing the first entry is enough, since choiceTexts fills its list from index 0 without
    // gaps.
    if ((parameter.controlClass == ControlClass::kChoice) != (parameter.choices[0] != nullptr)) return false;
  }
  return true;
}

static_assert(eachPresetSlotOnce());
static_assert(eachFieldAndControlOnce());
static_assert(controlsAreComplete());

}  // namespace

}  // namespace gc
