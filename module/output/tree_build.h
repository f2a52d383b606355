#pragma once

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "output/output_context.h"
#include "output/output_settings.h"

namespace gc {

// Builds the context's trees from the grown branch records.
//
// Copies the writers' parameters into the context, resets the twig counter
// and replaces the tree list with one tree per free-standing record (side
// branches hang on `right`, to any depth; the main chains of the first
// `trunks` records are marked as trunk), ordered by the height of the roots.
// Then grows twigs on every tree in list order and runs `optimizationPasses`
// optimisation passes. Records without any path node make no tree. With no
// records (records.records null) the context is left as it is.
void buildTrees(OutputContext& context, const GrownBranches& records, const OutputSettings& settings,
                RandomSource& generator);

}  // namespace gc
