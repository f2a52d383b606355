#pragma once

// FakeHost: the host's side of the tool for shell tests.
//
// A global lookup that hands out small service tables (any of them can be
// withheld), a progress monitor that records every call, and an information
// box that records its lines. One host is current at a time; the tables call
// into it.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_interface.h"
#include "shell/module_descriptor.h"

namespace gc::testing {

class FakeHost {
 public:
  // The seven services the tool requires, in the order it fetches them.
  static constexpr const char* kRequiredServices[] = {
      GC_SERVICE_PANEL, GC_SERVICE_SCENE_OBJECTS, GC_SERVICE_FILE_IO, GC_SERVICE_MESSAGES,
      GC_SERVICE_SHELF, GC_SERVICE_MONITOR,       GC_SERVICE_IMAGE,
  };

  struct MonitorCall {
    std::string what;  // "create", "init", "step", "done", "destroy"
    unsigned int value = 0;
  };

  FakeHost() { current_ = this; }
  ~FakeHost() { current_ = nullptr; }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // Calls the module's one server entry point as a host would.
  int enter(GCMeshEditTool& tool, int version = GC_MESH_EDIT_TOOL_VERSION) {
    return _mod_descrip.servers[0].activate(version, &FakeHost::lookup, &tool, nullptr);
  }

  std::set<std::string> withheld;
  bool giveMonitor = true;
  bool offerGrowthReport = false;
  std::function<void()> duringMonitorStep;

  std::vector<std::pair<std::string, int>> lookups;
  std::vector<std::pair<std::string, std::string>> infoBoxes;
  std::vector<MonitorCall> monitorCalls;
  std::string monitorTitle;
  std::string monitorText;
  std::vector<std::string> growthReports;

  // The host's global lookup.
  static void* lookup(const char* name, int useCode) {
    host().lookups.emplace_back(name, useCode);
    if (host().withheld.count(name)) return nullptr;
    const std::string service = name;
    if (service == GC_SERVICE_PANEL) return const_cast<GCPanelFuncs*>(&kPanel);
    if (service == GC_SERVICE_SCENE_OBJECTS) return const_cast<GCSceneObjectsFuncs*>(&kSceneObjects);
    if (service == GC_SERVICE_FILE_IO) return const_cast<GCFileIOFuncs*>(&kFileIO);
    if (service == GC_SERVICE_MESSAGES) return const_cast<GCMessageFuncs*>(&kMessages);
    if (service == GC_SERVICE_SHELF) return const_cast<GCShelfFuncs*>(&kShelf);
    if (service == GC_SERVICE_MONITOR) return const_cast<GCMonitorFuncs*>(&kMonitorService);
    if (service == GC_SERVICE_IMAGE) return const_cast<GCImageFuncs*>(&kImage);
    if (service == GC_SERVICE_GROWTH_REPORT && host().offerGrowthReport) {
      return const_cast<GCGrowthReportFuncs*>(&kGrowthReport);
    }
    return nullptr;
  }

 private:
  static FakeHost& host() { return *current_; }

  static inline FakeHost* current_ = nullptr;
  static inline int shelfClient = 0;

  static inline GCMonitor monitor_{
      nullptr,
      [](void*, unsigned int total) { host().monitorCalls.push_back({"init", total}); },
      [](void*, unsigned int steps) {
        host().monitorCalls.push_back({"step", steps});
        if (host().duringMonitorStep) host().duringMonitorStep();
        return 0;
      },
      [](void*) { host().monitorCalls.push_back({"done", 0}); },
  };

  static constexpr GCMonitorFuncs kMonitorService{
      [](const char* title, const char* text) -> GCMonitor* {
        host().monitorCalls.push_back({"create", 0});
        host().monitorTitle = title;
        host().monitorText = text;
        return host().giveMonitor ? &monitor_ : nullptr;
      },
      [](GCMonitor*) { host().monitorCalls.push_back({"destroy", 0}); },
  };

  static constexpr GCMessageFuncs kMessages{
      [](const char* line1, const char* line2) { host().infoBoxes.emplace_back(line1, line2); },
      [](const char*, const char*) {},
      [](const char*, const char*) {},
  };

  // The panel service never gives a panel: the shell tests drive the record
  // through the tool's callbacks only.
  static constexpr GCPanelFuncs kPanel{
      [](int, const GCPanelControl*) -> GCPanelID { return nullptr; },
      [](GCPanelID) {},
      [](GCPanelID, const GCPanelDataDesc*, GCPanelGetFunc, GCPanelSetFunc) {},
      [](GCPanelID, unsigned long, const GCPanelHint*) {},
      [](GCPanelID, unsigned long, void*) {},
      [](GCPanelID, unsigned long) -> void* { return nullptr; },
      [](GCPanelID) {},
  };

  static constexpr GCShelfFuncs kShelf{
      [](const char*, const char*, void*, int, GCShelfLoadOkFunc, GCShelfLoadFunc, GCShelfSaveFunc) -> GCShelfClient {
        return &shelfClient;
      },
      [](GCShelfClient) {},
      [](GCShelfClient) {},
      [](GCShelfClient) { return 0; },
      [](GCShelfClient) {},
      [](GCShelfClient, GCImageID, const char**) { return 0; },
  };

  static constexpr GCImageFuncs kImage{
      [](int, int, int) -> GCImageID { return nullptr; },
      [](GCImageID) {},
      [](GCImageID, int, int, const float*) {},
      [](GCImageID, int, int, float*) {},
  };

  static constexpr GCGrowthReportFuncs kGrowthReport{
      [](const char* json, size_t length) { host().growthReports.emplace_back(json, length); },
      nullptr,
  };

  static constexpr GCSceneObjectsFuncs kSceneObjects{sizeof(GCSceneObjectsFuncs)};
  static constexpr GCFileIOFuncs kFileIO{sizeof(GCFileIOFuncs)};
};

}  // namespace gc::testing
