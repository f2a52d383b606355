/*
 * Runs the panel command as one pass: parse the edits, take up the module, open a session, apply
 * edits, drop the tool if asked, press buttons, print. Each step acts on the state the one before
 * left in the session's panel. Bad input is reported by throwing ModelerError, which runPanel
 * turns into a message and an exit status.
 */
#include "cli/panel_command.h"

#include "cli/grow_command.h"
#include "cli/panel_json.h"
#include "cli/parameter_value.h"
#include "cli/take_up_module.h"
#include "modeler/host.h"
#include "modeler/modeler_error.h"
#include "modeler/module_loader.h"
#include "modeler/panel_layout.h"
#include "modeler/tool_session.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;

// The field name of every parameter with a control, beside its label.
modeler::FieldNames fieldNamesOfControls() {
  modeler::FieldNames names;
  for (const ParameterField& field : parameterFields()) names[field.controlId] = std::string(field.name);
  return names;
}

// Each message gets its own parentheses and a leading space, so the result can follow a sentence
// directly and is empty when there are no messages.
std::string disabledNote(const modeler::PanelModel& panel) {
  std::string note;
  for (const std::string& message : modeler::disablingMessages(panel)) note += " (" + message + ")";
  return note;
}

int showPanel(const PanelOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out, std::ostream& err) {
  std::vector<ParameterEdit> edits;
  // File edits go in first, so an assignment to the same field is applied later. Parsing comes
  // before the module is taken up, so a malformed edit stops the command early.
  if (!options.paramsFile.empty()) edits = readParameterFile(options.paramsFile, nullptr, &err);
  for (const std::string& assignment : options.sets) edits.push_back(parseParameterAssignment(assignment, &err));
  const modeler::LoadedModule module = takeUpModule(options.modulePath, builtIn);

  modeler::Host host({&out, &err, false});
  modeler::ToolSession session(host, module);
  if (!session.hasPanel()) {
    err << "grovecraft: the tool has no panel\n";
    return kExitBuildFailed;
  }
  modeler::PanelModel& panel = session.panel();
  // Must be taken before the edits, or the JSON would report edited values as defaults.
  const auto defaults = panelValues(panel);
  // Edits without builds: the panel is shown, not used to grow.
  for (const ParameterEdit& edit : edits) {
    try {
      session.set(edit.field->controlId, edit.value);
    } catch (const ModelerError& e) {
      // Rethrown with the field's name in front, so the user can tell which edit was refused.
      throw ModelerError(std::string(edit.field->name) + ": " + e.what());
    }
  }
  if (options.inactive) session.event(GC_EVENT_DROP);
  for (const std::string& label : options.presses) {
    const modeler::ControlId button = modeler::buttonNamed(panel, label);
    // Tested right before each press, because an edit, the drop or an earlier press may have
    // changed the panel's state.
    if (!modeler::isEnabled(panel, button)) {
      throw ModelerError("the button \"" + label + "\" is disabled" + disabledNote(panel));
    }
    modeler::pressButton(panel, session.panelHandle(), button);
  }
  out << (options.json ? panelJson(panel, defaults) : modeler::panelText(panel, fieldNamesOfControls()));
  return kExitOk;
}

}  // namespace

int runPanel(const PanelOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out, std::ostream& err) {
  try {
    return showPanel(options, builtIn, out, err);
  } catch (const ModelerError& e) {
    // Other exception types pass through to the caller.
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
}

}  // namespace gc::cli
