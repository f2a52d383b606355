#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/panel_model.h"
#include "modeler/panel_service.h"

namespace gc::modeler {

// One control in its place, and whether a divider follows it.
struct LaidOutControl {
  ControlId id = 0;
  bool dividerAfter = false;
};

// A group as a tab (or a free group): its label and controls in the
// group's order.
struct PanelTab {
  ControlId group = 0;
  std::string label;
  std::vector<LaidOutControl> controls;
};

// PanelLayout: where the host puts each control of a panel.
//
// The controls in no group come first, in the control list's order; then
// the groups of each tab set in the set's order, then any group in no tab
// set. Every control of the list appears exactly once. A control named by an
// unshown-control hint keeps its place among the controls outside the tabs
// and is listed in unshown: the host does not draw it for users.
struct PanelLayout {
  std::string title;
  std::vector<LaidOutControl> outside;
  std::vector<PanelTab> tabs;
  std::vector<ControlId> unshown;
};

PanelLayout layOutPanel(const PanelModel& panel);

// How a control shows its value: by its class for buttons, check boxes and
// choices, else by its data type.
enum class DisplayKind { kButton, kInteger, kCheckBox, kChoice, kFloat, kPercent, kDistance, kAngle, kOther };

DisplayKind displayKind(const PanelModel& panel, ControlId id);

// A value as the panel shows it: integers as they are; check boxes "[x]" or
// "[ ]"; a choice by its text (an index outside the list as "#7 (no such
// choice)"); reals to 6 significant digits, percents times 100 with " %",
// angles in degrees with "°", distances with " m".
std::string displayText(DisplayKind kind, const PanelNumber& value, const std::vector<std::string>& choices = {});

// The messages of the enable rules that currently hold their targets
// disabled, in the rules' order.
std::vector<std::string> disablingMessages(const PanelModel& panel);

// Names of the record fields behind controls, which a panel does not tell.
using FieldNames = std::map<ControlId, std::string>;

// The panel as text, laid out by layOutPanel: the title; the message of every
// enable rule that holds its targets disabled; the controls outside the
// tabs, then each tab under its label in brackets. Each control the host
// shows users is one line: its label, its field name when fieldNames is not
// empty, its current value through the get callback in the panel's units
// (buttons as "(button)"), its choices or its slider's range in the same
// units (the step only when it is not 1), "(disabled)" when an enable rule
// turns it off. A divider is a line of dashes.
std::string panelText(const PanelModel& panel, const FieldNames& fieldNames = {});

// The button of that label. Throws ModelerError naming the panel's buttons
// when there is none.
ControlId buttonNamed(const PanelModel& panel, std::string_view label);

}  // namespace gc::modeler
