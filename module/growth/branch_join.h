#pragma once

#include <span>

#include "geometry/vec3.h"
#include "growth/branch_record.h"
#include "growth/growth_settings.h"
#include "growth/search_index.h"

namespace gc {

// Ends records[index] on a node of an earlier path when one is in reach.
//
// from is the start of this step and end its planned end; the record's
// direction is the step's displacement. Candidates are nodes with a
// successor within one step of end, not joined yet, ahead at an angle below
// π/4 from the step and below 0.45·π from the joined path; near its tip an
// earlier path counts only for record indices up to trunks. The last of the
// nearest candidates wins. On success end moves onto the node, the node
// records this branch as its side branch, the record stops being free
// standing, and the joined path thickens from the node to its end. search,
// when it serves these records and holds exactly the records before index,
// answers in place of the walk. Draws nothing.
bool tryJoin(std::span<BranchRecord> records, int index, Vec3& end, const Vec3& from, const GrowthSettings& settings,
             const SearchIndex* search);

}  // namespace gc
