/*
 * Answers the panel's buttons: each handler runs its work through host::guarded, and the About box
 * is simply left out when the host supplies no message functions.
 */
#include "panel/panel_buttons.h"

#include "grovecraft_version.h"
#include "host/callback_guard.h"
#include "host/host_services.h"
#include "panel/preset_shelf.h"

namespace gc {

void showAbout(GCPanelID, int) {
  host::guarded([] {
    const GCMessageFuncs* messages = host::hostServices().messages;
    if (!messages) return;
    messages->info("Grovecraft " GROVECRAFT_VERSION, "Grows a tree from the polygons in the background layer.");
  });
}

void togglePresets(GCPanelID, int) { host::guarded(togglePresetShelf); }

void addPreset(GCPanelID, int) { host::guarded(addPresetToShelf); }

}  // namespace gc
