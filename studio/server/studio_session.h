#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modeler/host.h"
#include "modeler/module_loader.h"
#include "modeler/preset_store.h"
#include "modeler/tool_session.h"
#include "module/host/plugin_interface.h"
#include "studio/server/field_edit.h"
#include "studio/server/studio_leaves.h"
#include "studio/server/studio_progress.h"
#include "studio/server/studio_request_error.h"

namespace gc::cli {

// What a studio session is made from.
struct StudioSessionOptions {
  std::vector<std::string> crowns;  // one background layer each, in order
  std::string modulePath;           // a .p to load instead of the built-in module
  std::string presetsFolder;        // empty for the default folder
};

// StudioSession: the modeller, the module and one use of the tool, for the
// life of the studio.
//
// Construction reads the crowns, takes up the tool (entry call, panel, the
// start of a click in the viewport) and builds the first tree as a user in
// Manual mode asks for one. Every change goes through the tool
// as a user's would: edits through the panel's set callback, buttons through
// their handlers, presets through the shelf; the tool's test answer decides
// whether a build runs. Not thread-safe: every call, construction and
// destruction included, must come from one thread (the studio's worker).
// Failures of construction throw modeler::ModelerError.
class StudioSession {
 public:
  StudioSession(const StudioSessionOptions& options, const GCModuleDescriptor* builtIn, std::ostream& messages,
                StudioProgress& progress);
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;
  ~StudioSession();

  // The panel's layout (panelDescription).
  nlohmann::ordered_json panel() const;

  // Everything the page shows besides the tree: {"panel": panelState,
  // "build": {"count", "accepted", "error", "milliseconds"}, "shelfOpen",
  // "presets": [{"name", "thumbnail"}] (the stored presets, by name),
  // "messages": [the message boxes shown since the last call, each {"kind",
  // "lines"}], "crowns": [each crown's file name without its extension]}.
  nlohmann::ordered_json state();

  // Sets a field through the panel as a user's edit, without building:
  // poll() after the edits builds. Throws StudioRequestError 400 for a
  // control the panel does not let the user set.
  void set(const FieldEdit& edit);

  // Asks the tool's test callback and builds on its answer, timing the build.
  void poll();

  // Asks for one build as the user does: picks the current update mode again
  // ("Manual" again in Manual mode).
  void rebuild();

  // Sends the tool the host's reset event: every parameter back to its
  // default.
  void reset();

  // Presses a panel button ({"id": ID}). A preset the tool adds ("Add
  // Preset") is stored in the presets folder under {"name": NAME} or, without
  // one, the first free "Preset N". Throws StudioRequestError 400 for an ID
  // that is no button or a bad name, 409 for a disabled button or a name
  // already taken, 500 when the store cannot write the preset.
  void press(const nlohmann::json& request);

  // Applies the stored preset {"name": NAME} as a user picking it on the
  // shelf. Throws StudioRequestError 400 for a bad name, 404 for no such
  // preset, 409 when it cannot be read or the tool does not take it.
  void loadPreset(const nlohmann::json& request);

  // Renames the stored preset {"name": NAME, "to": NEW}, its picture with
  // it. Throws StudioRequestError 400 for a bad name, 404 for no such
  // preset, 409 when NEW is taken.
  void renamePreset(const nlohmann::json& request);

  // Deletes the stored preset {"name": NAME}: 400 for a bad name, 404 for
  // no such preset.
  void deletePreset(const nlohmann::json& request);

  // The text of a stored preset's file. Throws StudioRequestError 404 when
  // there is no such preset.
  std::string presetFile(const std::string& name) const;

  // Stores {"name": NAME, "text": a preset file's text} as a new preset
  // without a picture. Throws StudioRequestError 400 for a bad name or a
  // text that is no preset file (the message names the file and line), 409
  // when NAME is taken.
  void importPreset(const nlohmann::json& request);

  // Puts the crown {"name": "NAME.obj", "text": the OBJ file's text} in
  // place of the crowns, as one background layer, and asks for one build.
  // Throws StudioRequestError 400 for a name that is no plain .obj file
  // name or a text that is no usable OBJ crown (the message names the file);
  // nothing changes then.
  void loadCrown(const nlohmann::json& request);

  // The picture of a stored preset as PNG bytes. Throws StudioRequestError
  // 404 when there is no such preset or it has no picture.
  std::string presetThumbnail(const std::string& name) const;

  // The 3D view's data: the tree as treeSceneBytes (a SubD tree refined as
  // its downloads are), the crown as crownSceneText.
  std::string treeScene() const;
  std::string crownScene() const;

  // The foreground layer as a file of a format ("obj", "mtl", "lwo", "glb"),
  // as the command writes it: a SubD tree's patches refined for the .obj, its
  // .mtl and the .glb; the .obj naming materialLibrary in its `mtllib` line
  // when one is given. Throws StudioRequestError 404 for another format, 400
  // for a library name that is no plain .mtl file name.
  std::string download(const std::string& format, const std::string& materialLibrary = {}) const;

  // The last tree for game engines: levelCount levels of detail, with wind
  // data when withWind (studioGameTree).
  std::string gameTree(int levelCount, bool withWind) const;

  // Changes the leaves (editStudioLeaves) and dresses the last tree again,
  // without a build. state() holds them under "leaves".
  void editLeaves(const nlohmann::json& request);

  // The PNG of the leaf picture in use, or of the bark.
  std::string leafPicture() const;
  std::string barkPicture() const;

 private:
  // Keeps the tool's own tree of the last accepted build and dresses the
  // foreground from it and the module's output trees, when leaves are on.
  void dress();
  // Puts the tool's own tree back in the foreground, for other leaves.
  void undress();

  // The tree as the view and the downloads show it: the foreground, or its
  // patches refined, made once per tree (every change of the foreground goes
  // through poll() or editLeaves(), which drop it).
  const modeler::ForegroundLayer& shownLayer() const;

  StudioProgress& progress_;
  modeler::LoadedModule module_;
  modeler::PresetStore store_;
  std::unique_ptr<modeler::Host> host_;
  std::unique_ptr<modeler::ToolSession> tool_;
  std::vector<std::string> crownNames_;  // each crown's file name without its extension
  std::size_t messagesReported_ = 0;
  double lastBuildMilliseconds_ = 0.0;
  StudioLeaves leaves_;
  std::optional<modeler::ForegroundLayer> bare_;  // the last tree as the tool made it, while leaves are on
  mutable std::optional<modeler::ForegroundLayer> refined_;  // shownLayer()'s refinement of a SubD tree
};

}  // namespace gc::cli
