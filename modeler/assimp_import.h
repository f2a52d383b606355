#pragma once

#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// Reads a crown file with assimp, in this process, without post-processing:
// meshes in the order the file's node tree lists them (each placed by its
// nodes' transforms), their vertices in order, each face a FACE polygon of
// its corners in order. Throws ModelerError naming the file when assimp
// refuses it, or when a coordinate is NaN or infinite or a face names a vertex
// its mesh does not have. assimp sees only the files in the crown's folder
// tree: a file the crown names elsewhere (a glTF buffer URI) does not exist.
// assimp's LWO loader turns that format's left-handed frame into the
// right-handed one of the layer (z mirrored, faces reversed), so an .lwo
// crown, ours included, lands where its .obj would, facing the same way.
//
// assimp can crash on crafted files, so the command reaches this only through
// importIsolated; the fuzz target calls it directly to find those crashes.
BackgroundLayer importWithAssimp(const std::filesystem::path& path);

}  // namespace gc::modeler
