/*
 * Turns what a user writes for a field, on the command line or in a JSON file, into a number in
 * record units, or throws an error that names the field. Both entry points find the field with
 * parameterNamed and convert the value with one of the parameterValue overloads; JSON strings go
 * through the text overload, so units and choice texts work alike in both. Integer kinds end in
 * integerKind, which applies the limits of the kind, and text for real kinds ends in realText,
 * which handles the units. After the conversion farOutsideSlider may add a warning, which leaves
 * the value as it is.
 */
#include "cli/parameter_value.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <unordered_set>

#include "cli/json_summary.h"
#include "cli/nearest_name.h"
#include "modeler/leaf_settings.h"
#include "modeler/modeler_error.h"
#include "modeler/panel_layout.h"
#include "modeler/printable_text.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;
using modeler::PanelNumber;

// Being noreturn lets the converters end in a call to it without a return statement after it.
[[noreturn]] void fail(const ParameterField& field, const std::string& problem) {
  throw ModelerError(std::string(field.name) + ": " + problem);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes outside ASCII have where char is signed.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// For refreshMode this gives: 0 "Manual", 1 "RealTime". The indices are shown because either the
// index or the text is accepted as a value.
std::string choiceList(const ParameterField& field) {
  std::string list;
  for (std::size_t i = 0; i < field.choices.size(); ++i) {
    if (i) list += ", ";
    list += std::to_string(i) + " \"" + std::string(field.choices[i]) + "\"";
  }
  return list;
}

// With the three choices of renderType, 0 to 2 pass and 3 or -1 fail. Checking in long long before
// narrowing keeps a large number from wrapping round to a valid index.
std::int32_t choiceIndex(const ParameterField& field, long long index) {
  if (index < 0 || index >= static_cast<long long>(field.choices.size())) {
    fail(field, "choice " + std::to_string(index) + " does not exist (choose " + choiceList(field) + ")");
  }
  return static_cast<std::int32_t>(index);
}

std::int32_t checkBox(const ParameterField& field, long long value) {
  if (value != 0 && value != 1) fail(field, "a check box takes 0, 1, true or false, not " + std::to_string(value));
  return static_cast<std::int32_t>(value);
}

std::int32_t wholeNumber(const ParameterField& field, long long value) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    fail(field, "value " + std::to_string(value) + " is out of range");
  }
  return static_cast<std::int32_t>(value);
}

// A whole text as an integer, or nothing.
std::optional<long long> integerText(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, so "12.0" and "12 " give nothing, as does a number too large
  // for long long. std::from_chars takes neither leading blanks nor a plus sign, so "+5" is no
  // integer here either.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

PanelNumber integerKind(const ParameterField& field, long long value) {
  switch (field.kind) {
    case ParameterKind::kChoice:
      return choiceIndex(field, value);
    case ParameterKind::kCheckBox:
      return checkBox(field, value);
    default:
      return wholeNumber(field, value);
  }
}

// Reads the number first and takes whatever follows it as the unit, with no blank allowed between
// them: "40%" works but "40 %" has the unit " %" and is refused.
double realText(const ParameterField& field, std::string_view text) {
  std::string_view digits = text;
  // std::from_chars does not accept a leading plus sign, so it is dropped first.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || digits.empty()) fail(field, "bad value '" + modeler::printableText(text) + "'");
  // std::from_chars also reads "inf" and "nan" as numbers, so a successful parse does not yet mean
  // a finite value.
  if (!std::isfinite(value)) fail(field, "value '" + modeler::printableText(text) + "' is not a finite number");
  const std::string_view unit = digits.substr(static_cast<std::size_t>(end - digits.data()));
  // A bare number is already in record units: "0.4" for a percent is 40 %, and "1.5" for an angle
  // is 1.5 radians.
  if (unit.empty()) return value;
  if (field.kind == ParameterKind::kPercent && unit == "%") return value / 100.0;
  if (field.kind == ParameterKind::kDistance && unit == "m") return value;
  if (field.kind == ParameterKind::kAngle && unit == "rad") return value;
  // For example, "90deg" becomes 90 * pi / 180, about 1.5708.
  if (field.kind == ParameterKind::kAngle && (unit == "deg" || unit == "\u00B0")) {
    // Degrees near the largest double overflow on the way to radians.
    const double radians = value * std::numbers::pi / 180.0;
    if (!std::isfinite(radians)) fail(field, "value '" + modeler::printableText(text) + "' is out of range");
    return radians;
  }
  const char* takes = field.kind == ParameterKind::kPercent ? "a percent takes a fraction or a number with '%'"
                      : field.kind == ParameterKind::kAngle
                          ? "an angle takes radians, or a number with 'deg', '\u00B0' or 'rad'"
                      : field.kind == ParameterKind::kDistance ? "a distance takes metres, with or without 'm'"
                                                               : "this value takes a plain number";
  fail(field,
       "bad unit '" + modeler::printableText(unit) + "' in '" + modeler::printableText(text) + "' (" + takes + ")");
}

// Whether text ends in a letter or sign of a unit rather than a digit or a
// decimal point.
bool hasUnit(std::string_view text) {
  // Judges by the last byte alone, so "40%" and "45deg" have a unit while "40", "40." and "1e3"
  // have none. The last byte of a UTF-8 degree sign is not a digit, so that counts as a unit too.
  return !text.empty() && !std::isdigit(static_cast<unsigned char>(text.back())) && text.back() != '.';
}

// Every name a user may give a settable field: field names, then labels.
std::vector<std::string_view> settableNames() {
  std::vector<std::string_view> names;
  for (const ParameterField& field : recordFields()) {
    // A field without a control is still offered when findRecordField knows it, since
    // readParameterFile can accept it as a record edit.
    if (field.controlId != 0 || findRecordField(field.name)) names.push_back(field.name);
  }
  for (const ParameterField& field : parameterFields()) names.push_back(field.label);
  return names;
}

}  // namespace

