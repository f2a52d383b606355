/*
 * Carries out the `preset` subcommand and supplies the steps for applying, adding and picturing
 * presets around a tool session. runPreset passes the options to runAction, which hands "add" to
 * runGrow and serves the other actions from a PresetStore opened on the folder presetsFolder
 * picks. Adding and capturing share one pattern: the shelf is told what to do with the next
 * preset, "Add Preset" is pressed on the panel, and the outcome is read back from the shelf, so
 * the order of those calls matters. Failures travel as ModelerError, which runPreset turns into a
 * message and an exit status.
 */
#include "cli/preset_command.h"

#include <cctype>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/grow_command.h"
#include "cli/parameter_table.h"
#include "grovecraft_version.h"
#include "modeler/json_text.h"
#include "modeler/leaf_preset_file.h"
#include "modeler/leaf_settings.h"
#include "modeler/modeler_error.h"
#include "modeler/panel_layout.h"
#include "modeler/png_writer.h"
#include "modeler/printable_text.h"
#include "modeler/starter_presets.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;
using modeler::PresetValue;

// Title and subtitle are compared exactly with a stored record's in isToolRecord. The subtitle
// holds the version, so a record written under another version string counts as foreign and is
// shown raw.
constexpr std::string_view kToolTitle = "MasterHandler";
constexpr std::string_view kToolSubtitle = "Grovecraft " GROVECRAFT_VERSION;
constexpr std::string_view kAddPresetButton = "Add Preset";

// How the tool's record writes a field's value.
PresetValue::Kind presetKind(const ParameterField& field) {
  return isRealKind(field.kind) ? PresetValue::Kind::kFP : PresetValue::Kind::kI4;
}

// Guards the by-index pairing in presetText: value k is read as field k only when the titles, the
// number of values and the kind at each position all agree. The size test must precede the loop,
// which indexes both lists with the same k.
bool isToolRecord(const modeler::Preset& preset) {
  if (preset.title != kToolTitle || preset.subtitle != kToolSubtitle) return false;
  const auto fields = presetFields();
  if (preset.values.size() != fields.size()) return false;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (preset.values[k].kind != presetKind(*fields[k])) return false;
  }
  return true;
}

// With no default label, a compiler that checks switches over enums can point out a kind added
// later; until it has a case, such a kind is shown as kOther.
modeler::DisplayKind displayKindOf(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::kInteger:
      return modeler::DisplayKind::kInteger;
    case ParameterKind::kCheckBox:
      return modeler::DisplayKind::kCheckBox;
    case ParameterKind::kChoice:
      return modeler::DisplayKind::kChoice;
    case ParameterKind::kFloat:
      return modeler::DisplayKind::kFloat;
    case ParameterKind::kPercent:
      return modeler::DisplayKind::kPercent;
    case ParameterKind::kDistance:
      return modeler::DisplayKind::kDistance;
    case ParameterKind::kAngle:
      return modeler::DisplayKind::kAngle;
  }
  return modeler::DisplayKind::kOther;
}

// Reads only the member that kind selects: an I4 stays an integer, an FP is widened from single
// precision.
modeler::PanelNumber number(const PresetValue& value) {
  if (value.kind == PresetValue::Kind::kI4) return value.i4;
  return static_cast<double>(value.fp);
}

std::string valueLine(std::string_view label, const std::string& value) {
  std::string line = "  " + std::string(label);
  // Pads the indented label to 26 characters so values line up. A 4-letter label makes a
  // 6-character line and gets 20 spaces; a label of 24 letters or more gets a single space, so it
  // never runs into its value.
  line.append(line.size() < 26 ? 26 - line.size() : 1, ' ');
  return line + value + '\n';
}

