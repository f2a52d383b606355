#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::cli {

// What `grovecraft panel` was asked to do.
struct PanelOptions {
  std::string paramsFile;            // JSON object of field names to values; empty for none
  std::vector<std::string> sets;     // FIELD=VALUE, applied after the file
  std::vector<std::string> presses;  // button labels, pressed in order after the edits
  bool inactive = false;             // drop the tool before pressing, as a host does when the user leaves it
  bool json = false;                 // print the panel as JSON (panelJson) instead of text
  std::string modulePath;            // a .p to load instead of the built-in module
};

// Shows the tool's panel: takes up the tool with an empty background,
// applies the edits through the panel's set callback without building,
// optionally drops the tool, presses the buttons (a disabled button is
// refused), then prints the panel as a host lays it out (panelText, or
// panelJson with json) on out.
// Information boxes the tool shows go to out as they appear; errors to err.
// Returns an exit status.
int runPanel(const PanelOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out, std::ostream& err);

}  // namespace gc::cli
