#pragma once

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "modeler/background_layer.h"
#include "modeler/foreground_layer.h"
#include "modeler/growth_report.h"
#include "modeler/image_utility.h"
#include "modeler/info_messages.h"
#include "modeler/panel_service.h"
#include "modeler/preset_shelf.h"
#include "modeler/progress_monitor.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// Where the host reports to its user.
struct HostOutput {
  std::ostream* messages = &std::cerr;  // information boxes
  std::ostream* progress = &std::cerr;  // progress bars
  bool drawProgress = false;            // draw bars (the command: when stderr is a terminal)
};

// Host: the embedded modeller's state and services.
//
// Owns the background layers (one per crown file, scanned in order), the
// foreground layer, and every service the global lookup offers: "LWXPanel",
// "Scene Objects 4", "File IO", "Info Messages 2", "LWShelfFuncs",
// "LWM: Dynamic Monitor", "Image Utility" and "Grovecraft Growth Report".
// A withheld service looks missing. The global lookup is a plain function, so
// one host is active at a time; a second is refused while the first lives.
class Host {
 public:
  explicit Host(HostOutput output = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // The lookup handed to the module's entry call; reaches the active host.
  static GCGlobalFunc globalLookup();

  // Makes the lookup answer null for that service name from now on.
  void withhold(const std::string& serviceName) { withheld_.insert(serviceName); }

  // The names the lookup was asked for, in order.
  const std::vector<std::string>& lookups() const { return lookups_; }

  std::vector<BackgroundLayer>& background() { return background_; }
  ForegroundLayer& foreground() { return foreground_; }

  PanelService& panels() { return panels_; }
  PresetShelf& shelf() { return shelf_; }
  ImageUtility& images() { return images_; }
  InfoMessages& messages() { return messages_; }
  ProgressMonitors& monitors() { return monitors_; }
  GrowthReport& growthReport() { return growthReport_; }

 private:
  // Holds the active-host slot for the host's whole life; built first, so
  // that a second host is refused before it touches any service.
  struct ActiveSlot {
    explicit ActiveSlot(Host* host);
    ~ActiveSlot();
    Host* host;
  };

  void* lookup(const char* serviceName);

  ActiveSlot slot_{this};
  std::set<std::string> withheld_;
  std::vector<std::string> lookups_;
  std::vector<BackgroundLayer> background_;
  ForegroundLayer foreground_;
  PanelService panels_;
  ImageUtility images_;
  PresetShelf shelf_{images_};
  InfoMessages messages_;
  ProgressMonitors monitors_;
  GrowthReport growthReport_;
};

}  // namespace gc::modeler
