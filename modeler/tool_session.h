#pragma once

#include <optional>
#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/host.h"
#include "modeler/module_loader.h"
#include "modeler/panel_service.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// How one build ended.
struct BuildOutcome {
  bool accepted = false;
  std::string error;  // the build's error text, or why it was discarded
};

// ToolSession: the host's side of one use of the mesh-edit tool.
//
// Construction calls the server's entry point (version 4, the host's global
// lookup, a fresh tool record) and then the tool's panel callback. After
// every panel edit, button press, preset load or event the session asks the
// tool's test callback: on 1 it runs a build into a fresh foreground edit and
// asks test again; an answer of 3 (or an error text) discards the build and
// the foreground keeps what the last accepted build left, otherwise the new
// result replaces it. close() (or destruction) ends the tool: end, the
// panel's destruction, done. Failures of the entry call throw ModelerError.
class ToolSession {
 public:
  ToolSession(Host& host, const LoadedModule& module);
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;
  ~ToolSession();

  bool hasPanel() const { return panel_ != nullptr; }
  // The tool's panel; throws ModelerError "the tool has no panel" without one.
  PanelModel& panel() const;
  GCPanelID panelHandle() const { return panel_; }

  // A user's edit of a control (through the set callback), then a test poll.
  // Returns the set callback's answer.
  int edit(ControlId id, PanelNumber value);
  // The same edit without the poll, as several edits within one update.
  int set(ControlId id, PanelNumber value);
  // The control's value through the get callback.
  std::optional<PanelNumber> value(ControlId id) const;
  // Presses a panel button, then polls.
  void press(ControlId id);
  // Applies a shelf preset as a user would, then polls. False when the shelf
  // refused it.
  bool loadPreset(std::size_t index);
  // Sends a tool event (drop 0, reset 1, activate 2), then polls.
  void event(int code);

  // Asks the test callback; builds on 1. Returns the build's outcome when one ran.
  std::optional<BuildOutcome> poll();
  int testAnswer();

  int buildCount() const { return builds_; }
  const std::optional<BuildOutcome>& lastBuild() const { return lastBuild_; }
  const GCMeshEditTool& tool() const { return tool_; }

  void close();

 private:
  BuildOutcome build();
  void redrawIfDirty();

  Host& host_;
  GCMeshEditTool tool_{};
  GCPanelID panel_ = nullptr;
  bool open_ = false;
  int builds_ = 0;
  std::optional<BuildOutcome> lastBuild_;
  // The layer the last build replaced (or a failed build's), emptied by the
  // next build and filled again: a session that rebuilds reuses its memory.
  ForegroundLayer spare_;
};

}  // namespace gc::modeler
