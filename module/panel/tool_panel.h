#pragma once

#include "host/plugin_interface.h"
#include "record/tool_instance.h"

namespace gc {

// Builds the tool's panel for instance: creates a view panel from the control
// list, hands over the layout hints, describes the values with the get and set
// callbacks and sets the panel's user data to instance. The handle is kept
// module-wide. Returns the handle, or null when the host gives no panel. The
// get and set callbacks let no exception reach the host: a get that throws
// answers null, a set that throws answers "unchanged".
GCPanelID createToolPanel(ToolInstance& instance);

// Asks the host to redraw the kept panel from the record; does nothing while
// there is no panel.
void refreshToolPanel();

// The panel's destroy handler: ends the shelf subscription and forgets the
// kept panel.
void destroyToolPanel(void* panelData);

}  // namespace gc
