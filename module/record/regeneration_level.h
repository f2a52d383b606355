#pragma once

#include "record/tool_instance.h"

namespace gc {

// Regeneration level: how much of the tree the next build regrows.
//
// Level 0 or 1 regrows everything; level 2 reuses the grown paths and only
// writes the output again. An edit marks its level; regenLevel keeps the
// smallest level marked since the last build, and the first mark after a build
// (while the level is rearmed) replaces whatever the build used.

// Copies the default record over the whole instance, tool state included.
void applyDefaults(ToolInstance& instance);

// Marks a change at level (0, 1 or 2) and clears the rearmed flag.
void markChange(ToolInstance& instance, int level);

// Rearms the level so that the next mark replaces regenLevel; every build
// does this as it starts.
void rearmLevel();

// True from a build's start until the first mark after it; false at load.
bool levelRearmed();

// Asks the host for a rebuild (testState 1) when the refresh mode is RealTime.
void requestRebuildIfLive(ToolInstance& instance);

}  // namespace gc
