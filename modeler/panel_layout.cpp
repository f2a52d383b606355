/*
 * Works out what a panel shows and prints it as text. layOutPanel divides the controls into those
 * outside any group and one tab per group id; panelText then prints the title, the messages of the
 * rules now in force and those lists, one line per drawn control. How a value reads is settled in
 * two steps: displayKind picks a kind from the control's class or data type, and displayText
 * formats the number for it. A layout holds copies of labels and ids but no values, which are read
 * from the model as each line is made.
 */
#include "modeler/panel_layout.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <set>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

constexpr std::size_t kLabelWidth = 26;
constexpr std::size_t kFieldWidth = 22;
constexpr std::size_t kValueWidth = 14;
const std::string kDivider(60, '-');

std::vector<LaidOutControl> placed(const PanelModel& panel, const std::vector<ControlId>& ids) {
  std::vector<LaidOutControl> controls;
  // An id without a control is kept; controlLine prints it as "control" and its number.
  for (ControlId id : ids) controls.push_back({id, contains(panel.dividersAfter, id)});
  return controls;
}

std::string groupLabel(const PanelModel& panel, ControlId group) {
  const auto it = panel.labels.find(group);
  return it != panel.labels.end() ? it->second : "group " + std::to_string(group);
}

std::string realText(double value, const char* unit) {
  char buffer[64];
  // Six significant digits also hide the rounding left by turning radians into degrees.
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  std::string text = buffer;
  // Negative zero prints as "-0".
  if (text == "-0") text = "0";
  return text + unit;
}

// Counts the bytes that are not UTF-8 continuation bytes: "45°" is four bytes but three
// characters, so a width of 14 adds 11 spaces.
std::string padded(std::string text, std::size_t width) {
  // Pads by characters shown, so that a "°" lines up like any other character.
  const auto shown = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (shown < width) text.append(width - shown, ' ');
  // This space keeps a text wider than its column apart from the next one.
  return text + ' ';
}

std::string choiceNote(const std::vector<std::string>& choices) {
  std::string note = "choices ";
  for (std::size_t i = 0; i < choices.size(); ++i) note += (i ? " | " : "") + choices[i];
  return note;
}

// A slider's ends as the panel shows them: a percent slider's range is given
// in fractions, an angle slider's in degrees.
std::string rangeNote(DisplayKind kind, const PanelRange& range) {
  const double scale = kind == DisplayKind::kPercent ? 100.0 : 1.0;
  const char* unit = kind == DisplayKind::kPercent    ? " %"
                     : kind == DisplayKind::kAngle    ? "°"
                     : kind == DisplayKind::kDistance ? " m"
                                                      : "";
  // The unit is put once, after the upper end: a percent range of 0 to 1 reads "range 0 to 100 %".
  std::string note = "range " + realText(static_cast<double>(range.minimum) * scale, "") + " to " +
                     realText(static_cast<double>(range.maximum) * scale, unit);
  // A step of 1 is every slider's; only another one tells something.
  if (range.step != 1) note += ", step " + realText(static_cast<double>(range.step) * scale, unit);
  return note;
}

std::string controlLine(const PanelModel& panel, ControlId id, const FieldNames& fieldNames) {
  const PanelControl* control = findControl(panel, id);
  const DisplayKind kind = displayKind(panel, id);
  const auto choices = panel.choices.find(id);
  const std::vector<std::string> noChoices;
  const std::vector<std::string>& texts = choices != panel.choices.end() ? choices->second : noChoices;

  // Stays empty for a control without a value, which differs from "(none)", a value that is there
  // but gives no number.
  std::string value;
  if (kind == DisplayKind::kButton) {
    // Tested first, so a button shows this even if it has a value.
    value = "(button)";
  } else if (findValue(panel, id)) {
    const auto number = readControl(panel, id);
    value = number ? displayText(kind, *number, texts) : "(none)";
  }

  std::string line = "  " + padded(control ? control->label : "control " + std::to_string(id), kLabelWidth);
  // With names given, a control without one still gets a blank column, so the values stay aligned;
  // with none given the column is left out altogether.
  if (!fieldNames.empty()) {
    const auto field = fieldNames.find(id);
    line += padded(field != fieldNames.end() ? field->second : "", kFieldWidth);
  }
  line += padded(value, kValueWidth);
  std::vector<std::string> notes;
  if (!texts.empty()) notes.push_back(choiceNote(texts));
  if (const auto range = panel.ranges.find(id); range != panel.ranges.end()) {
    notes.push_back(rangeNote(kind, range->second));
  }
  if (!isEnabled(panel, id)) notes.emplace_back("(disabled)");
  for (const std::string& note : notes) line += "  " + note;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + '\n';
}

std::string controlLines(const PanelModel& panel, const std::vector<LaidOutControl>& controls,
                         const std::vector<ControlId>& unshown, const FieldNames& fieldNames) {
  std::string text;
  for (const LaidOutControl& control : controls) {
    // A control the host never draws is no line; its divider still shows.
    if (!contains(unshown, control.id)) text += controlLine(panel, control.id, fieldNames);
    if (control.dividerAfter) text += "  " + kDivider + '\n';
  }
  return text;
}

// Whether the enable rule currently holds its targets disabled.
bool ruleDisables(const PanelModel& panel, const EnableRule& rule) {
  // A rule on a control without a value disables nothing, but one whose value gives no number
  // disables its targets just as 0 does.
  if (!findValue(panel, rule.control)) return false;
  const auto value = readControl(panel, rule.control);
  return !value || !std::visit([](auto v) { return v != 0; }, *value);
}

}  // namespace

