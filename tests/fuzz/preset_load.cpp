// Fuzz target: a preset record, as any shelf might hand it over, through the
// module's load callback. Each value is a kind byte (even: I4, odd: FP) and
// four bytes; the record ends where the input does. The load must take a
// whole sound record (counts inside the panel's limits, the byte flags' check
// boxes showing their low byte, every other value as stored) and refuse
// anything else (a short or damaged record, a real that is not finite) with
// an error box, changing nothing.

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <variant>

#include "cli/parameter_table.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/module_session.h"

namespace {

using gc::fuzz::fault;
using gc::modeler::PanelNumber;
using gc::modeler::PresetValue;

// Fields the load brings inside the panel's limits, with the least value it
// keeps (and for twigSegments the greatest).
const std::map<std::string, double> kLeast = {{"branches", 2},       {"segments", 4},       {"iterations", 1},
                                              {"subSegments", 1},    {"numberOfRoots", 5},  {"twigSegments", 0},
                                              {"optimizationPasses", 0}, {"distributionPower", 0.1},
                                              {"qualityShift", 0.1}};
const std::set<std::string> kByteFlags = {"assignRangeWeightMap", "assignThickWeightMap"};

double numberOf(const PanelNumber& value) {
  return std::holds_alternative<double>(value) ? std::get<double>(value)
                                               : static_cast<double>(std::get<std::int32_t>(value));
}

// Whether the module must refuse values: fewer than 50 of the saved kinds, or
// a real that is not finite.
bool mustRefuse(const std::vector<PresetValue>& values, const std::vector<PresetValue>& saved) {
  if (values.size() < saved.size()) return true;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (values[i].kind != saved[i].kind) return true;
    if (values[i].kind == PresetValue::Kind::kFP && !std::isfinite(values[i].fp)) return true;
  }
  return false;
}

// What the panel must show for field i after the load took values.
void checkLoaded(gc::fuzz::ModuleSession& module, const std::string& name, const PresetValue& stored) {
  const double shown = numberOf(module.field(name));
  const double written =
      stored.kind == PresetValue::Kind::kFP ? static_cast<double>(stored.fp) : static_cast<double>(stored.i4);
  if (!std::isfinite(shown)) fault(name + " holds a value that is not finite");
  if (const auto least = kLeast.find(name); least != kLeast.end()) {
    if (shown < least->second) fault(name + " is below the panel's limit");
    if (written >= least->second && name != "twigSegments" && shown != written) fault(name + " was changed");
    if (name == "twigSegments" && (shown > 9 || (written >= 0 && written <= 9 && shown != written))) {
      fault("twigSegments is outside 0 to 9 or was changed");
    }
  } else if (kByteFlags.contains(name)) {
    // The record keeps the low byte; its check box shows whether that is set.
    if (shown != (static_cast<std::int8_t>(stored.i4) != 0 ? 1.0 : 0.0)) fault(name + " does not show the low byte");
  } else if (name == "lastForkDistance") {
    if (shown != std::fmin(written, 1.0)) fault("lastForkDistance is not the value limited to 1");
  } else if (shown != written) {
    fault(name + " is not the value the preset holds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gc::fuzz::FuzzInput in(data, size);
  std::vector<PresetValue> values;
  while (!in.empty() && values.size() < 64) {
    const bool real = (in.byte() & 1) != 0;
    const std::uint32_t bits = in.word();
    values.push_back(real ? PresetValue{PresetValue::Kind::kFP, 0, gc::fuzz::floatFromBits(bits)}
                          : PresetValue{PresetValue::Kind::kI4, static_cast<std::int32_t>(bits), 0.0f});
  }

  gc::fuzz::ModuleSession module;
  const std::vector<PresetValue> saved = module.savedRecord();
  std::map<std::string, PanelNumber> before;
  for (const gc::cli::ParameterField& field : gc::cli::parameterFields()) {
    before[std::string(field.name)] = module.field(std::string(field.name));
  }
  const std::size_t boxesBefore = module.host().messages().shown().size();
  module.load(values);
  const bool refused = module.host().messages().shown().size() != boxesBefore;
  if (refused != mustRefuse(values, saved)) fault(refused ? "a sound record was refused" : "a bad record was taken");

  if (refused) {
    for (const auto& [name, value] : before) {
      if (module.field(name) != value) fault("a refused record changed " + name);
    }
    return 0;
  }
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const std::string& name = gc::fuzz::kPresetFields[i];
    if (before.contains(name)) checkLoaded(module, name, values[i]);
  }
  return 0;
}
