#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "modeler/host.h"
#include "modeler/image_utility.h"
#include "modeler/preset_store.h"
#include "modeler/tool_session.h"
#include "module/host/plugin_interface.h"

namespace gc::cli {

// What `grovecraft preset ACTION` was asked to do.
struct PresetOptions {
  std::string action;               // "add", "list", "show" or "remove"
  std::string name;                 // the preset, for all but list
  std::vector<std::string> crowns;  // add: one background layer each
  std::string paramsFile;           // add: JSON object of field names to values
  std::vector<std::string> sets;    // add: FIELD=VALUE, after the file
  std::string presetsFolder;        // empty for the default folder
  std::string modulePath;           // add: a .p to load instead of the built-in module
  bool replace = false;             // add: replace a preset of the same name
  bool drawProgress = false;
  std::string leaves;               // add: the leaf kind the preset carries beside the record; empty for none
};

// Runs a preset action. add grows the tree as `grow` does and presses
// "Add Preset" with the shelf storing the tool's record and picture under
// the name; list prints the stored names, one a line; show prints a
// preset's values by field name in the panel's units; remove deletes one.
// Output goes to out, messages and errors to err. Returns an exit status
// (kExitBadInput for a bad name, a missing or damaged preset).
int runPreset(const PresetOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out,
              std::ostream& err);

// The presets folder: folderOption when given, else the default one, which
// its first use fills with the starter presets (copyStarterPresets).
std::filesystem::path presetsFolder(const std::string& folderOption);

// Applies the stored preset name to the session's tool as a user picking it
// on the shelf: load-ok, then load. Does not ask the tool for a build. Throws
// modeler::ModelerError naming the preset's file when it cannot be read or
// the tool did not take all of it (the tool's own message box has gone to
// the host's messages).
void applyStoredPreset(modeler::Host& host, const modeler::PresetStore& store, const std::string& name);

// Checks, before any build, that a preset can be added as name: a good
// name, and no preset of that name unless replace is set. Throws
// modeler::ModelerError otherwise.
void checkNewPreset(const modeler::PresetStore& store, const std::string& name, bool replace);

// Presses "Add Preset" after a build with the shelf storing the preset in
// store under name. Throws modeler::ModelerError when the store refuses it
// or the tool added nothing.
void addPresetOfBuild(modeler::Host& host, modeler::ToolSession& session, const modeler::PresetStore& store,
                      const std::string& name, bool replace);

// The tool's picture of the last build: "Add Preset" pressed with the shelf
// capturing the preset instead of keeping it. Throws modeler::ModelerError
// when the tool gives no picture.
modeler::Image captureThumbnail(modeler::Host& host, modeler::ToolSession& session);

// Checks that path names a thumbnail format the command writes (.png or
// .json); throws modeler::ModelerError otherwise.
void checkThumbnailPath(const std::string& path);

// The bytes of a thumbnail file: an 8-bit RGB PNG for .png; for .json
// {"width": W, "height": H, "green": [[x, y, g], ...]} with every pixel whose
// green is above 0, rows from the top and each row from the left, g the
// single-precision value widened to double.
std::string thumbnailFileBytes(const std::string& path, const modeler::Image& image);

}  // namespace gc::cli
