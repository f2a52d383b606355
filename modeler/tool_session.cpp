/*
 * Drives a tool through its callbacks: the constructor obtains and checks them, edits, presses,
 * presets and events act on the tool and then poll, and a poll may run one build. A build records
 * into a private layer that is swapped with the host's foreground only when accepted, so two
 * layers' storage circulates between builds. Closing releases the tool and its panel in a fixed
 * order.
 */
#include "modeler/tool_session.h"

#include <malloc.h>

#include "modeler/finite_check.h"
#include "modeler/mesh_edit.h"
#include "modeler/modeler_error.h"

namespace gc::modeler {

ToolSession::ToolSession(Host& host, const LoadedModule& module) : host_(host) {
  const int result = module.server().activate(GC_MESH_EDIT_TOOL_VERSION, Host::globalLookup(), &tool_, nullptr);
  if (result == GC_AFUNC_BADVERSION) {
    throw ModelerError(module.name() + ": the tool does not accept mesh-edit tool version " +
                       std::to_string(GC_MESH_EDIT_TOOL_VERSION));
  }
  if (result == GC_AFUNC_BADGLOBAL) throw ModelerError(module.name() + ": the tool is missing a host service it needs");
  if (result != GC_AFUNC_OK) {
    throw ModelerError(module.name() + ": the tool's entry call failed (result " + std::to_string(result) + ")");
  }
  if (!tool_.test || !tool_.build) throw ModelerError(module.name() + ": the tool installed no test or build callback");
  // Reached only when the checks above passed. A throw there leaves no constructed session, so
  // close() and the tool's end and done are not run.
  open_ = true;
  if (tool_.panel) panel_ = tool_.panel(tool_.instance);
  // A handle the host's panels do not know counts as no panel, and close() will not try to destroy
  // it.
  if (panel_ && !host_.panels().find(panel_)) panel_ = nullptr;
}

ToolSession::~ToolSession() { close(); }

PanelModel& ToolSession::panel() const {
  PanelModel* model = panel_ ? host_.panels().find(panel_) : nullptr;
  if (!model) throw ModelerError("the tool has no panel");
  return *model;
}

int ToolSession::set(ControlId id, PanelNumber value) { return writeControl(panel(), id, value); }

int ToolSession::edit(ControlId id, PanelNumber value) {
  const int answer = set(id, value);
  poll();
  return answer;
}

std::optional<PanelNumber> ToolSession::value(ControlId id) const { return readControl(panel(), id); }

void ToolSession::press(ControlId id) {
  pressButton(panel(), panel_, id);
  poll();
}

bool ToolSession::loadPreset(std::size_t index) {
  const bool loaded = host_.shelf().load(index);
  poll();
  return loaded;
}

void ToolSession::event(int code) {
  if (tool_.event) tool_.event(tool_.instance, code);
  poll();
}

int ToolSession::testAnswer() { return tool_.test(tool_.instance); }

std::optional<BuildOutcome> ToolSession::poll() {
  std::optional<BuildOutcome> outcome;
  // build() asks test again but looks there only for a rejection; another update answer starts no
  // second build in this poll.
  if (testAnswer() == GC_TEST_UPDATE) outcome = build();
  redrawIfDirty();
  return outcome;
}

BuildOutcome ToolSession::build() {
  ForegroundLayer fresh = std::move(spare_);
  fresh.clearForReuse();
  BuildOutcome outcome;
  bool failed = false;
  {
    MeshEditOperation edit(host_.background(), fresh, &host_.monitors());
    const char* error = tool_.build(tool_.instance, edit.op());
    failed = error != nullptr;
    // Copied now, before further calls into the tool.
    if (error) outcome.error = error;
    host_.monitors().stage("recording: " + std::to_string(fresh.points().size()) + " points, " +
                           std::to_string(fresh.polygons().size()) + " polygons");
  }
  // The tool's scratch memory of the build, freed by now, goes back to the
  // system before the tree is written.
  ::malloc_trim(0);
  // The test callback is asked first, so it runs even after a failed build.
  if (testAnswer() == GC_TEST_REJECT || failed) {
    if (outcome.error.empty()) outcome.error = "the tool discarded the build";
  } else if (const auto problem = findNonFinite(fresh)) {
    // Kept out of the layer: nothing downstream could write or repair it.
    outcome.error = "the tool added a number that is not finite: " + *problem;
  } else {
    // After the swap fresh holds the previous foreground, which becomes the spare; a refused
    // build's layer becomes the spare instead.
    std::swap(host_.foreground(), fresh);
    outcome.accepted = true;
  }
  spare_ = std::move(fresh);
  ++builds_;
  lastBuild_ = outcome;
  return outcome;
}

void ToolSession::redrawIfDirty() {
  if (tool_.dirty && tool_.draw && tool_.dirty(tool_.instance) != 0) tool_.draw(tool_.instance, nullptr);
}

void ToolSession::close() {
  if (!open_) return;
  // Cleared first, so that the destructor after an explicit close() does nothing.
  open_ = false;
  if (tool_.end) tool_.end(tool_.instance, 1);
  if (panel_) host_.panels().destroy(panel_);
  panel_ = nullptr;
  if (tool_.done) tool_.done(tool_.instance);
}

}  // namespace gc::modeler
