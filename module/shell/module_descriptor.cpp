/*
 * Builds the static tables through which the host finds the module: the exported descriptor leads
 * to the server list, whose one entry names the activation function and its tags.
 */
#include "shell/module_descriptor.h"

#include <cstdint>

#include "grovecraft_version.h"
#include "shell/entry_call.h"

namespace {

// The host only checks that start-up gives a non-null token.
void* startModule() { return reinterpret_cast<void*>(std::uintptr_t{4}); }

// Nothing to release, since the token is a constant and not an allocation.
void shutDownModule(void*) {}

const GCServerTag kServerTags[] = {
    {"Grovecraft " GROVECRAFT_VERSION, GC_SRVTAG_USERNAME | GC_LANGUAGE_US_ENGLISH},
    {"create", GC_SRVTAG_CMDGROUP},
    {"objects", GC_SRVTAG_MENU},
    {"Grovecraft", GC_SRVTAG_BUTTONNAME},
    {"", 0},
};

// The null row ends the list.
const GCServerRecord kServers[] = {
    {"MeshEditTool", "Grovecraft " GROVECRAFT_VERSION, gc::activateTool, kServerTags},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" {
__attribute__((visibility("default"))) GCModuleDescriptor _mod_descrip = {
    GC_MODULE_SYNC, GC_MODULE_SYSTEM_VERSION, GC_MODULE_MACHINE_TYPE, startModule, shutDownModule, kServers,
};
}
