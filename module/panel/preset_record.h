#pragma once

#include <string>

#include "host/plugin_interface.h"
#include "record/parameter_registry.h"

namespace gc {

// Writes instance's preset record through save: kPresetValueCount values in
// the order of the registry's preset slots, one host write per value. Integers go as 32-bit integers (the byte
// flags sign-extended), reals narrowed to 32-bit floats.
void writePreset(const ToolInstance& instance, const GCSaveState& save);

// Reads a preset record through load onto preset (a copy the caller applies
// only on success). Every read must deliver its one value and every real must
// be finite; otherwise returns false with problem saying which value failed.
// After reading, the count fields the build divides by or indexes with are
// brought inside the panel's limits; the byte flags keep their low byte.
bool readPreset(const GCLoadState& load, ToolInstance& preset, std::string& problem);

}  // namespace gc
