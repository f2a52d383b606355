#pragma once

#include <string>

#include "modeler/module_loader.h"
#include "module/host/plugin_interface.h"

namespace gc::cli {

// The module a subcommand works with: the .p file at modulePath when one is
// given, else the descriptor built into the program. Throws
// modeler::ModelerError when neither is there, or when loading fails.
modeler::LoadedModule takeUpModule(const std::string& modulePath, const GCModuleDescriptor* builtIn);

}  // namespace gc::cli
