/*
 * Takes a module from a file or a linked descriptor to a started server. Both ways in end in one
 * private constructor, which owns the library handle from its first line and either completes
 * every check or undoes what was done and throws. The server record and descriptor are pointers
 * into the module, so they hold good only while the object lives.
 */
#include "modeler/module_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

std::string hex(std::uint32_t value) {
  // "0x", eight digits and the closing null make 11 characters.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

const GCServerRecord* findServer(const GCServerRecord* servers) {
  // The table ends at a record with a null className; a null table counts as empty.
  for (const GCServerRecord* s = servers; s && s->className; ++s) {
    if (std::strcmp(s->className, LoadedModule::kServerClass) == 0 && s->name &&
        std::strcmp(s->name, LoadedModule::kServerName) == 0) {
      return s;
    }
  }
  return nullptr;
}

}  // namespace

LoadedModule LoadedModule::open(const std::filesystem::path& file) {
  // RTLD_NOW makes an unresolved symbol fail here instead of during a build; RTLD_LOCAL keeps the
  // module's symbols out of later lookups.
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    throw ModelerError(file.string() + ": cannot be loaded as a module (" + (why ? why : "unknown error") + ")");
  }
  const void* symbol = ::dlsym(library, GC_MODULE_DESCRIPTOR_SYMBOL);
  if (!symbol) {
    ::dlclose(library);
    throw ModelerError(file.string() + ": not a module (no " GC_MODULE_DESCRIPTOR_SYMBOL " descriptor)");
  }
  return LoadedModule(library, static_cast<const GCModuleDescriptor*>(symbol), file.string());
}

LoadedModule LoadedModule::attach(const GCModuleDescriptor* descriptor, std::string name) {
  return LoadedModule(nullptr, descriptor, std::move(name));
}

LoadedModule::LoadedModule(void* library, const GCModuleDescriptor* descriptor, std::string name)
    : library_(library), descriptor_(descriptor), name_(std::move(name)) {
  // A constructor that throws gets no destructor call, so this must clean up itself. Shut-down
  // comes before dlclose, which may unmap its code. It never returns, so the lines after each
  // check can rely on it.
  const auto refuse = [&](const std::string& problem) {
    if (token_ && descriptor_->shutdown) descriptor_->shutdown(token_);
    if (library_) ::dlclose(library_);
    throw ModelerError(name_ + ": " + problem);
  };
  if (!descriptor_) refuse("no module descriptor");
  if (descriptor_->syncWord != GC_MODULE_SYNC) {
    refuse("not a module of this host (synchronisation word " + hex(descriptor_->syncWord) + ", expected " +
           hex(GC_MODULE_SYNC) + ")");
  }
  if (descriptor_->systemVersion != GC_MODULE_SYSTEM_VERSION) {
    refuse("module system version " + std::to_string(descriptor_->systemVersion) + " is not supported (expected " +
           std::to_string(GC_MODULE_SYSTEM_VERSION) + ")");
  }
  if (!descriptor_->startup) refuse("the module has no start-up function");
  token_ = descriptor_->startup();
  if (!token_) refuse("the module's start-up failed");
  server_ = findServer(descriptor_->servers);
  if (!server_) refuse(std::string("the module has no ") + kServerClass + " server named \"" + kServerName + "\"");
  if (!server_->activate) refuse(std::string("the server \"") + kServerName + "\" has no entry point");
}

LoadedModule::LoadedModule(LoadedModule&& other) noexcept
    : library_(other.library_),
      descriptor_(other.descriptor_),
      token_(other.token_),
      server_(other.server_),
      name_(std::move(other.name_)) {
  // The emptied source then shuts down and closes nothing, so each happens once.
  other.library_ = nullptr;
  other.descriptor_ = nullptr;
  other.token_ = nullptr;
  other.server_ = nullptr;
}

LoadedModule::~LoadedModule() {
  if (descriptor_ && token_ && descriptor_->shutdown) descriptor_->shutdown(token_);
  if (library_) ::dlclose(library_);
}

}  // namespace gc::modeler
