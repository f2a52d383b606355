#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "cli/crown_frame.h"
#include "cli/grow_command.h"
#include "modeler/atomic_file.h"
#include "modeler/foreground_layer.h"
#include "modeler/gltf_writer.h"
#include "modeler/growth_report.h"
#include "modeler/leaf_placement.h"

namespace gc::cli {

// The placeholder of a level's number in the tree's file name.
inline constexpr const char* kLevelPlaceholder = "{lod}";

// Whether the tree goes out with wind data or levels of detail.
bool wantsGameTree(const GrowOptions& options);

// Throws ModelerError naming the option when the output cannot carry what
// was asked: wind data and levels only go into .glb, and {lod} in the file
// name needs --lod.
void checkGameTreeOptions(const GrowOptions& options, OutputFormat format);

// Writes the tree as a game engine takes it: the levels of detail options.lod
// asks for (the tool's layer as the first), into options.output or, with
// {lod} in its name, one file a level, each with wind data when
// options.wind. The layer and the output trees are in the tool's frame; the
// levels are made there, and then the layer and every level are put back in
// frame. Tells each level's triangles on err unless quiet. Returns the
// files, written but not yet in place.
std::vector<std::unique_ptr<modeler::AtomicFile>> writeGameTree(const GrowOptions& options,
                                                                modeler::ForegroundLayer& layer,
                                                                const CrownFrame& frame,
                                                                const modeler::OutputTrees& trees,
                                                                const modeler::LeafPlacement& placement,
                                                                const modeler::GlbPictures& pictures, std::ostream& err);

}  // namespace gc::cli
