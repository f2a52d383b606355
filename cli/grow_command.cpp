#include "cli/grow_command.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <new>
#include <optional>
#include <sstream>

#include "cli/crown_contents.h"
#include "cli/game_tree_output.h"
#include "cli/huge_page_heap.h"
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
#include "modeler/output_target.h"
#include "modeler/picture_files.h"
#include "modeler/subdivision.h"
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
                                          std::ostream* warnings, nlohmann::json& leafValues) {
  std::vector<ParameterEdit> edits;
  if (!options.paramsFile.empty()) edits = readParameterFile(options.paramsFile, &recordEdits, warnings, &leafValues);
  for (const std::string& assignment : options.sets) {
    if (isLeafAssignment(assignment)) continue;
    const std::size_t equals = assignment.find('=');
    const ParameterField* record =
        equals == std::string::npos ? nullptr : findRecordField(std::string_view(assignment).substr(0, equals));
    if (record) {
      recordEdits.push_back(recordEdit(*record, assignment.substr(equals + 1)));
    } else {
      edits.push_back(parseParameterAssignment(assignment, warnings));
    }
  }
  if (options.seed) edits.push_back({&parameterNamed("randomSeed"), *options.seed});
  return edits;
}

// materialLibrary: the file name an .obj's `mtllib` names, or empty for
// none; pictureNames: the pictures beside an .lwo, as it names them.
void writeTree(OutputFormat format, modeler::OutputBuffer& out, const modeler::ForegroundLayer& layer,
               const std::string& materialLibrary, const modeler::GlbPictures& pictures,
               const modeler::PictureFiles& pictureNames) {
  switch (format) {
    case OutputFormat::kObj:
      return modeler::writeObj(out, layer, materialLibrary);
    case OutputFormat::kLwo2:
      return modeler::writeLwo2(out, layer, pictureNames);
    case OutputFormat::kGlb:
      return modeler::writeGlb(out, layer, pictures);
    default:
      return modeler::writeLayerDump(out, layer);
  }
}

// How an output is named in messages.
std::string shownName(const std::string& output) { return output == kStandardOutputName ? "standard output" : output; }

// Whether the tree goes to a file with a folder to hold files beside it:
// standard output, a device or a FIFO has none.
bool hasFolderBeside(const GrowOptions& options) {
  if (options.output == kStandardOutputName) return false;
  const modeler::OutputKind kind = modeler::findOutputTarget(options.output).kind;
  return kind == modeler::OutputKind::kReplace || kind == modeler::OutputKind::kInPlace;
}

// An .obj's materials go beside it, in a file of their own; where there is
// no folder beside it, its .obj names no library.
std::filesystem::path materialLibraryOf(const GrowOptions& options, OutputFormat format) {
  if (format != OutputFormat::kObj || !hasFolderBeside(options)) return {};
  return modeler::objMaterialPath(options.output);
}

// A dressed tree's .obj and .lwo show the leaf and bark pictures from files
// beside them; where there is no folder, their surfaces name none.
modeler::PictureFiles pictureFilesOf(const GrowOptions& options, OutputFormat format, bool dressed) {
  if (!dressed || (format != OutputFormat::kObj && format != OutputFormat::kLwo2) || !hasFolderBeside(options)) {
    return {};
  }
  return modeler::picturesBeside(options.output);
}

