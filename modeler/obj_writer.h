#pragma once

#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/output_buffer.h"

namespace gc::modeler {

// The foreground layer as Wavefront OBJ text.
//
// `v` lines in point order, numbers in shortest round-trip form; then the
// polygons without a surface, then one group per surface in the order the
// surfaces first appear (`g` and `usemtl` with the surface's name), each in
// creation order: one-point polygons as `p`, two-point polygons as `l`, the
// others as `f`.
std::string objText(const ForegroundLayer& layer);
void writeObj(OutputBuffer& out, const ForegroundLayer& layer);

// A double in shortest round-trip form ("0.1", "1e-05", "-0").
std::string shortestText(double value);

}  // namespace gc::modeler
