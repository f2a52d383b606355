#include "cli/grow_command.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "cli/parameter_value.h"
#include "cli/preset_command.h"
#include "modeler/atomic_file.h"
#include "modeler/crown_reader.h"
#include "modeler/host.h"
#include "modeler/layer_dump.h"
#include "modeler/modeler_error.h"
#include "modeler/module_loader.h"
#include "modeler/obj_writer.h"
#include "modeler/tool_session.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;

constexpr unsigned long kRefreshControl = 32800;
constexpr std::int32_t kRefreshManual = 0;

enum class OutputFormat { kNone, kLayerDump, kObj };

// A failure with the exit status it calls for.
struct CommandError : ModelerError {
  CommandError(int status, const std::string& message) : ModelerError(message), exitStatus(status) {}
  int exitStatus;
};

OutputFormat outputFormat(const std::string& output) {
  if (output.empty()) return OutputFormat::kNone;
  std::string extension = std::filesystem::path(output).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".json") return OutputFormat::kLayerDump;
  if (extension == ".obj") return OutputFormat::kObj;
  throw CommandError(kExitBadInput, output + ": unsupported output format '" + extension + "' (use .json or .obj)");
}

std::vector<ParameterEdit> parameterEdits(const GrowOptions& options) {
  std::vector<ParameterEdit> edits;
  if (!options.paramsFile.empty()) edits = readParameterFile(options.paramsFile);
  for (const std::string& assignment : options.sets) edits.push_back(parseParameterAssignment(assignment));
  return edits;
}

modeler::LoadedModule takeUpModule(const GrowOptions& options, const GCModuleDescriptor* builtIn) {
  if (!options.modulePath.empty()) return modeler::LoadedModule::open(options.modulePath);
  if (!builtIn) throw ModelerError("no module to load (give --module FILE.p)");
  return modeler::LoadedModule::attach(builtIn, "the built-in module");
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
    session.set(kRefreshControl, kRefreshManual);
  }
  const std::optional<modeler::BuildOutcome> outcome = session.poll();
  if (!outcome) throw CommandError(kExitBuildFailed, "the tool did not ask for a build");
  return *outcome;
}

void writeOutputs(const GrowOptions& options, OutputFormat format, modeler::Host& host,
                  const std::optional<modeler::Image>& thumbnail) {
  std::optional<modeler::AtomicFile> tree;
  std::optional<modeler::AtomicFile> paths;
  std::optional<modeler::AtomicFile> picture;
  if (!options.pathsFile.empty() && !host.growthReport().last()) {
    throw CommandError(kExitBuildFailed, options.pathsFile + ": not written, the module reported no grown paths");
  }
  if (format != OutputFormat::kNone) {
    tree.emplace(options.output);
    tree->write(format == OutputFormat::kObj ? modeler::objText(host.foreground())
                                             : modeler::layerDumpText(host.foreground()));
  }
  if (!options.pathsFile.empty()) {
    paths.emplace(options.pathsFile);
    paths->write(*host.growthReport().last());
  }
  if (thumbnail) {
    picture.emplace(options.thumbnail);
    picture->write(thumbnailFileBytes(options.thumbnail, *thumbnail));
  }
  // Every file is complete before the first appears.
  if (tree) tree->commit();
  if (paths) paths->commit();
  if (picture) picture->commit();
}

int grow(const GrowOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err) {
  const OutputFormat format = outputFormat(options.output);
  const std::vector<ParameterEdit> edits = parameterEdits(options);
  if (!options.thumbnail.empty()) checkThumbnailPath(options.thumbnail);
  std::optional<modeler::PresetStore> presets;
  if (!options.preset.empty() || !options.addPreset.empty()) presets.emplace(presetsFolder(options.presetsFolder));
  if (!options.addPreset.empty()) checkNewPreset(*presets, options.addPreset, options.replacePreset);
  std::vector<modeler::BackgroundLayer> layers;
  for (const std::string& crown : options.crowns) layers.push_back(modeler::readCrown(crown));
  const modeler::LoadedModule module = takeUpModule(options, builtIn);

  modeler::Host host({&err, &err, options.drawProgress});
  host.background() = std::move(layers);
  modeler::ToolSession session(host, module);
  if (!options.preset.empty()) applyStoredPreset(host, *presets, options.preset);
  const modeler::BuildOutcome outcome = buildOnce(session, edits);
  if (!outcome.accepted) throw CommandError(kExitBuildFailed, "build failed: " + outcome.error);
  try {
    std::optional<modeler::Image> thumbnail;
    if (!options.thumbnail.empty()) thumbnail = captureThumbnail(host, session);
    writeOutputs(options, format, host, thumbnail);
    if (!options.addPreset.empty()) {
      addPresetOfBuild(host, session, *presets, options.addPreset, options.replacePreset);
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