// The preset's values by field name in the panel's units; a record that is
// not the tool's is shown value by value as stored.
std::string presetText(const modeler::Preset& preset, const modeler::PresetStore& store) {
  std::string text = "Preset \"" + modeler::printableText(preset.name) + "\" of " +
                     modeler::printableText(preset.title) + ", " + modeler::printableText(preset.subtitle) + "\n";
  text += "record  " + store.recordPath(preset.name).string() + "\n";
  std::error_code error;
  const std::filesystem::path picture = store.picturePath(preset.name);
  // The error_code overload keeps exists from throwing: a picture that cannot be examined is
  // listed as "none" and the rest of the preset is still shown.
  text += "picture " + (std::filesystem::exists(picture, error) ? picture.string() : "none") + "\n\n";
  // Without a field table to trust, values are numbered from 1 with their stored kind, and the
  // leaves section is left out.
  if (!isToolRecord(preset)) {
    for (std::size_t k = 0; k < preset.values.size(); ++k) {
      const PresetValue& value = preset.values[k];
      text += valueLine("value " + std::to_string(k + 1),
                        value.kind == PresetValue::Kind::kI4 ? "I4 " + std::to_string(value.i4)
                                                             : "FP " + modeler::displayText(
                                                                           modeler::DisplayKind::kFloat, number(value)));
    }
    return text;
  }
  const auto fields = presetFields();
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const ParameterField& field = *fields[k];
    const std::vector<std::string> choices(field.choices.begin(), field.choices.end());
    text += valueLine(field.name, modeler::displayText(displayKindOf(field.kind), number(preset.values[k]), choices));
  }
  // The leaves it is grown with, each value as --set takes it back.
  if (const std::optional<modeler::LeafSettings> leaves = modeler::readLeafSettings(store, preset.name)) {
    text += "\nleaves\n";
    for (const modeler::LeafField& field : modeler::leafFields()) {
      const nlohmann::json value = modeler::leafFieldValue(*leaves, field);
      // A string is taken out raw because dump() would put it in JSON quotes; numbers and other
      // types print as JSON.
      text += valueLine(field.name, value.is_string() ? value.get<std::string>() : value.dump());
    }
  }
  return text;
}

std::string extensionOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  // "A.PNG" gives ".png"; a name without a dot gives an empty string.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::string thumbnailJson(const modeler::Image& image) {
  nlohmann::ordered_json green = nlohmann::ordered_json::array();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const float g = image.pixel(x, y)[1];
      // Each entry is [x, y, g]. Pixels at zero or below, and NaN, fail the test and are left out,
      // so a reader takes absent pixels as having no green.
      if (g > 0.0f) green.push_back({x, y, static_cast<double>(g)});
    }
  }
  nlohmann::ordered_json document;
  document["width"] = image.width;
  document["height"] = image.height;
  document["green"] = std::move(green);
  return modeler::jsonText(document) + "\n";
}

int runAction(const PresetOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out, std::ostream& err) {
  if (options.action == "add") {
    // Checked before the build: an empty name would mean "add no preset" to runGrow.
    modeler::checkPresetName(options.name);
    GrowOptions grow;
    grow.crowns = options.crowns;
    grow.paramsFile = options.paramsFile;
    grow.sets = options.sets;
    grow.modulePath = options.modulePath;
    grow.drawProgress = options.drawProgress;
    grow.presetsFolder = options.presetsFolder;
    grow.addPreset = options.name;
    grow.replacePreset = options.replace;
    grow.leaves = options.leaves;
    return runGrow(grow, builtIn, err);
  }
  // Reached by every action but add, which passes its folder option on to runGrow unresolved.
  const modeler::PresetStore store(presetsFolder(options.presetsFolder));
  if (options.action == "list") {
    for (const std::string& name : store.names()) out << name << '\n';
  } else if (options.action == "show") {
    // The text is complete before anything is written, so a preset that fails to load leaves out
    // untouched.
    out << presetText(store.load(options.name), store);
  } else if (options.action == "remove") {
    store.remove(options.name);
    // Leaf settings are looked up by preset name, apart from the record; left behind, they would
    // attach to a later preset of the same name.
    modeler::storeLeafSettings(store, options.name, std::nullopt);
  } else {
    throw ModelerError("unknown preset action \"" + options.action + "\" (use add, list, show or remove)");
  }
  return kExitOk;
}

}  // namespace