PanelNumber parameterValue(const ParameterField& field, std::string_view text) {
  if (isRealKind(field.kind)) return realText(field, text);
  // The integer reading comes before the words, so a choice given as "1" is taken as an index and
  // never compared with the choice texts.
  if (const auto number = integerText(text)) return integerKind(field, *number);
  if (field.kind == ParameterKind::kCheckBox) {
    const std::string word = lowered(text);
    if (word == "true") return std::int32_t{1};
    if (word == "false") return std::int32_t{0};
    fail(field, "a check box takes 0, 1, true or false, not '" + modeler::printableText(text) + "'");
  }
  if (field.kind == ParameterKind::kChoice) {
    for (std::size_t i = 0; i < field.choices.size(); ++i) {
      // Both sides are lowered, so "subd" finds "SubD" and gives index 2.
      if (lowered(field.choices[i]) == lowered(text)) return static_cast<std::int32_t>(i);
    }
    fail(field, "no choice '" + modeler::printableText(text) + "' (choose " + choiceList(field) + ")");
  }
  fail(field, "expects a whole number, not '" + modeler::printableText(text) + "'");
}

PanelNumber parameterValue(const ParameterField& field, const nlohmann::json& value) {
  // The explicit string_view selects the text overload; a std::string would convert to a JSON
  // value just as well.
  if (value.is_string()) return parameterValue(field, std::string_view(value.get_ref<const std::string&>()));
  if (value.is_boolean()) {
    if (field.kind != ParameterKind::kCheckBox) fail(field, "only a check box takes true or false");
    return std::int32_t{value.get<bool>() ? 1 : 0};
  }
  if (!value.is_number()) fail(field, "expects a number, not " + jsonSummary(value));
  // A JSON number carries no unit, so it is taken in record units: 0.4 for a percent means 40 %,
  // and 35 means 3500 %.
  if (isRealKind(field.kind)) return value.get<double>();
  if (value.is_number_integer()) {
    // Values above the long long range have to be caught before get<long long> below, where
    // 18446744073709551615 would turn into -1 and pass as a whole number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
      fail(field, "value " + value.dump() + " is out of range");
    }
    return integerKind(field, value.get<long long>());
  }
  const double real = value.get<double>();
  // A number such as 12.0 or 1e3 is accepted as whole, while 12.5 is refused. The limit of 1e18
  // keeps the cast to long long defined; integerKind then applies the narrower limits of the kind.
  if (std::trunc(real) != real || std::abs(real) > 1e18) fail(field, "expects a whole number, not " + value.dump());
  return integerKind(field, static_cast<long long>(real));
}

// Only percents and angles are tested, the kinds whose panel units differ from record units, so
// that a number meant for the panel can be mistaken for a record value.
std::optional<std::string> farOutsideSlider(const ParameterField& field, const PanelNumber& edited) {
  const double* real = std::get_if<double>(&edited);
  if (!real || !field.slider || (field.kind != ParameterKind::kPercent && field.kind != ParameterKind::kAngle)) {
    return {};
  }
  const double value = *real;
  // Percent sliders run over fractions, angle sliders over degrees.
  const bool percent = field.kind == ParameterKind::kPercent;
  const double scale = percent ? 100.0 : 1.0;
  const double low = field.slider->minimum * scale;
  const double high = field.slider->maximum * scale;
  const double shown = percent ? value * 100.0 : value * 180.0 / std::numbers::pi;
  const double width = high - low;
  // For treeCenter the slider runs from -100 to 200 %, a width of 300, so -400 to 500 % passes.
  // The number 35 shows as 3500 % and is reported. For an angle slider of 0 to 45 degrees, -45 to
  // 90 passes, so 2 radians, about 114.6 degrees, is reported.
  if (shown >= low - width && shown <= high + width) return {};
  const modeler::DisplayKind kind = percent ? modeler::DisplayKind::kPercent : modeler::DisplayKind::kAngle;
  const std::string unit = percent ? " %" : "\u00B0";
  const auto number = [](double v) { return modeler::displayText(modeler::DisplayKind::kFloat, v); };
  std::string text = "is " + modeler::displayText(kind, value) + ", far outside the slider's " + number(low) + " to " +
                     number(high) + unit + "; for " + number(value) + unit + " write " + number(value) +
                     (percent ? "%" : "deg");
  return text;
}

