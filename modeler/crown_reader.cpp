/*
 * Checks that a path names a regular file, then picks the reader by its extension. The checks come
 * first, so that both readers are handed an existing file and the common mistakes get a plain
 * message.
 */
#include "modeler/crown_reader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "modeler/assimp_library.h"
#include "modeler/isolated_import.h"
#include "modeler/modeler_error.h"
#include "modeler/obj_reader.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

namespace {

bool hasObjExtension(const std::filesystem::path& path) {
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF. "oak.OBJ" gives ".obj".
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".obj";
}

}  // namespace

BackgroundLayer readCrown(const std::filesystem::path& path, std::uintmax_t maxSize) {
  const std::string name = printableText(path.string());
  std::error_code error;
  // status follows symbolic links, so a link is judged by what it leads to.
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) throw ModelerError(name + ": no such file");
  if (std::filesystem::is_directory(status)) throw ModelerError(name + ": is a folder, not a crown file");
  // A FIFO or a device would block the reader, or never end.
  if (!std::filesystem::is_regular_file(status)) throw ModelerError(name + ": is not a regular file");
  if (hasObjExtension(path)) return readObjCrown(path, maxSize);
  // The OBJ reader is given maxSize itself. A file of exactly maxSize bytes passes, and a failed
  // size query skips this check.
  if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > maxSize) {
    throw ModelerError(name + ": larger than the crown size limit of " + std::to_string(maxSize) +
                       " bytes (give --max-crown-size)");
  }
  return importIsolated(path, importWithAssimpLibrary);
}

}  // namespace gc::modeler
