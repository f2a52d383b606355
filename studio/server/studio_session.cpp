/*
 * Drives one modelling tool for the studio and turns page requests into panel values, button
 * presses and work on the preset store. Parameter changes reach the tree when poll() lets the tool
 * build into the host's foreground layer. dress() then puts the leaves on that same layer after
 * keeping a copy in bare_, so undress() can bring the bare tree back without another build.
 * refined_ caches the subdivided form that the view and most downloads read; poll() and undress()
 * drop it. Nothing here locks, so the calls must come one at a time, as the server's worker makes
 * them.
 */
#include "studio/server/studio_session.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/parameter_table.h"
#include "cli/parameter_value.h"
#include "cli/preset_command.h"
#include "cli/take_up_module.h"
#include "modeler/crown_reader.h"
#include "modeler/gltf_writer.h"
#include "modeler/leaf_preset_file.h"
#include "modeler/lwo2_writer.h"
#include "modeler/modeler_error.h"
#include "modeler/obj_reader.h"
#include "modeler/obj_writer.h"
#include "modeler/subdivision.h"
#include "modeler/output_buffer.h"
#include "modeler/tree_dressing.h"
#include "modeler/tree_pictures.h"
#include "studio/server/studio_game_tree.h"
#include "studio/server/studio_panel.h"
#include "studio/server/studio_scene.h"

