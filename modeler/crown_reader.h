#pragma once

#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// Reads one crown file into a background layer.
//
// `.obj` files (any letter case) go through our own reader, every other
// format through assimp without post-processing: meshes in the order the
// file's node tree lists them (each placed by its nodes' transforms), their
// vertices in order, each face a FACE polygon of its corners in order. Throws
// ModelerError naming the file when it cannot be read or parsed, or when a
// coordinate is NaN or infinite.
BackgroundLayer readCrown(const std::filesystem::path& path);

}  // namespace gc::modeler
