#pragma once

#include <filesystem>
#include <string>

#include "grovecraft_version.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// LoadedModule: a module taken up by the host, from a `.p` file or from a
// descriptor linked into the program.
//
// Loading checks the synchronisation word (0x04121994) and the system
// version (3), calls start-up (a null token is a failure) and finds the
// server of class "MeshEditTool" named "Grovecraft " and the version.
// Failures throw ModelerError naming the module; anything already started is shut down and
// the file closed. Destruction calls shut-down with the token, then closes
// the file.
class LoadedModule {
 public:
  static constexpr const char* kServerClass = "MeshEditTool";
  static constexpr const char* kServerName = "Grovecraft " GROVECRAFT_VERSION;

  // Opens the file with dlopen and reads its "_mod_descrip".
  static LoadedModule open(const std::filesystem::path& file);
  // Takes up a descriptor in the program; name is used in messages.
  static LoadedModule attach(const GCModuleDescriptor* descriptor, std::string name);

  LoadedModule(LoadedModule&& other) noexcept;
  LoadedModule& operator=(LoadedModule&&) = delete;
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule();

  const GCServerRecord& server() const { return *server_; }
  const std::string& name() const { return name_; }

 private:
  LoadedModule(void* library, const GCModuleDescriptor* descriptor, std::string name);

  void* library_ = nullptr;  // dlopen handle, or null for a linked descriptor
  const GCModuleDescriptor* descriptor_ = nullptr;
  void* token_ = nullptr;
  const GCServerRecord* server_ = nullptr;
  std::string name_;
};

}  // namespace gc::modeler
