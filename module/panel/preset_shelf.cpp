#include "panel/preset_shelf.h"

namespace gc {

void subscribePresetShelf(ToolInstance&) {}

void unsubscribePresetShelf() {}

}  // namespace gc
