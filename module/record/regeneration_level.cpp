/*
 * Keeps the lowest level marked since the last rearm; a file-local flag lets the first mark after
 * it overwrite.
 */
#include "record/regeneration_level.h"

namespace gc {

namespace {
bool rearmed = false;
}  // namespace

void applyDefaults(ToolInstance& instance) { instance = kDefaultToolInstance; }

void markChange(ToolInstance& instance, int level) {
  const auto marked = static_cast<std::int8_t>(level);
  if (rearmed) {
    instance.regenLevel = marked;
    rearmed = false;
  } else if (marked == 0) {
    instance.regenLevel = 0;
  } else if (instance.regenLevel > marked) {
    // A stored 2 marked 1 becomes 1; marking 2 next leaves 1, so the deeper rebuild stays pending.
    instance.regenLevel = marked;
  }
}

void rearmLevel() { rearmed = true; }

bool levelRearmed() { return rearmed; }

void requestRebuildIfLive(ToolInstance& instance) {
  if (instance.refreshMode == kRefreshRealTime) instance.testState = 1;
}

}  // namespace gc
