#include "panel/tool_panel.h"

namespace gc {

GCPanelID createToolPanel(ToolInstance&) { return nullptr; }

void refreshToolPanel() {}

}  // namespace gc
