#include "panel/panel_buttons.h"

#include "host/host_services.h"
#include "panel/preset_shelf.h"

namespace gc {

void showAbout(GCPanelID, int) {
  const GCMessageFuncs* messages = host::hostServices().messages;
  if (!messages) return;
  messages->info("Grovecraft 1.5", "Grows a tree from the polygons in the background layer.");
}

void togglePresets(GCPanelID, int) { togglePresetShelf(); }

void addPreset(GCPanelID, int) { addPresetToShelf(); }

}  // namespace gc
