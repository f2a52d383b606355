#include "cli/grow_command.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>

#include "cli/game_tree_output.h"
#include "cli/leaf_request.h"
#include "cli/parameter_value.h"
#include "cli/preset_command.h"
#include "cli/take_up_module.h"
#include "modeler/atomic_file.h"
#include "modeler/crown_reader.h"
#include "modeler/gltf_writer.h"
#include "modeler/host.h"
#include "modeler/layer_dump.h"
#include "modeler/leaf_placement.h"
#include "modeler/leaf_preset_file.h"
#include "modeler/lwo2_writer.h"
#include "modeler/modeler_error.h"
#include "modeler/module_loader.h"
#include "modeler/obj_writer.h"
#include "modeler/tool_session.h"
#include "modeler/tree_dressing.h"
#include "modeler/tree_pictures.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;

// "Manual", the first choice of the refresh mode.
constexpr std::int32_t kRefreshManual = 0;

// A failure with the exit status it calls for.
struct CommandError : ModelerError {
  CommandError(int status, const std::string& message) : ModelerError(message), exitStatus(status) {}
  int exitStatus;
};

// The panel edits of the options, and apart from them the values of record
// fields that only a preset can carry.
std::vector<ParameterEdit> parameterEdits(const GrowOptions& options, std::vector<RecordEdit>& recordEdits,
                                          nlohmann::json& leafValues) {
  std::vector<ParameterEdit> edits;
  if (!options.paramsFile.empty()) edits = readParameterFile(options.paramsFile, &recordEdits, &leafValues);
  for (const std::string& assignment : options.sets) {
    if (isLeafAssignment(assignment)) continue;
    const std::size_t equals = assignment.find('=');
    const ParameterField* record =
        equals == std::string::npos ? nullptr : findRecordField(std::string_view(assignment).substr(0, equals));
    if (record) {
      recordEdits.push_back(recordEdit(*record, assignment.substr(equals + 1)));
    } else {
      edits.push_back(parseParameterAssignment(assignment));
    }
  }
  if (options.seed) edits.push_back({&parameterNamed("randomSeed"), *options.seed});
  return edits;
}

void writeTree(OutputFormat format, modeler::OutputBuffer& out, const modeler::ForegroundLayer& layer,
               const modeler::GlbPictures& pictures) {
  switch (format) {
    case OutputFormat::kObj:
      return modeler::writeObj(out, layer);
    case OutputFormat::kLwo2:
      return modeler::writeLwo2(out, layer);
    case OutputFormat::kGlb:
      return modeler::writeGlb(out, layer, pictures);
    default:
      return modeler::writeLayerDump(out, layer);
  }
}

void createFolderOf(const std::string& file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw ModelerError(file + ": its folder cannot be made (" + error.message() + ")");
}

// Applies the edits, then asks for exactly one build.
modeler::BuildOutcome buildOnce(modeler::ToolSession& session, const std::vector<ParameterEdit>& edits) {
  if (!session.hasPanel()) throw CommandError(kExitBuildFailed, "the tool has no panel");
  for (const ParameterEdit& edit : edits) {
    try {
      session.set(edit.field->controlId, edit.value);
    } catch (const ModelerError& e) {
      throw CommandError(kExitBuildFailed, std::string(edit.field->name) + ": " + e.what());
    }
  }
  // Picking "Manual" again in Manual mode is how a user asks for a rebuild;
  // from a mode a preset brought in that the panel never stores, it takes
  // two picks.
  for (int pick = 0; pick < 2 && session.testAnswer() != GC_TEST_UPDATE; ++pick) {
    session.set(parameterNamed("refreshMode").controlId, kRefreshManual);
  }
  const std::optional<modeler::BuildOutcome> outcome = session.poll();
  if (!outcome) throw CommandError(kExitBuildFailed, "the tool did not ask for a build");
  return *outcome;
}

// Adds the leaves to the accepted build, from the output trees the module
// reported.
void dressWithLeaves(modeler::Host& host, const LeafRequest& leaves, const GrowOptions& options, std::ostream& err) {
  const std::optional<modeler::OutputTrees>& trees = host.growthReport().outputTrees();
  if (!trees) throw CommandError(kExitBuildFailed, "--leaves: the module reported no output trees");
  const auto start = std::chrono::steady_clock::now();
  const modeler::TreeDressing dressing = modeler::dressTree(host.foreground(), *trees, leaves.settings);
  const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
  if (options.verbosity == Verbosity::kVerbose) {
    err << "grovecraft: " << dressing.leaves << " leaves (" << dressing.cards << " cards) in " << std::fixed
        << std::setprecision(2) << time.count() * 1000.0 << " ms\n";
  }
  if (dressing.leaves == 0 && options.verbosity != Verbosity::kQuiet) {
    err << "grovecraft: --leaves: no leaves placed (a skeleton has no tubes to carry them; check leaves.density and leaves.reach)\n";
  }
}

