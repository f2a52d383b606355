#pragma once

#include <cstddef>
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

// realText into out, which holds kLongestReal characters; returns how many
// it wrote. For writers that put millions of numbers.
constexpr std::size_t kLongestReal = 40;
std::size_t realChars(double value, char* out);

}  // namespace gc::modeler
