#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gc::cli {

// How the panel shows a parameter, and so which values and units it takes.
enum class ParameterKind { kInteger, kCheckBox, kChoice, kFloat, kPercent, kDistance, kAngle };

// One parameter the command can set: its record field name, the panel
// control that edits it, its kind and, for a choice, its texts in index order.
struct ParameterField {
  std::string_view name;
  unsigned long controlId;
  ParameterKind kind;
  std::vector<std::string_view> choices;
};

// Every parameter that has a panel control, in the record's order.
std::span<const ParameterField> parameterFields();

// The parameter of that record field name, or null.
const ParameterField* findParameter(std::string_view name);

// Whether name is a record field that no panel control edits (reserved
// values, tool state), which the command therefore cannot set.
bool isRecordOnlyField(std::string_view name);

}  // namespace gc::cli