// A field name wins over a label, and labels must match exactly. The reference points into the
// static table, so a ParameterEdit can keep its address.
const ParameterField& parameterNamed(std::string_view name) {
  if (const ParameterField* field = findParameter(name)) return *field;
  // Tested before the labels so that a name like "reserved1" gets its own message and not the one
  // for an unknown field.
  if (isRecordOnlyField(name)) {
    throw ModelerError(modeler::printableText(name) + ": has no panel control and cannot be set");
  }
  const std::vector<const ParameterField*> labelled = parametersLabelled(name);
  if (labelled.size() == 1) return *labelled.front();
  if (labelled.size() > 1) {
    std::string fields;
    for (const ParameterField* field : labelled) fields += (fields.empty() ? "" : ", ") + std::string(field->name);
    throw ModelerError("\"" + modeler::printableText(name) + "\" labels more than one control; give its field name (" +
                       fields + ")");
  }
  const std::vector<std::string_view> names = settableNames();
  throw ModelerError(modeler::printableText(name) + ": unknown field" + didYouMean(name, names));
}

// The first problem ends the reading with a throw. By then recordEdits and leafValues may already
// hold earlier fields, so a caller should not use them after a failure.
std::vector<ParameterEdit> readParameterFile(const std::string& path, std::vector<RecordEdit>* recordEdits,
                                            std::ostream* warnings, nlohmann::json* leafValues) {
  const std::string file = modeler::printableText(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(file + ": cannot be opened");
  // The fields in file order, each once; the document itself is a sorted map,
  // so that a file of many fields costs n log n rather than n².
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  const auto field = [&](const std::string& name) { return "field \"" + modeler::printableText(name) + "\""; };
  const nlohmann::json::parser_callback_t check = [&](int depth, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    // Depth 1 is a key of the outermost object; keys inside nested values have a greater depth and
    // may repeat names. Duplicates must be caught here, because the finished document holds one
    // value per key.
    if (event == Event::key && depth == 1) {
      std::string name = parsed.get<std::string>();
      if (!seen.insert(name).second) throw ModelerError(file + ": " + field(name) + " is given twice");
      names.push_back(std::move(name));
    } else if ((event == Event::object_start || event == Event::array_start) && depth >= kDeepestParameterNesting) {
      throw ModelerError(file + ": " + (names.empty() ? std::string("the document") : field(names.back())) +
                         " is nested deeper than " + std::to_string(kDeepestParameterNesting) + " levels");
    }
    return true;
  };
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(in, check);
  } catch (const nlohmann::json::exception& e) {
    throw ModelerError(file + ": not valid JSON (" + modeler::printableText(e.what()) + ")");
  }
  if (!document.is_object()) throw ModelerError(file + ": expects an object of field names to values");
  std::vector<ParameterEdit> edits;
  // Going through names, not the document, keeps the order of the file, since the document sorts
  // its keys.
  for (const std::string& name : names) {
    const nlohmann::json& value = document.at(name);
    // Leaf fields are taken out first because parameterNamed does not know them from the parameter
    // table.
    if (leafValues && modeler::isLeafFieldName(name)) {
      (*leafValues)[name] = value;
      continue;
    }
    try {
      if (const ParameterField* record = recordEdits ? findRecordField(name) : nullptr) {
        recordEdits->push_back(recordEdit(*record, value));
        continue;
      }
      const ParameterField& parameter = parameterNamed(name);
      edits.push_back({&parameter, parameterValue(parameter, value)});
      // Booleans and strings with a unit are left out, because with those the user has already
      // said what is meant.
      const bool bare = value.is_number() || (value.is_string() && !hasUnit(value.get_ref<const std::string&>()));
      if (const auto warning = bare && warnings ? farOutsideSlider(parameter, edits.back().value)
                                                : std::nullopt) {
        *warnings << "grovecraft: warning: " << file << ": " << modeler::printableText(name) << ' ' << value.dump()
                  << ' ' << *warning << '\n';
      }
    } catch (const ModelerError& e) {
      throw ModelerError(file + ": " + e.what());
    }
  }
  return edits;
}

ParameterEdit parseParameterAssignment(std::string_view assignment, std::ostream* warnings) {
  const auto equals = assignment.find('=');
  // The split is at the first equals sign, so later ones belong to the value. An empty value such
  // as "branches=" passes this test and is refused by parameterValue.
  if (equals == std::string_view::npos || equals == 0) {
    throw ModelerError("--set " + modeler::printableText(assignment) + ": expects FIELD=VALUE");
  }
  const ParameterField& field = parameterNamed(assignment.substr(0, equals));
  const std::string_view text = assignment.substr(equals + 1);
  const ParameterEdit edit{&field, parameterValue(field, text)};
  if (const auto warning = warnings && !hasUnit(text) ? farOutsideSlider(field, edit.value)
                                                      : std::nullopt) {
    *warnings << "grovecraft: warning: --set " << modeler::printableText(assignment) << ' ' << *warning << '\n';
  }
  return edit;
}

}  // namespace gc::cli
