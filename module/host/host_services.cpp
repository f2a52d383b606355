/*
 * Asks the host for each service table and keeps the pointers in one instance shared by the whole
 * module. A fetch overwrites every field even when it returns false, so the result must be checked
 * before the tables are used.
 */
#include "host/host_services.h"

namespace gc::host {

bool fetchServices(GCGlobalFunc global, HostServices& services) {
  services.panel = static_cast<const GCPanelFuncs*>(global(GC_SERVICE_PANEL, GC_GLOBAL_TRANSIENT));
  services.sceneObjects =
      static_cast<const GCSceneObjectsFuncs*>(global(GC_SERVICE_SCENE_OBJECTS, GC_GLOBAL_TRANSIENT));
  services.fileIO = static_cast<const GCFileIOFuncs*>(global(GC_SERVICE_FILE_IO, GC_GLOBAL_TRANSIENT));
  services.messages = static_cast<const GCMessageFuncs*>(global(GC_SERVICE_MESSAGES, GC_GLOBAL_TRANSIENT));
  services.shelf = static_cast<const GCShelfFuncs*>(global(GC_SERVICE_SHELF, GC_GLOBAL_TRANSIENT));
  services.monitor = static_cast<const GCMonitorFuncs*>(global(GC_SERVICE_MONITOR, GC_GLOBAL_TRANSIENT));
  services.image = static_cast<const GCImageFuncs*>(global(GC_SERVICE_IMAGE, GC_GLOBAL_TRANSIENT));
  services.growthReport =
      static_cast<const GCGrowthReportFuncs*>(global(GC_SERVICE_GROWTH_REPORT, GC_GLOBAL_TRANSIENT));
  // growthReport is not tested, so it can be null after a successful fetch.
  return services.panel && services.sceneObjects && services.fileIO && services.messages && services.shelf &&
         services.monitor && services.image;
}

HostServices& hostServices() {
  // Created on the first call with every pointer null; later calls return the same object.
  static HostServices services;
  return services;
}

}  // namespace gc::host