PanelLayout layOutPanel(const PanelModel& panel) {
  PanelLayout layout;
  layout.title = panel.title;

  // Membership in any group keeps a control out of the first list, whether or not a tab set names
  // that group. A control in two groups appears under both tabs.
  std::set<ControlId> grouped;
  for (const PanelGroup& group : panel.groups) grouped.insert(group.members.begin(), group.members.end());
  std::vector<ControlId> outside;
  for (const PanelControl& control : panel.controls) {
    if (!grouped.contains(control.id)) outside.push_back(control.id);
  }
  layout.outside = placed(panel, outside);

  std::set<ControlId> tabbed;
  const auto addTab = [&](const PanelGroup& group) {
    // The insertion fails for a group id that already has its tab, so a group named by two tab
    // sets, or met again in the last loop below, is added once.
    if (!tabbed.insert(group.id).second) return;
    layout.tabs.push_back({group.id, groupLabel(panel, group.id), placed(panel, group.members)});
  };
  for (const PanelGroup& tabSet : panel.tabs) {
    for (ControlId id : tabSet.members) {
      // A tab set's member that matches no group gives no tab.
      for (const PanelGroup& group : panel.groups) {
        if (group.id == id) addTab(group);
      }
    }
  }
  // Groups that no tab set names follow in their own order: groups 1, 2, 3 with the tab set 3, 1
  // give the tabs 3, 1, 2.
  for (const PanelGroup& group : panel.groups) addTab(group);

  for (const OtherHint& hint : panel.otherHints) {
    // parseHints has no case for this code, so it arrives among the other hints with its arguments
    // as read.
    if (hint.code == GC_HINT_UNSHOWN_CONTROL && !hint.arguments.empty()) {
      layout.unshown.push_back(static_cast<ControlId>(hint.arguments[0]));
    }
  }
  return layout;
}

DisplayKind displayKind(const PanelModel& panel, ControlId id) {
  // The class goes before the data type: a check box holding an integer shows as a box, not a
  // number. Other classes fall through to the type, and a control without a value ends as kOther.
  if (const PanelControl* control = findControl(panel, id)) {
    if (control->controlClass == "vButton") return DisplayKind::kButton;
    if (control->controlClass == "iBoolean") return DisplayKind::kCheckBox;
    if (control->controlClass == "iPopChoice") return DisplayKind::kChoice;
  }
  const PanelValue* value = findValue(panel, id);
  const std::string type = value ? value->dataType : "";
  if (type == "integer") return DisplayKind::kInteger;
  if (type == "float") return DisplayKind::kFloat;
  if (type == "percent") return DisplayKind::kPercent;
  if (type == "distance") return DisplayKind::kDistance;
  if (type == "angle") return DisplayKind::kAngle;
  return DisplayKind::kOther;
}

std::string displayText(DisplayKind kind, const PanelNumber& value, const std::vector<std::string>& choices) {
  // An integer takes no unit or scaling, even under a percent, angle or distance kind.
  if (const auto* integer = std::get_if<std::int32_t>(&value)) {
    switch (kind) {
      case DisplayKind::kCheckBox:
        return *integer != 0 ? "[x]" : "[ ]";
      case DisplayKind::kChoice:
        // Choices count from 0: with two of them, 1 gives the second and 2 gives "#2 (no such
        // choice)".
        if (*integer >= 0 && static_cast<std::size_t>(*integer) < choices.size()) {
          return choices[static_cast<std::size_t>(*integer)];
        }
        return "#" + std::to_string(*integer) + " (no such choice)";
      default:
        return std::to_string(*integer);
    }
  }
  // Percents are held as fractions and angles in radians: 0.25 reads "25 %" and half of pi "90°".
  const double real = std::get<double>(value);
  switch (kind) {
    case DisplayKind::kPercent:
      return realText(real * 100.0, " %");
    case DisplayKind::kAngle:
      return realText(real * 180.0 / std::numbers::pi, "°");
    case DisplayKind::kDistance:
      return realText(real, " m");
    default:
      return realText(real, "");
  }
}

std::vector<std::string> disablingMessages(const PanelModel& panel) {
  std::vector<std::string> messages;
  for (const EnableRule& rule : panel.enableRules) {
    // A rule without a message can still disable its targets; it just has nothing to print.
    if (!rule.message.empty() && ruleDisables(panel, rule)) messages.push_back(rule.message);
  }
  return messages;
}

std::string panelText(const PanelModel& panel, const FieldNames& fieldNames) {
  const PanelLayout layout = layOutPanel(panel);
  std::string text = layout.title + '\n';
  for (const std::string& message : disablingMessages(panel)) text += message + '\n';
  text += '\n' + controlLines(panel, layout.outside, layout.unshown, fieldNames);
  for (const PanelTab& tab : layout.tabs) {
    // The group's own id is asked about, so a rule can disable a whole tab.
    text += "\n[" + tab.label + "]" + (isEnabled(panel, tab.group) ? "" : "  (disabled)") + '\n' +
            controlLines(panel, tab.controls, layout.unshown, fieldNames);
  }
  return text;
}

// Returns the first button in panel order whose label matches exactly; other kinds of control with
// that label are passed over. The labels that did not match are gathered on the way, so that the
// error can list what the panel does offer.
ControlId buttonNamed(const PanelModel& panel, std::string_view label) {
  std::string buttons;
  for (const PanelControl& control : panel.controls) {
    if (displayKind(panel, control.id) != DisplayKind::kButton) continue;
    if (control.label == label) return control.id;
    buttons += (buttons.empty() ? "" : ", ") + ("\"" + control.label + "\"");
  }
  throw ModelerError("the panel has no button \"" + std::string(label) + "\"" +
                     (buttons.empty() ? "" : " (its buttons: " + buttons + ")"));
}

}  // namespace gc::modeler
