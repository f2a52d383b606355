#pragma once

#include "host/plugin_interface.h"

namespace gc {

// "About": an information box naming the tool and what it does.
void showAbout(GCPanelID panel, int id);

// "Presets": opens the presets shelf, or closes it when it is open.
void togglePresets(GCPanelID panel, int id);

// "Add Preset": opens the shelf and adds a preset with the picture of the
// last grown tree; adds nothing before the first build. Like every button,
// it lets no exception reach the host.
void addPreset(GCPanelID panel, int id);

}  // namespace gc
