/*
 * Connects a tool instance to the host's preset shelf by handing the host three callbacks and the
 * instance pointer, then keeps the resulting client handle in one module-wide subscription. Saving
 * streams the record out through writePreset; loading reads into a copy and, on success, replaces
 * the record, resets its rebuild state and redraws the panel. Toggling the shelf and adding a
 * preset do nothing until subscribePresetShelf has obtained a client.
 */
#include "panel/preset_shelf.h"

#include "grovecraft_version.h"
#include "host/callback_guard.h"
#include "host/host_services.h"
#include "panel/preset_record.h"
#include "panel/preset_thumbnail.h"
#include "panel/tool_panel.h"
#include "record/regeneration_level.h"

namespace gc {

namespace {

constexpr int kThumbnailSize = 128;

// The one subscription of the module, kept while the host holds the client.
struct ShelfSubscription {
  GCShelfClient client = nullptr;
  ToolInstance* instance = nullptr;
  // Borrowed from the caller of subscribePresetShelf, so the object must stay alive until the
  // subscription ends.
  const LastGrowth* lastGrowth = nullptr;
  // Survives unsubscribing, so the reason for a refused load can still be read afterwards.
  std::string loadError;
};

ShelfSubscription subscription;

int loadAllowed(void*) { return 1; }

void savePreset(void* data, const GCSaveState* save, const char*) {
  host::guarded([&] {
    if (!data || !save) return;
    writePreset(*static_cast<const ToolInstance*>(data), *save);
  });
}

// Tells the user why a preset was refused: the file and the value at fault.
void reportRefusedLoad(const char* fileName) {
  const GCMessageFuncs* messages = host::hostServices().messages;
  if (!messages) return;
  const std::string first =
      fileName && *fileName ? "The preset \"" + std::string(fileName) + "\" was not loaded." : "The preset was not loaded.";
  messages->error(first.c_str(), ("Its " + subscription.loadError + ".").c_str());
}

// Applies a whole preset or nothing: the values land in a copy first.
void applyPreset(ToolInstance& instance, const GCLoadState& load, const char* fileName) {
  // Starting from the current record keeps the fields that a preset does not carry, such as
  // trunkInfluence, whose row has no preset slot.
  ToolInstance preset = instance;
  if (!readPreset(load, preset, subscription.loadError)) {
    reportRefusedLoad(fileName);
    return;
  }
  subscription.loadError.clear();
  instance = preset;

  // The copy brought the old tool state along, so it is cleared before the loaded refreshMode
  // decides: RealTime sets testState to 1, Manual leaves it at 0.
  instance.testState = 0;
  instance.regenLevel = 0;
  if (instance.refreshMode == kRefreshRealTime) instance.testState = 1;
  markChange(instance, 0);
  instance.dirty = 1;
  instance.active = 1;
  refreshToolPanel();
}

void loadPreset(void* data, const GCLoadState* load, const char* fileName, void*) {
  host::guarded([&] {
    if (!data || !load) return;
    applyPreset(*static_cast<ToolInstance*>(data), *load, fileName);
  });
}

}  // namespace

void subscribePresetShelf(ToolInstance& instance, const LastGrowth& lastGrowth) {
  const GCShelfFuncs* shelf = host::hostServices().shelf;
  if (!shelf) return;
  unsubscribePresetShelf();
  // The host gives &instance back to the callbacks as their data pointer, so the instance must
  // outlive the subscription.
  subscription.client = shelf->subscribe("MasterHandler", "Grovecraft " GROVECRAFT_VERSION, &instance, GC_SHELF_FLAGS_TOOL,
                                         &loadAllowed, &loadPreset, &savePreset);
  subscription.instance = &instance;
  subscription.lastGrowth = &lastGrowth;
}

void unsubscribePresetShelf() {
  const GCShelfFuncs* shelf = host::hostServices().shelf;
  if (subscription.client && shelf) shelf->unsubscribe(subscription.client);
  subscription.client = nullptr;
  subscription.instance = nullptr;
  subscription.lastGrowth = nullptr;
}

void togglePresetShelf() {
  const GCShelfFuncs* shelf = host::hostServices().shelf;
  const GCShelfClient client = subscription.client;
  if (!client || !shelf) return;
  if (!shelf->isOpen(client)) {
    shelf->open(client);
  } else {
    shelf->close(client);
  }
}

void addPresetToShelf() {
  const host::HostServices& services = host::hostServices();
  const GCShelfClient client = subscription.client;
  if (!client || !services.shelf || !subscription.lastGrowth) return;
  // The shelf is opened before the picture is made, so it ends up open even when makeThumbnail
  // returns null and nothing is added.
  if (!services.shelf->isOpen(client)) services.shelf->open(client);
  GCImageID picture = makeThumbnail(*subscription.lastGrowth, kThumbnailSize, kThumbnailSize);
  if (!picture) return;
  services.shelf->addPreset(client, picture, nullptr);
  // The picture belongs to this function. The image service must exist here, because makeThumbnail
  // returns null without it.
  services.image->destroy(picture);
}

const std::string& lastPresetLoadError() { return subscription.loadError; }

}  // namespace gc
