/*
 * Scalars and strings are handled before size() is asked for, since it counts elements only for
 * arrays and objects and would give 1 for a string.
 */
#include "cli/json_summary.h"

namespace gc::cli {

std::string jsonSummary(const nlohmann::json& value) {
  if (value.is_number() || value.is_boolean()) return value.dump();
  if (value.is_null()) return "null";
  if (value.is_string()) return "a string";
  const std::string count = std::to_string(value.size());
  if (value.is_array()) return "an array of " + count + (value.size() == 1 ? " value" : " values");
  if (value.is_object()) return "an object of " + count + (value.size() == 1 ? " field" : " fields");
  return "a binary value";
}

}  // namespace gc::cli
