#pragma once

#include "host/plugin_interface.h"

// The module descriptor the host reads when it loads the module: the
// synchronisation word, versions, start-up and shut-down, and the one
// "MeshEditTool" server. The loadable module exports this symbol only.
extern "C" GCModuleDescriptor _mod_descrip;
