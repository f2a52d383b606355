#pragma once

#include "host/plugin_interface.h"
#include "record/control_id.h"

namespace gc {

// The number of controls on the panel (the lists below hold one more, all-zero entry).
inline constexpr int kPanelControlCount = 48;

// The panel's controls in the order handed to the host (ID, label, class),
// ended by an all-zero entry.
const GCPanelControl* panelControls();

// The value description in the same order (ID, name, data type), ended by an
// all-zero entry. Choice controls are described as "integer".
const GCPanelDataDesc* panelDescription();

}  // namespace gc
