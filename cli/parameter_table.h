#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gc::cli {

// How the panel shows a parameter, and so which values and units it takes.
enum class ParameterKind { kInteger, kCheckBox, kChoice, kFloat, kPercent, kDistance, kAngle };

// Whether a kind's value is a real (a double at the panel, a single-precision
// value in the preset record).
bool isRealKind(ParameterKind kind);

// A slider's ends as the panel's range hint gives them: percents as
// fractions, angles in degrees, everything else in record units.
struct SliderRange {
  int minimum;
  int maximum;
};

// What the command knows of one field of the tool's record that the panel
// cannot tell it before the module is loaded: its name, the panel control
// that edits it, its kind, its position in the tool's preset record, for a
// choice its texts in index order, and the label and slider the panel shows.
struct ParameterField {
  std::string_view name;
  unsigned long controlId;  // 0: no panel control the command sets
  ParameterKind kind;
  int presetSlot;  // 1-based position in the preset record; 0: not in it
  std::vector<std::string_view> choices;
  std::string_view label = {};               // empty: no control
  std::optional<SliderRange> slider = {};    // none: the control is no slider
};

// Every field of the tool's record, in the record's order.
std::span<const ParameterField> recordFields();

// Every parameter that has a panel control, in the record's order.
std::span<const ParameterField> parameterFields();

// The fields of the tool's preset record, in the order it saves them.
std::span<const ParameterField* const> presetFields();

// The parameter of that record field name, or null.
const ParameterField* findParameter(std::string_view name);

// The parameters whose control has that label, in the record's order (a
// label such as "Segments" names a control on more than one tab).
std::vector<const ParameterField*> parametersLabelled(std::string_view label);

// Whether name is a record field that no panel control edits (reserved
// values, tool state), which the command therefore cannot set.
bool isRecordOnlyField(std::string_view name);

}  // namespace gc::cli
