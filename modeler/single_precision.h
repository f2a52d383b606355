#pragma once

#include <cmath>

namespace gc::modeler {

// Whether value is finite and stays finite as a float: the binary formats
// hold coordinates in single precision, where a double from 2^128 - 2^103 on
// (the float maximum, 3.4028235e+38, and half its last step) rounds to infinity.
inline bool fitsSinglePrecision(double value) { return std::fabs(value) < 0x1.ffffffp+127; }

}  // namespace gc::modeler