// The leaf picture (the user's file, else the kind's own) and the bark.
modeler::GlbPictures treePictures(const LeafRequest& leaves, const std::string& leafTexture) {
  return {leafTexture.empty() ? modeler::picturePngBytes(modeler::leafPicture(leaves.settings.picture))
                              : modeler::readPngFile(leafTexture),
          modeler::picturePngBytes(modeler::barkPicture(), true)};
}

void writeOutputs(const GrowOptions& options, OutputFormat format, modeler::Host& host,
                  const std::optional<modeler::Image>& thumbnail, const modeler::GlbPictures& pictures,
                  const LeafRequest& leaves, std::ostream& err) {
  std::optional<modeler::AtomicFile> tree;
  std::vector<std::unique_ptr<modeler::AtomicFile>> gameTree;
  std::optional<modeler::AtomicFile> paths;
  std::optional<modeler::AtomicFile> picture;
  if (!options.pathsFile.empty() && !host.growthReport().last()) {
    throw CommandError(kExitBuildFailed, options.pathsFile + ": not written, the module reported no grown paths");
  }
  if (format != OutputFormat::kNone && wantsGameTree(options)) {
    createFolderOf(options.output);
    const std::optional<modeler::OutputTrees>& trees = host.growthReport().outputTrees();
    if (!trees) throw CommandError(kExitBuildFailed, options.output + ": the module reported no output trees");
    host.monitors().stage("writing " + options.output);
    // The leaves again, as the dressing placed them: the same trees and settings give the same leaves.
    const modeler::LeafPlacement placement =
        leaves.on ? modeler::placeLeaves(*trees, leaves.settings) : modeler::LeafPlacement{};
    try {
      gameTree = writeGameTree(options, host.foreground(), *trees, placement, pictures, err);
    } catch (const modeler::FileError&) {
      throw;
    } catch (const ModelerError& e) {
      throw CommandError(kExitBuildFailed, e.what());
    }
  } else if (format != OutputFormat::kNone) {
    createFolderOf(options.output);
    tree.emplace(options.output);
    // Straight from the layer into the file, a block at a time.
    modeler::ProgressMonitors& progress = host.monitors();
    progress.stage("writing " + options.output);
    modeler::OutputBuffer out(*tree, [&](std::size_t written) {
      progress.stage("writing " + options.output + ": " + std::to_string(written >> 20) + " MiB");
    });
    try {
      writeTree(format, out, host.foreground(), pictures);
    } catch (const modeler::FileError&) {
      throw;
    } catch (const ModelerError& e) {
      throw CommandError(kExitBuildFailed, options.output + ": " + e.what());
    }
    out.flush();
  }
  if (!options.pathsFile.empty()) {
    createFolderOf(options.pathsFile);
    paths.emplace(options.pathsFile);
    paths->write(*host.growthReport().last());
  }
  if (thumbnail) {
    createFolderOf(options.thumbnail);
    picture.emplace(options.thumbnail);
    picture->write(thumbnailFileBytes(options.thumbnail, *thumbnail));
  }
  host.monitors().clear();
  // Every file is complete before the first appears.
  if (tree) tree->commit();
  for (const std::unique_ptr<modeler::AtomicFile>& level : gameTree) level->commit();
  if (paths) paths->commit();
  if (picture) picture->commit();
}

