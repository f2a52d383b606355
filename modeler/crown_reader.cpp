#include "modeler/crown_reader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "modeler/assimp_import.h"
#include "modeler/isolated_import.h"
#include "modeler/modeler_error.h"
#include "modeler/obj_reader.h"

namespace gc::modeler {

namespace {

bool hasObjExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".obj";
}

}  // namespace

BackgroundLayer readCrown(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) throw ModelerError(path.string() + ": no such file");
  if (std::filesystem::is_directory(status)) throw ModelerError(path.string() + ": is a folder, not a crown file");
  // A FIFO or a device would block the reader, or never end.
  if (!std::filesystem::is_regular_file(status)) throw ModelerError(path.string() + ": is not a regular file");
  return hasObjExtension(path) ? readObjCrown(path) : importIsolated(path, importWithAssimp);
}

}  // namespace gc::modeler
