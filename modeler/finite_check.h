#pragma once

#include <optional>
#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/single_precision.h"

namespace gc::modeler {

// Finds the first number in layer (finished) that is NaN or infinite, or a
// point coordinate beyond single precision: a point coordinate (points in
// creation order), else a vertex-map value (maps in order, point values
// before corner values). Returns what and where it is, for an error message
// ("point 12 is (nan, 0, 1)", "point 3 is (1e+40, 0, 1), beyond single
// precision"), or none when every number is finite. A tool that hands the
// host such a number has a fault: no file format can hold it (a layer dump
// could, but the tree it tells of is unusable) and no later edit can repair it.
std::optional<std::string> findNonFinite(const ForegroundLayer& layer);

}  // namespace gc::modeler
