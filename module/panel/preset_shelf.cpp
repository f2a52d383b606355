#include "panel/preset_shelf.h"

#include "host/host_services.h"
#include "panel/preset_record.h"
#include "panel/preset_thumbnail.h"
#include "panel/tool_panel.h"
#include "record/regeneration_level.h"

namespace gc {

namespace {

constexpr int kThumbnailSize = 128;

GCShelfClient client = nullptr;
ToolInstance* subscribedInstance = nullptr;
std::string loadError;

int loadAllowed(void*) { return 1; }

void savePreset(void* data, const GCSaveState* save, const char*) {
  if (!data || !save) return;
  writePreset(*static_cast<const ToolInstance*>(data), *save);
}

// Tells the user why a preset was refused: the file and the value at fault.
void reportRefusedLoad(const char* fileName) {
  const GCMessageFuncs* messages = host::hostServices().messages;
  if (!messages) return;
  const std::string first =
      fileName && *fileName ? "The preset \"" + std::string(fileName) + "\" was not loaded." : "The preset was not loaded.";
  messages->error(first.c_str(), ("Its " + loadError + ".").c_str());
}

// Applies a whole preset or nothing: the values land in a copy first.
void loadPreset(void* data, const GCLoadState* load, const char* fileName, void*) {
  if (!data || !load) return;
  ToolInstance& instance = *static_cast<ToolInstance*>(data);
  ToolInstance preset = instance;
  if (!readPreset(*load, preset, loadError)) {
    reportRefusedLoad(fileName);
    return;
  }
  loadError.clear();
  instance = preset;

  instance.testState = 0;
  instance.regenLevel = 0;
  if (instance.refreshMode == kRefreshRealTime) instance.testState = 1;
  markChange(instance, 0);
  instance.dirty = 1;
  instance.active = 1;
  refreshToolPanel();
}

}  // namespace

void subscribePresetShelf(ToolInstance& instance) {
  const GCShelfFuncs* shelf = host::hostServices().shelf;
  if (!shelf) return;
  unsubscribePresetShelf();
  client = shelf->subscribe("MasterHandler", "Grovecraft 1.5", &instance, GC_SHELF_FLAGS_TOOL, &loadAllowed,
                            &loadPreset, &savePreset);
  subscribedInstance = &instance;
}

void unsubscribePresetShelf() {
  const GCShelfFuncs* shelf = host::hostServices().shelf;
  if (client && shelf) shelf->unsubscribe(client);
  client = nullptr;
  subscribedInstance = nullptr;
}

void togglePresetShelf() {
  const GCShelfFuncs* shelf = host::hostServices().shelf;
  if (!client || !shelf) return;
  if (!shelf->isOpen(client)) {
    shelf->open(client);
  } else {
    shelf->close(client);
  }
}

void addPresetToShelf() {
  const host::HostServices& services = host::hostServices();
  if (!client || !services.shelf || !subscribedInstance) return;
  if (!services.shelf->isOpen(client)) services.shelf->open(client);
  GCImageID picture = makeThumbnail(*subscribedInstance, kThumbnailSize, kThumbnailSize);
  if (!picture) return;
  services.shelf->addPreset(client, picture, nullptr);
  services.image->destroy(picture);
}

const std::string& lastPresetLoadError() { return loadError; }

}  // namespace gc