int grow(const GrowOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err) {
  const OutputFormat format = outputFormat(options.output, options.format);
  std::vector<RecordEdit> recordEdits;
  nlohmann::json leafValues = nlohmann::json::object();
  const std::vector<ParameterEdit> edits = parameterEdits(options, recordEdits, leafValues);
  checkGameTreeOptions(options, format);
  if (!options.thumbnail.empty()) checkThumbnailPath(options.thumbnail);
  std::optional<modeler::PresetStore> presets;
  if (!options.preset.empty() || !options.addPreset.empty()) presets.emplace(presetsFolder(options.presetsFolder));
  if (!options.addPreset.empty()) checkNewPreset(*presets, options.addPreset, options.replacePreset);
  const LeafRequest leaves =
      leafRequest(options.leaves, leafValues, options.sets,
                  options.preset.empty() ? std::nullopt : modeler::readLeafSettings(*presets, options.preset));
  if (!options.leafTexture.empty() && !leaves.on) throw ModelerError("--leaf-texture needs --leaves KIND");
  const modeler::GlbPictures pictures = leaves.on ? treePictures(leaves, options.leafTexture) : modeler::GlbPictures{};
  std::vector<modeler::BackgroundLayer> layers;
  for (const std::string& crown : options.crowns) layers.push_back(modeler::readCrown(crown, options.maxCrownSize));
  const modeler::LoadedModule module = takeUpModule(options.modulePath, builtIn);

  // Quiet: the module's boxes are shown only when the build fails.
  const bool quiet = options.verbosity == Verbosity::kQuiet;
  std::ostringstream boxes;
  modeler::Host host({quiet ? &boxes : &err, &err, options.drawProgress && !quiet});
  // The grown paths report costs a good part of a build: asked for only
  // with --paths; the output trees only for leaves.
  const bool needsTrees = leaves.on || wantsGameTree(options);
  if (options.pathsFile.empty() && !needsTrees) host.withhold(GC_SERVICE_GROWTH_REPORT);
  host.growthReport().ask(!options.pathsFile.empty(), needsTrees);
  host.background() = std::move(layers);
  modeler::ToolSession session(host, module);
  if (!options.preset.empty()) applyStoredPreset(host, *presets, options.preset);
  applyRecordEdits(host, session, recordEdits);
  const auto start = std::chrono::steady_clock::now();
  const modeler::BuildOutcome outcome = buildOnce(session, edits);
  const std::chrono::duration<double> buildTime = std::chrono::steady_clock::now() - start;
  host.monitors().clear();
  if (!outcome.accepted) {
    err << boxes.str();
    throw CommandError(kExitBuildFailed, "build failed: " + outcome.error);
  }
  if (options.verbosity == Verbosity::kVerbose) {
    err << "grovecraft: " << (options.output.empty() ? "" : options.output + ": ")
        << host.foreground().points().size() << " points, " << host.foreground().polygons().size()
        << " polygons, built in " << std::fixed << std::setprecision(2) << buildTime.count() << " s\n";
  }
  if (leaves.on) dressWithLeaves(host, leaves, options, err);
  try {
    std::optional<modeler::Image> thumbnail;
    if (!options.thumbnail.empty()) thumbnail = captureThumbnail(host, session);
    writeOutputs(options, format, host, thumbnail, pictures, leaves, err);
    if (!options.addPreset.empty()) {
      addPresetOfBuild(host, session, *presets, options.addPreset, options.replacePreset);
      modeler::storeLeafSettings(*presets, options.addPreset,
                                 leaves.on ? std::optional(leaves.settings) : std::nullopt);
    }
  } catch (const CommandError&) {
    throw;
  } catch (const ModelerError& e) {
    throw CommandError(kExitBuildFailed, e.what());
  }
  session.close();
  return kExitOk;
}

}  // namespace

OutputFormat outputFormat(const std::string& output, const std::string& format) {
  if (output.empty()) return OutputFormat::kNone;
  static const struct {
    const char* name;
    OutputFormat format;
  } kFormats[] = {{"glb", OutputFormat::kGlb},
                  {"obj", OutputFormat::kObj},
                  {"lwo", OutputFormat::kLwo2},
                  {"json", OutputFormat::kLayerDump}};
  std::string name = format;
  if (name.empty()) {
    name = std::filesystem::path(output).extension().string();
    if (name.empty()) {
      throw ModelerError(output + ": no extension to tell the output format (use .glb, .obj, .lwo or .json, or --format)");
    }
    name.erase(0, 1);
  }
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& known : kFormats) {
    if (name == known.name) return known.format;
  }
  if (!format.empty()) throw ModelerError(output + ": unknown --format '" + format + "' (use glb, obj, lwo or json)");
  throw ModelerError(output + ": unsupported output format '." + name +
                     "' (use .glb, .obj, .lwo or .json, or --format)");
}

int runGrow(const GrowOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err) {
  try {
    return grow(options, builtIn, err);
  } catch (const CommandError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return e.exitStatus;
  } catch (const ModelerError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
}

}  // namespace gc::cli
