#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

using ControlId = unsigned long;

// One control as the module listed it.
struct PanelControl {
  ControlId id = 0;
  std::string label;
  std::string controlClass;
};

// One entry of the value description.
struct PanelValue {
  ControlId id = 0;
  std::string name;
  std::string dataType;
};

// A group or a tab set and what it holds, in the hint's order.
struct PanelGroup {
  ControlId id = 0;
  std::vector<ControlId> members;
};

struct PanelRange {
  std::intptr_t minimum = 0;
  std::intptr_t maximum = 0;
  std::intptr_t step = 0;
};

// Controls disabled, with a message, while a control's value is 0.
struct EnableRule {
  ControlId control = 0;
  std::string message;
  std::vector<ControlId> targets;
};

// A hint the model has no place for, kept with its words.
struct OtherHint {
  std::intptr_t code = 0;
  std::vector<std::intptr_t> arguments;
  std::vector<std::intptr_t> list;
};

// PanelModel: a view panel as the module described it, from its control
// list, value description and hints, so that it can be shown and driven
// without the module's help.
struct PanelModel {
  int kind = 0;
  std::vector<PanelControl> controls;
  std::vector<PanelValue> values;
  GCPanelGetFunc get = nullptr;
  GCPanelSetFunc set = nullptr;

  std::string title;
  std::map<ControlId, std::string> labels;  // of groups, tab sets and controls, from label hints
  std::vector<PanelGroup> groups;
  std::vector<PanelGroup> tabs;  // each tab set with its groups
  std::vector<ControlId> dividersAfter;
  std::map<ControlId, std::vector<std::string>> choices;
  std::map<ControlId, PanelRange> ranges;
  std::map<ControlId, GCPanelButtonFunc> buttons;
  GCPanelDestroyFunc destroyHandler = nullptr;
  std::vector<EnableRule> enableRules;
  std::vector<OtherHint> otherHints;

  std::map<ControlId, void*> userData;  // ID 0 is the panel's
  int refreshCount = 0;                 // viewRefresh calls
};

// Whether the list of control IDs holds id.
bool contains(const std::vector<ControlId>& ids, ControlId id);

// The control of that ID, or null.
const PanelControl* findControl(const PanelModel& panel, ControlId id);

// The value description of that ID, or null.
const PanelValue* findValue(const PanelModel& panel, ControlId id);

}  // namespace gc::modeler
