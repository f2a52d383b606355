#pragma once

#include "host/plugin_interface.h"

namespace gc {

// The panel-level layout hints (control ID 0) in the order handed to the host:
// title, dividers, groups with their labels, tabs, choice lists, button and
// destroy handlers, ranges and the enable rule, ended by 0. Each hint is a
// code followed by its fixed arguments and, when the code says so, a
// 0-terminated list. Strings and handlers are carried as words.
const GCPanelHint* panelHints();

}  // namespace gc
