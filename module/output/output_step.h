#pragma once

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "host/mesh_edit.h"
#include "output/output_settings.h"
#include "output/output_tree_report.h"

namespace gc {

// The last stage of a build: reseeds (for a non-zero seed), builds the node
// trees from the grown branch records, and writes them into the foreground
// through mesh. With a report, the tube writers collect the output trees
// into it (nothing for a skeleton) and it gets the reference length and v
// base of "GC_branch". Returns 0.
int runOutputStep(host::MeshEdit& mesh, const GrownBranches& branches, const OutputSettings& settings,
                  RandomSource& generator, OutputTreeReport* report = nullptr);

}  // namespace gc
