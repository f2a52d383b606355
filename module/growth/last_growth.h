#pragma once

#include "growth/branch_record.h"
#include "growth/flat_polygon_cache.h"
#include "growth/source_polygon.h"

namespace gc {

// LastGrowth: what a build leaves for the builds after it: the captured
// polygons, the grown branch records and the polygons laid flat.
//
// A level-2 build writes the output again from these records without
// regrowing, and the preset picture draws them framed by the polygons. Both
// stay until the next build replaces them or the tool's end or done callback
// releases them.
struct LastGrowth {
  CapturedPolygons polygons;
  GrownBranches branches;
  FlatPolygonCache flatPolygons;
};

// Destroys the branch records, then the captured polygons and the flat ones.
void releaseLastGrowth(LastGrowth& last);

}  // namespace gc