// Refuses, before the build, a file that could not be written as named (a
// folder, a block device, a socket) and standard output for what is not the
// tree.
void checkOutputTargets(const GrowOptions& options, OutputFormat format) {
  if (!options.output.empty() && options.output != kStandardOutputName) modeler::findOutputTarget(options.output);
  if (const std::filesystem::path library = materialLibraryOf(options, format); !library.empty()) {
    modeler::findOutputTarget(library);
  }
  const struct {
    const char* option;
    const std::string& name;
  } others[] = {{"--paths", options.pathsFile}, {"--thumbnail", options.thumbnail}};
  for (const auto& other : others) {
    if (other.name.empty()) continue;
    if (other.name == kStandardOutputName) {
      throw ModelerError(std::string(other.option) + " -: only the tree goes to standard output (-o -); name a file");
    }
    modeler::findOutputTarget(other.name);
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

// The layer as the tree file shows it: glTF and OBJ readers know no
// subdivision patches, so those formats get them refined; the native object
// and the layer dump keep the cage, as the modeller holds it.
std::optional<modeler::ForegroundLayer> refinedForExport(const GrowOptions& options, OutputFormat format,
                                                         modeler::Host& host, std::ostream& err) {
  if (options.subdivide == 0 || (format != OutputFormat::kGlb && format != OutputFormat::kObj) ||
      !modeler::holdsPatches(host.foreground())) {
    return std::nullopt;
  }
  host.monitors().stage("subdividing " + options.output);
  try {
    modeler::ForegroundLayer refined = modeler::subdividedLayer(host.foreground(), options.subdivide);
    if (options.verbosity == Verbosity::kVerbose) {
      err << "grovecraft: " << options.output << ": subdivided " << options.subdivide << " times, "
          << refined.points().size() << " points, " << refined.polygons().size() << " polygons\n";
    }
    return refined;
  } catch (const ModelerError& e) {
    throw CommandError(kExitBuildFailed, options.output + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw CommandError(kExitBuildFailed, options.output + ": out of memory subdividing " +
                                             std::to_string(options.subdivide) +
                                             " times (see --subdivide and --max-memory)");
  }
}


// Adds the leaves to the accepted build, from the output trees the module
// reported; returns where they were placed.
modeler::LeafPlacement dressWithLeaves(modeler::Host& host, const LeafRequest& leaves, const GrowOptions& options,
                                       std::ostream& err) {
  const std::optional<modeler::OutputTrees>& trees = host.growthReport().outputTrees();
  if (!trees) throw CommandError(kExitBuildFailed, "--leaves: the module reported no output trees");
  const auto start = std::chrono::steady_clock::now();
  modeler::LeafPlacement placement = modeler::dressTree(host.foreground(), *trees, leaves.settings);
  const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
  if (options.verbosity == Verbosity::kVerbose) {
    err << "grovecraft: " << placement.leaves.size() << " leaves (" << placement.cards.size() << " cards) in " << std::fixed
        << std::setprecision(2) << time.count() * 1000.0 << " ms\n";
  }
  if (placement.leaves.empty() && options.verbosity != Verbosity::kQuiet) {
    err << "grovecraft: --leaves: no leaves placed (a skeleton has no tubes to carry them; check leaves.density and leaves.reach)\n";
  }
  return placement;
}

// The leaf picture (the user's file, else the kind's own) and the bark.
modeler::GlbPictures treePictures(const LeafRequest& leaves, const std::string& leafTexture) {
  return {leafTexture.empty() ? modeler::picturePngBytes(modeler::leafPicture(leaves.settings.picture))
                              : modeler::readPngFile(leafTexture),
          modeler::picturePngBytes(modeler::barkPicture(), true)};
}

// Writes every file asked for. The tree in the host's foreground is in the
// tool's frame and is put back in frame here.
void writeOutputs(const GrowOptions& options, OutputFormat format, modeler::Host& host, const CrownFrame& frame,
                  const std::optional<modeler::Image>& thumbnail, const modeler::GlbPictures& pictures,
                  const modeler::LeafPlacement& placement, std::ostream& err) {
  std::optional<modeler::AtomicFile> tree;
  std::optional<modeler::AtomicFile> materials;
  std::vector<std::unique_ptr<modeler::AtomicFile>> gameTree;
  std::optional<modeler::AtomicFile> paths;
  std::optional<modeler::AtomicFile> picture;
  std::optional<modeler::AtomicFile> leafPicture;
  std::optional<modeler::AtomicFile> barkPicture;
  if (!options.pathsFile.empty() && !host.growthReport().last()) {
    throw CommandError(kExitBuildFailed, options.pathsFile + ": not written, the module reported no grown paths");
  }
  if (format != OutputFormat::kNone && wantsGameTree(options)) {
    createFolderOf(options.output);
    const std::optional<modeler::OutputTrees>& trees = host.growthReport().outputTrees();
    if (!trees) throw CommandError(kExitBuildFailed, options.output + ": the module reported no output trees");
    host.monitors().stage("writing " + options.output);
    try {
      gameTree = writeGameTree(options, host.foreground(), frame, *trees, placement, pictures, err);
    } catch (const modeler::FileError&) {
      throw;
    } catch (const ModelerError& e) {
      throw CommandError(kExitBuildFailed, e.what());
    }
  } else {
    putTreeBack(host.foreground(), frame);
  }
  if (format != OutputFormat::kNone && !wantsGameTree(options)) {
    const std::string name = shownName(options.output);
    const std::optional<modeler::ForegroundLayer> refined = refinedForExport(options, format, host, err);
    if (options.output == kStandardOutputName) {
      tree.emplace(modeler::kStandardOutput);
    } else {
      createFolderOf(options.output);
      tree.emplace(options.output);
    }
    // Straight from the layer into the file, a block at a time.
    modeler::ProgressMonitors& progress = host.monitors();
    progress.stage("writing " + name);
    modeler::OutputBuffer out(*tree, [&](std::size_t written) {
      progress.stage("writing " + name + ": " + std::to_string(written >> 20) + " MiB");
    });
    const std::filesystem::path materialLibrary = materialLibraryOf(options, format);
    const modeler::PictureFiles pictureFiles = pictureFilesOf(options, format, !pictures.leafPng.empty());
    const modeler::PictureFiles pictureNames =
        pictureFiles.empty() ? modeler::PictureFiles{} : modeler::pictureNames(pictureFiles);
    try {
      writeTree(format, out, refined ? *refined : host.foreground(), materialLibrary.filename().string(), pictures,
                pictureNames);
    } catch (const modeler::FileError&) {
      throw;
    } catch (const ModelerError& e) {
      throw CommandError(kExitBuildFailed, name + ": " + e.what());
    }
    out.flush();
    if (!pictureFiles.empty()) {
      leafPicture.emplace(pictureFiles.leaf);
      leafPicture->write(pictures.leafPng);
      barkPicture.emplace(pictureFiles.bark);
      barkPicture->write(pictures.barkPng);
    }
    if (!materialLibrary.empty()) {
      materials.emplace(materialLibrary);
      modeler::OutputBuffer library(*materials);
      modeler::writeObjMaterials(library, refined ? *refined : host.foreground(), pictureNames);
      library.flush();
    }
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
  // Every file is complete before the first appears; the pictures and an
  // .obj's materials before the tree, so that no tree names a file that
  // failed.
  if (leafPicture) leafPicture->commit();
  if (barkPicture) barkPicture->commit();
  if (materials) materials->commit();
  if (tree) tree->commit();
  for (const std::unique_ptr<modeler::AtomicFile>& level : gameTree) level->commit();
  if (paths) paths->commit();
  if (picture) picture->commit();
}

// When no crown has a face the tool can grow over, which explains a refused
// build: a line for each crown telling what it held.
std::vector<std::string> unusableCrownNotes(const std::vector<modeler::BackgroundLayer>& crowns) {
  std::vector<std::string> notes;
  if (std::any_of(crowns.begin(), crowns.end(), hasUsableFace)) return notes;
  for (const modeler::BackgroundLayer& crown : crowns) {
    if (const auto note = unusableCrownNote(crown)) notes.push_back(*note);
  }
  return notes;
}

int grow(const GrowOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err) {
  const OutputFormat format = outputFormat(options.output, options.format);
  if (options.outputByDefault && std::filesystem::exists(options.output)) {
    throw CommandError(kExitBadInput, "no -o given, and " + options.output + " is there already: give -o " +
                                          options.output + " to replace it, or -o with another name");
  }
  std::ostream* warnings = options.warn && options.verbosity != Verbosity::kQuiet ? &err : nullptr;
  std::vector<RecordEdit> recordEdits;
  nlohmann::json leafValues = nlohmann::json::object();
  const std::vector<ParameterEdit> edits = parameterEdits(options, recordEdits, warnings, leafValues);
  checkOutputTargets(options, format);
  checkGameTreeOptions(options, format);
  if (!options.thumbnail.empty()) checkThumbnailPath(options.thumbnail);
  std::optional<modeler::PresetStore> presets;
  if (!options.preset.empty() || !options.addPreset.empty()) presets.emplace(presetsFolder(options.presetsFolder));
  if (!options.addPreset.empty()) checkNewPreset(*presets, options.addPreset, options.replacePreset);
  const LeafRequest leaves =
      leafRequest(options.leaves, leafValues, options.sets,
                  options.preset.empty() ? std::nullopt : modeler::readLeafSettings(*presets, options.preset));
  if (!options.leafTexture.empty() && !leaves.on) throw ModelerError("--leaf-texture needs --leaves KIND");
  if (const modeler::PictureFiles files = pictureFilesOf(options, format, leaves.on); !files.empty()) {
    modeler::findOutputTarget(files.leaf);
    modeler::findOutputTarget(files.bark);
  }
  const modeler::GlbPictures pictures = leaves.on ? treePictures(leaves, options.leafTexture) : modeler::GlbPictures{};
  std::vector<modeler::BackgroundLayer> layers;
  for (const std::string& crown : options.crowns) {
    layers.push_back(modeler::readCrown(crown, options.maxCrownSize));
    if (!warnings) continue;
    for (const std::string& warning : upAxisWarnings(layers.back(), options.up)) {
      *warnings << "grovecraft: warning: " << warning << '\n';
    }
  }
  const CrownFrame frame = placeCrowns(layers, options.up, options.foot);
  const std::vector<std::string> crownNotes = unusableCrownNotes(layers);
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
    std::string failure = "build failed: " + outcome.error;
    for (const std::string& note : crownNotes) failure += "\ngrovecraft: " + note;
    throw CommandError(kExitBuildFailed, failure);
  }
  if (options.verbosity == Verbosity::kVerbose) {
    err << "grovecraft: " << (options.output.empty() ? "" : shownName(options.output) + ": ")
        << host.foreground().points().size() << " points, " << host.foreground().polygons().size()
        << " polygons, built in " << std::fixed << std::setprecision(3) << buildTime.count() << " s\n";
  }
  const modeler::LeafPlacement placement =
      leaves.on ? dressWithLeaves(host, leaves, options, err) : modeler::LeafPlacement{};
  try {
    std::optional<modeler::Image> thumbnail;
    if (!options.thumbnail.empty()) thumbnail = captureThumbnail(host, session);
    writeOutputs(options, format, host, frame, thumbnail, pictures, placement, err);
    if (options.outputByDefault && !options.seed && options.verbosity != Verbosity::kQuiet) {
      err << "grovecraft: wrote " << options.output << " (no -o given)\n";
    }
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

std::string defaultTreeName(const GrowOptions& options, bool batch) {
  const std::string stem =
      options.crowns.empty() ? std::string("tree") : std::filesystem::path(options.crowns.front()).stem().string();
  std::string extension = options.format.empty() ? "glb" : options.format;
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem + (batch ? "-{seed}." : ".") + extension;
}

OutputFormat outputFormat(const std::string& output, const std::string& format) {
  if (output.empty()) return OutputFormat::kNone;
  static const struct {
    const char* name;
    OutputFormat format;
  } kFormats[] = {{"glb", OutputFormat::kGlb},
                  {"obj", OutputFormat::kObj},
                  {"lwo", OutputFormat::kLwo2},
                  {"json", OutputFormat::kLayerDump}};
  if (output == kStandardOutputName && format.empty()) {
    throw ModelerError(
        "-o -: standard output has no extension to tell the output format; add --format glb, obj, lwo or json");
  }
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
  putHeapInHugePages();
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
