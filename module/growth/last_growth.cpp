/*
 * Empties everything kept between builds, so a later level-2 growth finds no records to keep.
 */
#include "growth/last_growth.h"

#include "growth/background_capture.h"
#include "growth/growth_driver.h"

namespace gc {

void releaseLastGrowth(LastGrowth& last) {
  releaseBranches(last.branches);
  releasePolygons(last.polygons);
  last.flatPolygons.clear();
}

}  // namespace gc
