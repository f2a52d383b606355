// Fuzz target: a preset file through the modeller's preset store format and
// the shelf's load into the module. A damaged file must be refused with a
// ModelerError naming it; a file the format takes goes to the module's load
// callback, which must leave a record the build can run on: every real
// finite and the counts inside the panel's limits.

#include <cmath>
#include <cstdint>
#include <map>
#include <variant>

#include "cli/parameter_table.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/module_session.h"
#include "modeler/modeler_error.h"
#include "modeler/preset_store.h"

namespace {

using gc::fuzz::fault;

// The least value the record keeps in each count the build loops over.
const std::map<std::string, std::int32_t> kLeastCounts = {{"branches", 2},      {"segments", 4},
                                                          {"iterations", 1},    {"subSegments", 1},
                                                          {"numberOfRoots", 5}, {"twigSegments", 0},
                                                          {"optimizationPasses", 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  gc::modeler::Preset preset;
  try {
    preset = gc::modeler::parsePresetFile(text, "fuzz.preset");
  } catch (const gc::modeler::ModelerError&) {
    return 0;
  }

  gc::fuzz::ModuleSession module;
  module.host().shelf().load(preset, "fuzz.preset");
  for (const gc::cli::ParameterField& field : gc::cli::parameterFields()) {
    const std::string name(field.name);
    const gc::modeler::PanelNumber value = module.field(name);
    if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
      fault(name + " holds a value that is not finite");
    }
    if (const auto least = kLeastCounts.find(name); least != kLeastCounts.end()) {
      const std::int32_t count = std::get<std::int32_t>(value);
      if (count < least->second || (name == "twigSegments" && count > 9)) fault(name + " is outside the panel's limits");
    }
  }
  return 0;
}
