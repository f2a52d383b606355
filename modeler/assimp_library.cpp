/*
 * Loads the mesh importer from a shared library at run time and calls it through one C entry
 * point. The entry reports failure by a flag and a message, which is turned back into a
 * ModelerError on this side.
 */
#include "modeler/assimp_library.h"

#include <dlfcn.h>

#include <string>
#include <system_error>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

using ImportEntry = bool (*)(const char*, BackgroundLayer*, std::string*);

// Where the library may be: under the installed prefix of the running
// program, else where the build made it.
std::vector<std::filesystem::path> candidates() {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && std::filesystem::exists(program.parent_path() / GC_ASSIMP_LIBRARY_INSTALLED, error)) {
    paths.push_back(program.parent_path() / GC_ASSIMP_LIBRARY_INSTALLED);
  }
  paths.emplace_back(GC_ASSIMP_LIBRARY_BUILT);
  return paths;
}

ImportEntry loadEntry(const std::filesystem::path& crown) {
  // Kept for the life of the process once found. A failed search is not remembered, so the next
  // call tries the candidates again.
  static ImportEntry entry = nullptr;
  if (entry) return entry;
  std::string problems;
  for (const std::filesystem::path& candidate : candidates()) {
    // RTLD_NOW resolves the library's functions at once, so a missing dependency shows up here,
    // where the next candidate can still be tried, and not in the middle of an import.
    void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      problems += std::string(problems.empty() ? "" : "; ") + ::dlerror();
      continue;
    }
    entry = reinterpret_cast<ImportEntry>(::dlsym(library, "gcImportWithAssimp"));
    if (entry) return entry;
    problems += std::string(problems.empty() ? "" : "; ") + candidate.string() + ": no importer entry";
    ::dlclose(library);
  }
  throw ModelerError(crown.string() + ": cannot be read: the mesh importer cannot be loaded (" + problems + ")");
}

}  // namespace

BackgroundLayer importWithAssimpLibrary(const std::filesystem::path& path) {
  const ImportEntry entry = loadEntry(path);
  BackgroundLayer layer;
  std::string error;
  if (!entry(path.c_str(), &layer, &error)) throw ModelerError(error);
  return layer;
}

}  // namespace gc::modeler