int runPreset(const PresetOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out,
              std::ostream& err) {
  try {
    return runAction(options, builtIn, out, err);
  } catch (const ModelerError& e) {
    // Only ModelerError is handled here; other exceptions pass on to the caller.
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
}

std::filesystem::path presetsFolder(const std::string& folderOption) {
  // A folder named by the user is taken as it is, without starter presets.
  if (!folderOption.empty()) return folderOption;
  std::filesystem::path folder = modeler::defaultPresetsFolder();
  modeler::copyStarterPresets(modeler::starterPresetsFolder(), folder);
  return folder;
}

void applyStoredPreset(modeler::Host& host, const modeler::PresetStore& store, const std::string& name) {
  const modeler::Preset preset = store.load(name);
  const std::string file = store.recordPath(name).string();
  // Boxes from earlier in the session must not count against this load. With 2 shown before and 3
  // after, only index 2 is examined.
  const std::size_t boxesBefore = host.messages().shown().size();
  const modeler::PresetLoad load = host.shelf().load(preset, file);
  if (!load.delivered || !load.problem.empty()) throw ModelerError(file + ": not loaded: " + load.problem);
  // A tool that refuses a preset says so in an error box and keeps its parameters.
  const auto& boxes = host.messages().shown();
  for (std::size_t k = boxesBefore; k < boxes.size(); ++k) {
    if (boxes[k].kind != modeler::InfoMessage::Kind::kError) continue;
    // The first error box ends the search; its second line is preferred, with the first line used
    // when the second is empty.
    throw ModelerError(file + ": the tool refused the preset: " +
                       (boxes[k].line2.empty() ? boxes[k].line1 : boxes[k].line2));
  }
}

void checkNewPreset(const modeler::PresetStore& store, const std::string& name, bool replace) {
  modeler::checkPresetName(name);
  if (!replace && store.contains(name)) {
    throw ModelerError("a preset named \"" + modeler::printableText(name) + "\" already exists in " +
                       modeler::printableText(store.folder().string()) +
                       " (give --replace to replace it)");
  }
}

void addPresetOfBuild(modeler::Host& host, modeler::ToolSession& session, const modeler::PresetStore& store,
                      const std::string& name, bool replace) {
  // Must come before the press, which is what makes the tool hand over its preset.
  host.shelf().storeNextPresetAs(store, name, replace);
  session.press(modeler::buttonNamed(session.panel(), kAddPresetButton));
  // Tested before lastAdded so that the store's own reason is reported rather than the general
  // "added nothing".
  if (!host.shelf().lastAddError().empty()) throw ModelerError(host.shelf().lastAddError());
  if (!host.shelf().lastAdded()) {
    throw ModelerError("preset \"" + modeler::printableText(name) + "\" not added: \"Add Preset\" added nothing (the tool gave no picture)");
  }
}

modeler::Image captureThumbnail(modeler::Host& host, modeler::ToolSession& session) {
  host.shelf().captureNextPreset();
  session.press(modeler::buttonNamed(session.panel(), kAddPresetButton));
  const std::optional<modeler::Preset>& added = host.shelf().lastAdded();
  if (!added || !added->image) throw ModelerError("the tool gave no picture for the thumbnail");
  // Returned by value, so the caller's image does not depend on the preset the shelf holds.
  return *added->image;
}

void checkThumbnailPath(const std::string& path) {
  const std::string extension = extensionOf(path);
  if (extension != ".png" && extension != ".json") {
    throw ModelerError(path + ": unsupported thumbnail format '" + extension + "' (use .png or .json)");
  }
}

std::string thumbnailFileBytes(const std::string& path, const modeler::Image& image) {
  // Repeating the check here leaves .json as the only other possibility below.
  checkThumbnailPath(path);
  return extensionOf(path) == ".png" ? modeler::pngBytes(image) : thumbnailJson(image);
}

}  // namespace gc::cli
