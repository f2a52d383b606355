#pragma once

#include <string>

#include "growth/last_growth.h"
#include "record/tool_instance.h"

namespace gc {

// Subscribes instance to the presets shelf with the tool's load-ok, load and
// save callbacks, and keeps the client handle, the instance and lastGrowth
// (which "Add Preset" draws) until the subscription ends. An earlier
// subscription is ended first, so that the module holds one client at a time.
// The callbacks let no exception reach the host: a load that throws applies
// nothing, a save that throws stops where it was.
void subscribePresetShelf(ToolInstance& instance, const LastGrowth& lastGrowth);

// Ends the shelf subscription and forgets the handle; harmless without one.
void unsubscribePresetShelf();

// Opens the shelf for the client, or closes it when it is open.
void togglePresetShelf();

// Opens the shelf when it is closed and adds a preset with the 128 × 128
// picture of the subscription's last growth; adds nothing when there is no
// picture (as before the first build).
void addPresetToShelf();

// Why the last preset load changed nothing; empty after a load that applied.
const std::string& lastPresetLoadError();

}  // namespace gc
