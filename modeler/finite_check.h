#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "modeler/foreground_layer.h"

namespace gc::modeler {

// Whether value is finite and stays finite as a float: the binary formats
// hold coordinates in single precision, where a double from 2^128 - 2^103 on
// (the float maximum, 3.4028235e+38, and half its last step) rounds to infinity.
inline bool fitsSinglePrecision(double value) { return std::fabs(value) < 0x1.ffffffp+127; }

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
