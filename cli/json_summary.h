#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gc::cli {

// A short description of a JSON value for a message: a number or boolean as
// written, otherwise its kind ("null", "a string", "an array of 3 values",
// "an object of 2 fields"), so that a huge or deeply nested value never ends
// up whole in a message.
std::string jsonSummary(const nlohmann::json& value);

}  // namespace gc::cli
