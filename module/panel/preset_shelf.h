#pragma once

#include "shell/tool_instance.h"

namespace gc {

// Subscribes instance to the presets shelf with the tool's load-ok, load and
// save callbacks, and keeps the client handle (replacing any earlier one).
void subscribePresetShelf(ToolInstance& instance);

// Ends the shelf subscription and forgets the handle; harmless without one.
void unsubscribePresetShelf();

}  // namespace gc