namespace gc::cli {

namespace {

using modeler::ControlId;
using modeler::ModelerError;

// Never returns, so code after a failed test can go on as if the test had passed. Refusals with
// another status throw StudioRequestError directly.
[[noreturn]] void refuse(const std::string& message) { throw StudioRequestError(400, message); }

// The preset name a request gives, checked so that it can only name a file
// inside the presets folder.
std::string requestedName(const nlohmann::json& request) {
  // The order matters: operator[] on a const nlohmann::json is undefined for a missing key, so
  // contains() has to come first.
  if (!request.is_object() || !request.contains("name") || !request["name"].is_string()) {
    refuse("expects {\"name\": a preset's name}");
  }
  const std::string name = request["name"].get<std::string>();
  try {
    modeler::checkPresetName(name);
  } catch (const ModelerError& e) {
    refuse(e.what());
  }
  return name;
}

// Any kind other than error and warning is reported as "info", so the page gets a word for every
// message.
const char* kindText(modeler::InfoMessage::Kind kind) {
  switch (kind) {
    case modeler::InfoMessage::Kind::kError:
      return "error";
    case modeler::InfoMessage::Kind::kWarning:
      return "warning";
    default:
      return "info";
  }
}

}  // namespace

StudioSession::StudioSession(const StudioSessionOptions& options, const GCModuleDescriptor* builtIn,
                             std::ostream& messages, StudioProgress& progress)
    : progress_(progress), module_(takeUpModule(options.modulePath, builtIn)), store_(presetsFolder(options.presetsFolder)) {
  std::vector<modeler::BackgroundLayer> layers;
  for (const std::string& crown : options.crowns) {
    layers.push_back(modeler::readCrown(crown));
    // Kept in the order of the layers, without folder or extension: "crowns/oak.obj" is shown as
    // "oak".
    crownNames_.push_back(std::filesystem::path(crown).stem().string());
  }
  host_ = std::make_unique<modeler::Host>(modeler::HostOutput{&messages, &progress.stream(), true});
  host_->background() = std::move(layers);
  tool_ = std::make_unique<modeler::ToolSession>(*host_, module_);
  if (!tool_->hasPanel()) throw ModelerError(module_.name() + ": the tool has no panel");
  // The user's first click in the viewport; a tool ended earlier in the
  // process starts inactive otherwise.
  if (tool_->tool().start) tool_->tool().start(tool_->tool().instance, nullptr);
  // Comes last because the first build needs the crowns in the background and the tool started.
  rebuild();
}

StudioSession::~StudioSession() {
  // Runs before the members are destroyed, so the host the tool was opened on is still there while
  // it closes.
  if (tool_) tool_->close();
}

nlohmann::ordered_json StudioSession::panel() const { return panelDescription(tool_->panel()); }

// Not a plain read: each message is handed out once, so two calls in a row can differ. The server
// also reads build.accepted, build.count and leaves.revision from this answer to decide whether to
// send the tree along, so those keys must stay.
nlohmann::ordered_json StudioSession::state() {
  nlohmann::ordered_json build = {{"count", tool_->buildCount()},
                                  {"accepted", tool_->lastBuild() && tool_->lastBuild()->accepted},
                                  {"error", tool_->lastBuild() ? tool_->lastBuild()->error : ""},
                                  {"milliseconds", lastBuildMilliseconds_}};
  nlohmann::ordered_json presets = nlohmann::ordered_json::array();
  for (const std::string& name : store_.names()) {
    presets.push_back({{"name", name}, {"thumbnail", std::filesystem::is_regular_file(store_.picturePath(name))}});
  }
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  const std::vector<modeler::InfoMessage>& shown = host_->messages().shown();
  // messagesReported_ lives on between calls. With 5 messages shown and 3 reported, this call
  // returns the last two and leaves the count at 5.
  for (; messagesReported_ < shown.size(); ++messagesReported_) {
    const modeler::InfoMessage& message = shown[messagesReported_];
    // The braces make an array of one, so a message without a second line still arrives as a list
    // and push_back() can extend it.
    nlohmann::ordered_json lines = {message.line1};
    if (!message.line2.empty()) lines.push_back(message.line2);
    messages.push_back({{"kind", kindText(message.kind)}, {"lines", lines}});
  }
  const modeler::ShelfClient* client = host_->shelf().newestClient();
  return {{"panel", panelState(tool_->panel())},
          {"build", build},
          {"shelfOpen", client && client->open},
          {"presets", presets},
          {"messages", messages},
          {"leaves", studioLeavesState(leaves_)},
          {"crowns", crownNames_}};
}

// Sets the value without building, so that the server can set many waiting edits and then build
// once with a single poll(). The field's name goes in front of the error because a request may
// hold several edits.
void StudioSession::set(const FieldEdit& edit) {
  try {
    tool_->set(edit.field->controlId, edit.value);
  } catch (const ModelerError& e) {
    refuse(std::string(edit.field->name) + ": " + e.what());
  }
}

// Asks for a build without changing a parameter: the refresh mode is set to the value it already
// has, or to 0 when the panel gives none.
void StudioSession::rebuild() {
  const ControlId refresh = parameterNamed("refreshMode").controlId;
  const std::optional<modeler::PanelNumber> mode = tool_->value(refresh);
  tool_->set(refresh, mode ? *mode : modeler::PanelNumber(std::int32_t{0}));
  poll();
}

void StudioSession::reset() {
  if (tool_->tool().event) tool_->tool().event(tool_->tool().instance, GC_EVENT_RESET);
  poll();
}

void StudioSession::press(const nlohmann::json& request) {
  // A negative or fractional id is not an unsigned number in nlohmann::json, so it is refused here
  // as well.
  if (!request.is_object() || !request.contains("id") || !request["id"].is_number_unsigned()) {
    refuse("expects {\"id\": a button's control ID}");
  }
  const auto id = static_cast<ControlId>(request["id"].get<std::uint64_t>());
  const modeler::PanelModel& panel = tool_->panel();
  if (!panel.buttons.contains(id)) refuse("control " + std::to_string(id) + " is no button");
  // An enable rule that disables the button disables it here too.
  if (!modeler::isEnabled(panel, id)) throw StudioRequestError(409, "control " + std::to_string(id) + " is disabled");
  // Only "Add Preset" adds a preset; the shelf's choice holds for one add.
  std::string name;
  if (request.contains("name")) {
    name = requestedName(request);
    if (store_.contains(name)) throw StudioRequestError(409, "a preset \"" + name + "\" exists already");
  } else {
    // Finds the lowest free number. The empty name forces a first round; with "Preset 1" and
    // "Preset 3" stored, the loop tries 1, finds it taken, and stops at "Preset 2".
    for (int n = 1; name.empty() || store_.contains(name); ++n) name = "Preset " + std::to_string(n);
  }
  // The name is left with the shelf before the press, whichever button it is. Whether the store
  // holds it afterwards tells if a preset was added.
  host_->shelf().storeNextPresetAs(store_, name, false);
  modeler::pressButton(panel, tool_->panelHandle(), id);
  poll();
  if (!host_->shelf().lastAddError().empty()) throw StudioRequestError(500, host_->shelf().lastAddError());
  // A preset added keeps the leaves it was made with, as the command's do.
  if (!store_.contains(name)) return;
  try {
    modeler::storeLeafSettings(store_, name, leaves_.on() ? std::optional(leaves_.settings) : std::nullopt);
  } catch (const ModelerError& e) {
    throw StudioRequestError(500, e.what());
  }
}

void StudioSession::loadPreset(const nlohmann::json& request) {
  const std::string name = requestedName(request);
  if (!store_.contains(name)) throw StudioRequestError(404, "no preset \"" + name + "\"");
  std::optional<modeler::LeafSettings> leaves;
  try {
    // Read before the preset is applied, so leaf settings that cannot be read stop the request
    // while the parameters and leaves_ are still the old ones.
    leaves = modeler::readLeafSettings(store_, name);
    applyStoredPreset(*host_, store_, name);
  } catch (const ModelerError& e) {
    // Lets the tool act on whatever was set before the failure, so the tree does not lag behind
    // the panel.
    poll();
    throw StudioRequestError(409, e.what());
  }
  // The preset's leaves, or none: the tree is the preset's, built or not.
  leaves_ = presetLeaves(leaves, leaves_);
  // Takes the old leaves off first, because poll() may not build, and the tree that then stays
  // must not keep them.
  undress();
  poll();
  // An accepted build has already dressed the tree inside poll(), which shows in bare_ being set.
  // Dressing again would add leaves to a dressed tree and lose the bare copy. With leaves off,
  // dress() does nothing.
  if (!bare_) dress();
}

void StudioSession::renamePreset(const nlohmann::json& request) {
  const std::string name = requestedName(request);
  if (!request.contains("to") || !request["to"].is_string()) refuse("expects {\"name\": a preset, \"to\": its new name}");
  // Wrapped as a request of its own so that the new name passes the same checks as the old one.
  const std::string to = requestedName({{"name", request["to"]}});
  if (!store_.contains(name)) throw StudioRequestError(404, "no preset \"" + name + "\"");
  // Also refuses a rename to the same name, which the save and remove below would otherwise turn
  // into a deletion.
  if (store_.contains(to)) throw StudioRequestError(409, "a preset \"" + to + "\" exists already");
  try {
    modeler::Preset preset = store_.load(name);
    preset.name = to;
    const std::filesystem::path oldPicture = store_.picturePath(name);
    store_.save(preset, false);
    // The picture belongs to the record's text, which the rename keeps.
    if (std::filesystem::is_regular_file(oldPicture)) std::filesystem::copy_file(oldPicture, store_.picturePath(to));
    const std::filesystem::path oldLeaves = modeler::leafSettingsPath(store_, name);
    if (std::filesystem::is_regular_file(oldLeaves)) {
      std::filesystem::rename(oldLeaves, modeler::leafSettingsPath(store_, to));
    }
    // The old record goes last, so a failure in an earlier step leaves it in the store.
    store_.remove(name);
  } catch (const ModelerError& e) {
    throw StudioRequestError(500, e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    throw StudioRequestError(500, e.what());
  }
}

void StudioSession::deletePreset(const nlohmann::json& request) {
  const std::string name = requestedName(request);
  if (!store_.contains(name)) throw StudioRequestError(404, "no preset \"" + name + "\"");
  try {
    store_.remove(name);
    // The leaf settings have a file of their own beside the record, so they are cleared in a
    // separate step.
    modeler::storeLeafSettings(store_, name, std::nullopt);
  } catch (const ModelerError& e) {
    throw StudioRequestError(500, e.what());
  }
}

std::string StudioSession::presetFile(const std::string& name) const {
  try {
    // The name comes straight from the query and must be checked before a path is made of it. A
    // name no preset can have is answered like one that is absent, with 404.
    modeler::checkPresetName(name);
  } catch (const ModelerError&) {
    throw StudioRequestError(404, "no preset \"" + name + "\"");
  }
  std::ifstream in(store_.recordPath(name), std::ios::binary);
  if (!store_.contains(name) || !in) throw StudioRequestError(404, "no preset \"" + name + "\"");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void StudioSession::importPreset(const nlohmann::json& request) {
  const std::string name = requestedName(request);
  // requestedName() has already refused a body that is not an object, so only the text is left to
  // test.
  if (!request.contains("text") || !request["text"].is_string()) refuse("expects {\"name\", \"text\": a preset file}");
  if (store_.contains(name)) throw StudioRequestError(409, "a preset \"" + name + "\" exists already");
  modeler::Preset preset;
  try {
    preset = modeler::parsePresetFile(request["text"].get<std::string>(), name + ".preset");
    modeler::presetFileText(preset);  // refuses a title the store could not write
  } catch (const ModelerError& e) {
    refuse(e.what());
  }
  // The preset is stored under the name the request gives, whatever name the parser left in it.
  preset.name = name;
  try {
    store_.save(preset, false);
    // An imported record comes without leaves: none left over from a
    // preset of that name before.
    modeler::storeLeafSettings(store_, name, std::nullopt);
  } catch (const ModelerError& e) {
    throw StudioRequestError(409, e.what());
  }
}

void StudioSession::loadCrown(const nlohmann::json& request) {
  if (!request.is_object() || !request.contains("name") || !request["name"].is_string() || !request.contains("text") ||
      !request["text"].is_string()) {
    refuse("expects {\"name\": the crown's file name, \"text\": an OBJ file's text}");
  }
  const std::string name = request["name"].get<std::string>();
  const std::filesystem::path file(name);
  std::string extension = file.extension().string();
  // Lets "Oak.OBJ" pass as ".obj". The cast matters because std::tolower is undefined for negative
  // char values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  try {
    modeler::checkPresetName(name);  // a plain file name, nothing of a path
  } catch (const ModelerError& e) {
    refuse("crown name: " + std::string(e.what()));
  }
  if (extension != ".obj") refuse(name + ": the page takes OBJ crowns (other formats: grovecraft studio FILE)");
  modeler::BackgroundLayer layer;
  try {
    // Parsed into a local layer, so text that cannot be read leaves the present crowns in place.
    layer = modeler::parseObjCrown(request["text"].get<std::string>(), name);
  } catch (const ModelerError& e) {
    refuse(e.what());
  }
  // Replaces all the crowns with this one; crownNames_ must change with it, as state() reports the
  // names.
  host_->background() = {std::move(layer)};
  crownNames_ = {file.stem().string()};
  rebuild();
}

std::string StudioSession::presetThumbnail(const std::string& name) const {
  try {
    modeler::checkPresetName(name);
  } catch (const ModelerError&) {
    throw StudioRequestError(404, "no preset \"" + name + "\"");
  }
  std::ifstream in(store_.picturePath(name), std::ios::binary);
  if (!store_.contains(name) || !in) throw StudioRequestError(404, "no picture for preset \"" + name + "\"");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string StudioSession::treeScene() const { return treeSceneBytes(shownLayer()); }

std::string StudioSession::crownScene() const { return crownSceneText(host_->background()); }

// The layer as seen: the foreground itself, or its subdivided form when it holds patches, computed
// on first use and kept in refined_. The reference lasts only until poll() or undress() runs.
const modeler::ForegroundLayer& StudioSession::shownLayer() const {
  const modeler::ForegroundLayer& cage = host_->foreground();
  if (!modeler::holdsPatches(cage)) return cage;
  if (!refined_) refined_ = modeler::subdividedLayer(cage, modeler::kDefaultSubdivisionLevel);
  return *refined_;
}

std::string StudioSession::download(const std::string& format, const std::string& materialLibrary) const {
  // LWO gets the foreground with its patches as they are; the other formats get the subdivided
  // layer.
  if (format == "lwo") return modeler::lwo2Bytes(host_->foreground());
  if (format == "obj") {
    if (!materialLibrary.empty()) {
      try {
        modeler::checkPresetName(materialLibrary);  // a plain file name, nothing of a path
      } catch (const ModelerError& e) {
        refuse("material library: " + std::string(e.what()));
      }
      // The test is case-sensitive: "tree.mtl" passes, "tree.MTL" is refused.
      if (!materialLibrary.ends_with(".mtl")) refuse(materialLibrary + ": a material library is named NAME.mtl");
    }
    return modeler::objText(shownLayer(), materialLibrary);
  }
  if (format == "mtl") return modeler::objMaterialText(shownLayer());
  if (format == "glb") {
    if (!leaves_.on()) return modeler::glbBytes(shownLayer());
    modeler::OutputBuffer out;
    modeler::writeGlb(out, shownLayer(), {leafPicture(), barkPicture()});
    return out.take();
  }
  // Reached from the page too, since the server's route lets any word through as a format.
  throw StudioRequestError(404, "no download format '" + format + "'");
}

// The server passes a levelCount of 1 to 8, or 0 when the page's lod is anything but one such
// digit; it is handed on as it stands.
std::string StudioSession::gameTree(int levelCount, bool withWind) const {
  const modeler::GlbPictures pictures =
      leaves_.on() ? modeler::GlbPictures{leafPicture(), barkPicture()} : modeler::GlbPictures{};
  return studioGameTree(host_->foreground(), host_->growthReport().outputTrees(), leaves_, pictures, levelCount,
                        withWind);
}

// Works on the tree already built, without running the tool. The old leaves come off first, so the
// new settings apply to the bare tree; with leaves turned off it simply stays bare.
void StudioSession::editLeaves(const nlohmann::json& request) {
  editStudioLeaves(leaves_, request);
  undress();
  dress();
}

void StudioSession::undress() {
  refined_.reset();
  if (bare_) {
    host_->foreground() = std::move(*bare_);
    // A moved-from optional still holds a value, so without this the next undress() would put an
    // emptied layer in place of the tree.
    bare_.reset();
  }
}

std::string StudioSession::leafPicture() const {
  return modeler::picturePngBytes(modeler::leafPicture(leaves_.settings.picture));
}

std::string StudioSession::barkPicture() const { return modeler::picturePngBytes(modeler::barkPicture(), true); }

// Expects a bare tree in the foreground: on a dressed one, bare_ would be overwritten with the
// leaves included and undress() could no longer remove them. Does nothing when leaves are off or
// the growth report holds no trees.
void StudioSession::dress() {
  const std::optional<modeler::OutputTrees>& trees = host_->growthReport().outputTrees();
  if (!leaves_.on() || !trees) return;
  bare_ = host_->foreground();
  modeler::dressTree(host_->foreground(), *trees, leaves_.settings);
}

void StudioSession::poll() {
  refined_.reset();
  // With no update due the tool is still polled, but progress, build time and dressing stay as
  // they are.
  if (tool_->testAnswer() != GC_TEST_UPDATE) {
    tool_->poll();
    return;
  }
  progress_.begin();
  const auto start = std::chrono::steady_clock::now();
  const std::optional<modeler::BuildOutcome> outcome = tool_->poll();
  if (outcome && outcome->accepted) {
    // The foreground now holds a new tree, so the old bare copy must go: with leaves off dress()
    // would not replace it, and a later undress() would bring the previous tree back. A refused
    // build keeps the copy.
    bare_.reset();
    dress();
  }
  // Measured for refused builds too, and for accepted ones it includes the dressing.
  lastBuildMilliseconds_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  progress_.end();
}

}  // namespace gc::cli
