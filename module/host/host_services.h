#pragma once

#include "host/plugin_interface.h"

namespace gc::host {

// HostServices: the service tables fetched by the tool's entry call.
struct HostServices {
  const GCPanelFuncs* panel = nullptr;
  const GCSceneObjectsFuncs* sceneObjects = nullptr;
  const GCFileIOFuncs* fileIO = nullptr;
  const GCMessageFuncs* messages = nullptr;
  const GCShelfFuncs* shelf = nullptr;
  const GCMonitorFuncs* monitor = nullptr;
  const GCImageFuncs* image = nullptr;
  const GCGrowthReportFuncs* growthReport = nullptr;  // optional, the host's inspection hook
};

// Fetches all seven required services, in the tool's order, each with the
// transient use code, and the optional growth report. Returns false when any
// required one is missing (all are fetched before any is tested).
bool fetchServices(GCGlobalFunc global, HostServices& services);

// The module's services, as the last entry call fetched them.
HostServices& hostServices();

}  // namespace gc::host
