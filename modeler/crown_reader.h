#pragma once

#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// Reads one crown file into a background layer.
//
// `.obj` files (any letter case) go through our own reader, every other
// format through the importer's own library (importWithAssimpLibrary) in a
// child process (importIsolated), so a file that crashes assimp becomes an
// error instead of ending the caller.
// Throws ModelerError naming the file when it cannot be read or parsed, when
// a coordinate is NaN or infinite, or when the importer crashes.
BackgroundLayer readCrown(const std::filesystem::path& path);

}  // namespace gc::modeler
