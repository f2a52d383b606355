#pragma once

#include <cstdint>

#include "record/tool_instance.h"

namespace gc {

// How a control's value crosses the panel interface.
enum class ParameterKind {
  kNone,     // a button, or an ID with no field
  kInteger,  // an std::int32_t field, handed over as std::int32_t
  kByte,     // an std::int8_t flag, handed over as std::int32_t (low byte stored)
  kReal,     // a double field, handed over as double
};

// The kind of the field behind controlId ("--hidden--" is kInteger), kNone for
// the buttons and unknown IDs.
ParameterKind parameterKind(unsigned long controlId);

// Where the panel reads controlId's current value: the field of the control,
// `active` for "--hidden--" (32791), null for the buttons and unknown IDs.
// For kByte controls the address is that of the single-byte field.
void* parameterAddress(ToolInstance& instance, unsigned long controlId);

// The panel's set operation for one control.
//
// value points to an std::int32_t for "integer", "iBoolean" and "iPopChoice"
// controls and to a double for "float", "percent", "distance" and "angle"
// controls. Applies the control's set rule, asks for a rebuild in RealTime
// mode, marks the control's regeneration level ("Refresh" and "Render Type"
// have rules of their own), sets `dirty` and returns GC_PANEL_SET_REFRESH.
// For the buttons, "--hidden--", unknown IDs and a null value it changes
// nothing and returns GC_PANEL_SET_UNCHANGED.
int editParameter(ToolInstance& instance, unsigned long controlId, const void* value);

}  // namespace gc
