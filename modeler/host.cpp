/*
 * Answers the module's requests for services by name. A plain function finds the live host through
 * a file-level pointer and passes the name to its lookup, which picks the function table of the
 * matching member service.
 */
#include "modeler/host.h"

#include <cstring>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

Host* activeHost = nullptr;

// Required by the tool but never called.
const GCSceneObjectsFuncs kSceneObjects = {sizeof(GCSceneObjectsFuncs)};
const GCFileIOFuncs kFileIO = {sizeof(GCFileIOFuncs)};

}  // namespace

Host::ActiveSlot::ActiveSlot(Host* owner) : host(owner) {
  // Throwing here leaves the pointer with the first host, since the destructor does not run for a
  // slot whose constructor failed.
  if (activeHost) throw ModelerError("another modeller host is already active");
  activeHost = owner;
}

Host::ActiveSlot::~ActiveSlot() {
  if (activeHost == host) activeHost = nullptr;
}

Host::Host(HostOutput output) : messages_(*output.messages), monitors_(*output.progress, output.drawProgress) {}

Host::~Host() = default;

GCGlobalFunc Host::globalLookup() {
  return [](const char* serviceName, int) -> void* { return activeHost ? activeHost->lookup(serviceName) : nullptr; };
}

void* Host::lookup(const char* serviceName) {
  if (!serviceName) return nullptr;
  const std::string name = serviceName;
  // Recorded before the checks below, so withheld, unknown and repeated names are listed too.
  lookups_.push_back(name);
  if (withheld_.contains(name)) return nullptr;
  const void* table = nullptr;
  if (name == GC_SERVICE_PANEL) table = panels_.functions();
  else if (name == GC_SERVICE_SCENE_OBJECTS) table = &kSceneObjects;
  else if (name == GC_SERVICE_FILE_IO) table = &kFileIO;
  else if (name == GC_SERVICE_MESSAGES) table = messages_.functions();
  else if (name == GC_SERVICE_SHELF) table = shelf_.functions();
  else if (name == GC_SERVICE_MONITOR) table = monitors_.functions();
  else if (name == GC_SERVICE_IMAGE) table = images_.functions();
  else if (name == GC_SERVICE_GROWTH_REPORT) table = growthReport_.functions();
  // An unknown name arrives here with a null table.
  return const_cast<void*>(table);
}

}  // namespace gc::modeler
