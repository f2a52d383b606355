#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gc::modeler {

// The one-line text of a JSON value with ", " and ": " separators, keys in
// the value's own order, doubles in shortest round-trip form (parsing the text
// gives back the same double).
std::string jsonText(const nlohmann::ordered_json& value);

// A double as jsonText writes it: shortest round-trip digits, fixed notation
// for decimal exponents -4 ... 15 and scientific otherwise, always with a
// point or an exponent; null when it is not finite.
std::string realText(double value);

}  // namespace gc::modeler
