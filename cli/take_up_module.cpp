/*
 * Chooses where the module comes from: a given path wins even when a built-in descriptor exists,
 * which serves only as the fallback.
 */
#include "cli/take_up_module.h"

#include "modeler/modeler_error.h"

namespace gc::cli {

modeler::LoadedModule takeUpModule(const std::string& modulePath, const GCModuleDescriptor* builtIn) {
  if (!modulePath.empty()) return modeler::LoadedModule::open(modulePath);
  if (!builtIn) throw modeler::ModelerError("no module to load (give --module FILE.p)");
  return modeler::LoadedModule::attach(builtIn, "the built-in module");
}

}  // namespace gc::cli
