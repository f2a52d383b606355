// Fuzz target: the command's parameter values. The first byte picks a field,
// the rest is its value, read as --set text, as a whole FIELD=VALUE argument
// and as a parameters-file JSON value. A value is refused with a
// ModelerError or comes out as the panel takes it: an integer in range for
// the integer kinds, a finite real for the others.

#include <cmath>
#include <cstdint>
#include <variant>

#include <nlohmann/json.hpp>

#include "cli/parameter_value.h"
#include "fuzz/support/fuzz_input.h"
#include "modeler/modeler_error.h"

namespace {

using gc::cli::ParameterField;
using gc::cli::ParameterKind;
using gc::fuzz::fault;

void check(const ParameterField& field, const gc::modeler::PanelNumber& value) {
  const std::string name(field.name);
  switch (field.kind) {
    case ParameterKind::kInteger:
      if (!std::holds_alternative<std::int32_t>(value)) fault(name + ": an integer came out as a real");
      return;
    case ParameterKind::kCheckBox:
      if (value != gc::modeler::PanelNumber(std::int32_t{0}) && value != gc::modeler::PanelNumber(std::int32_t{1})) {
        fault(name + ": a check box came out neither 0 nor 1");
      }
      return;
    case ParameterKind::kChoice:
      if (!std::holds_alternative<std::int32_t>(value) || std::get<std::int32_t>(value) < 0 ||
          static_cast<std::size_t>(std::get<std::int32_t>(value)) >= field.choices.size()) {
        fault(name + ": a choice came out outside its list");
      }
      return;
    default:
      if (!std::holds_alternative<double>(value)) fault(name + ": a real came out as an integer");
      if (!std::isfinite(std::get<double>(value))) fault(name + ": a real came out not finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gc::fuzz::FuzzInput in(data, size);
  const auto fields = gc::cli::parameterFields();
  const ParameterField& field = fields[in.byte() % fields.size()];
  const std::string_view text = in.rest();

  try {
    check(field, gc::cli::parameterValue(field, text));
  } catch (const gc::modeler::ModelerError&) {
  }
  try {
    const gc::cli::ParameterEdit edit = gc::cli::parseParameterAssignment(text);
    check(*edit.field, edit.value);
  } catch (const gc::modeler::ModelerError&) {
  }
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!json.is_discarded()) {
    try {
      check(field, gc::cli::parameterValue(field, json));
    } catch (const gc::modeler::ModelerError&) {
    }
  }
  return 0;
}
