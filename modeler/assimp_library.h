#pragma once

#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// Reads a crown file as importWithAssimp does, from the importer's own shared
// library, loaded on first use: installed in the library folder of the
// program's prefix (grovecraft/), else in the build tree where it was built.
// Only crowns that are not OBJ need it, so the command starts without assimp
// and its dependencies. Throws ModelerError naming the file when the library
// cannot be loaded or refuses the file.
BackgroundLayer importWithAssimpLibrary(const std::filesystem::path& path);

}  // namespace gc::modeler
