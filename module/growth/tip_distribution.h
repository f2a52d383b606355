#pragma once

#include <span>

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "growth/flat_polygon_cache.h"
#include "growth/source_polygon.h"
#include "growth/growth_settings.h"
#include "growth/search_mode.h"

namespace gc {

// Places one tip per record, in record order, spread over the polygons.
//
// Each record gets its tip node as head and tail, tipNormal, thickness, the
// first step length and the crown flag (and, below the crown, its direction).
// Reads branches, segments, distributionPower, iterations, qualityShift,
// tipsJitter, tipSpacingTest, treeCenter, branchBend, branchThickness and
// backgroundTop from settings. polygons must hold polygonCount ≥ 1 records.
// mode chooses how the spacing test finds placed tips; both give the same
// tips. The polygons are laid flat through flats, which keeps them for the
// next distribution.
void distributeTips(std::span<BranchRecord> records, const SourcePolygon* polygons, int polygonCount,
                    const GrowthSettings& settings, RandomSource& generator, SearchMode mode,
                    FlatPolygonCache& flats);

// The same, laying the polygons flat afresh.
void distributeTips(std::span<BranchRecord> records, const SourcePolygon* polygons, int polygonCount,
                    const GrowthSettings& settings, RandomSource& generator, SearchMode mode);

}  // namespace gc
