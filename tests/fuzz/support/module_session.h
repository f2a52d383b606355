#pragma once

// ModuleSession: the built-in module taken up by a fresh embedded host, its
// record back at the defaults (the reset event), as at the start of every
// fuzz run; and preset records handed to the module's shelf callbacks.

#include <sstream>
#include <string>
#include <vector>

#include "modeler/host.h"
#include "modeler/module_loader.h"
#include "modeler/preset_shelf.h"
#include "modeler/tool_session.h"

namespace gc::fuzz {

// The preset record's fields in the order the module writes them, as the
// command knows them.
extern const std::vector<std::string> kPresetFields;

class ModuleSession {
 public:
  ModuleSession();

  modeler::Host& host() { return host_; }
  modeler::ToolSession& session() { return session_; }

  // The record the module's save callback writes now.
  std::vector<modeler::PresetValue> savedRecord();

  // Hands values to the module's load callback through a load state that
  // reads them in order; a read of the wrong kind or past the end reads
  // nothing more and answers 0.
  void load(const std::vector<modeler::PresetValue>& values);

  // The value of the record field name through the panel.
  modeler::PanelNumber field(const std::string& name);

 private:
  const modeler::ShelfClient& client();

  std::ostringstream messages_;
  modeler::Host host_;
  modeler::LoadedModule module_;
  modeler::ToolSession session_;
};

}  // namespace gc::fuzz
