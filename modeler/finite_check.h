#pragma once

#include <optional>
#include <string>

#include "modeler/foreground_layer.h"

namespace gc::modeler {

// Finds the first number in layer (finished) that is NaN or infinite: a point coordinate
// (points in creation order), else a vertex-map value (maps in order, point
// values before corner values). Returns what and where it is, for an error
// message ("point 12 is (nan, 0, 1)"), or none when every number is finite.
// A tool that hands the host such a number has a fault: no file format can
// hold it and no later edit can repair it.
std::optional<std::string> findNonFinite(const ForegroundLayer& layer);

}  // namespace gc::modeler
