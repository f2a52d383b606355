#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <new>
#include <string>

#include "cli/batch_runner.h"
#include "cli/game_tree_options.h"
#include "cli/grow_command.h"
#include "cli/interrupt_handler.h"
#include "cli/leaf_options.h"
#include "cli/memory_limit.h"
#include "cli/panel_command.h"
#include "cli/parameter_table.h"
#include "cli/preset_command.h"
#include "cli/run_limits.h"
#include "cli/studio_command_line.h"
#include "cli/studio_program.h"
#include "grovecraft_version.h"
#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

std::string fieldList() {
  std::string list = "Fields for --set and --params:";
  int column = 80;
  for (const ParameterField& field : parameterFields()) {
    if (column + field.name.size() + 2 > 78) {
      list += "\n  ";
      column = 2;
    } else {
      list += ' ';
      ++column;
    }
    list += field.name;
    column += static_cast<int>(field.name.size());
  }
  return list;
}

constexpr const char* kExitStatuses =
    "Exit status: 0 done; 1 a build, or writing its result, failed; 2 bad usage or input.";

constexpr const char* kGrowExamples =
    "Examples:\n"
    "  grovecraft grow samples/round.obj -o tree.glb\n"
    "  grovecraft grow samples/round.obj --set renderType=Polygonal --set branches=300 -o tree.obj\n"
    "  grovecraft grow samples/tall.obj --params my-tree.json --paths paths.json -o tree.lwo\n"
    "  grovecraft grow samples/broad.obj --seeds 1-50 --jobs 4 -o 'forest/tree-{seed}.glb'\n";

}  // namespace

int runCommandLine(int argc, const char* const* argv, const GCModuleDescriptor* builtIn, std::ostream& out,
                   std::ostream& err, bool drawProgress) {
  CLI::App app("Grows trees from crown shapes.", "grovecraft");
  app.footer(kExitStatuses);
  app.set_version_flag("--version", "grovecraft " GROVECRAFT_VERSION);
  app.require_subcommand(1);

  GrowOptions options;
  options.drawProgress = drawProgress;
  CLI::App* grow = app.add_subcommand("grow", "Grow a tree over crown shapes and write it.");
  grow->add_option("crowns", options.crowns, "Crown files, one background layer each (.obj, or any format assimp reads)")
      ->required();
  grow->add_option("-o,--output", options.output,
                   "The tree: binary glTF (.glb), Wavefront OBJ (.obj), native object (.lwo) or layer dump (.json)");
  grow->add_option("--format", options.format, "Write the tree in this format whatever the extension")
      ->check(CLI::IsMember({"glb", "obj", "lwo", "json"}, CLI::ignore_case));
  grow->add_option("--params", options.paramsFile, "JSON object of field names to values in record units");
  grow->add_option("--set", options.sets, "FIELD=VALUE, after --params; an angle may end in deg, a percent in %")
      ->allow_extra_args(false);
  grow->add_option("--paths", options.pathsFile, "Write the grown paths as JSON");
  grow->add_option("--module", options.modulePath, "Load the tool from this module file instead");
  std::string maxCrownSize;
  grow->add_option("--max-crown-size", maxCrownSize, "Largest crown file read, e.g. 64M or 2G (default: 1G)");
  grow->add_option("--preset", options.preset, "Load this stored preset before --params and --set");
  grow->add_option("--presets", options.presetsFolder, "The presets folder (default: the user's data folder)");
  grow->add_option("--thumbnail", options.thumbnail, "Write the build's preset picture: .png, or .json green pixels");
  std::string seeds;
  int jobs = 1;
  CLI::Option* seedsOption = grow->add_option(
      "--seeds", seeds, "One tree per \"Random seed\": 1-50, 3,7,9 or 1-5,10; several need {seed} in -o");
  grow->add_option("--jobs", jobs, "With --seeds: build this many trees at once, in worker processes")
      ->check(CLI::Range(1, 256))
      ->needs(seedsOption);
  bool quiet = false;
  bool verbose = false;
  CLI::Option* quietOption = grow->add_flag("-q,--quiet", quiet, "Tell nothing but errors");
  grow->add_flag("-v,--verbose", verbose, "Also tell each tree's points, polygons and build time")->excludes(quietOption);
  addLeafOptions(*grow, options);
  addGameTreeOptions(*grow, options);
  grow->footer(std::string(kGrowExamples) + "\n" + fieldList() + "\n\n" + leafFieldList() + "\n\n" + kExitStatuses);

  PanelOptions panelOptions;
  CLI::App* panel = app.add_subcommand("panel", "Show the tool's panel, after edits and button presses.");
  panel->add_option("--params", panelOptions.paramsFile, "JSON object of field names to values in record units");
  panel->add_option("--set", panelOptions.sets, "FIELD=VALUE, after --params")->allow_extra_args(false);
  panel->add_option("--press", panelOptions.presses, "Press the button of this label")->allow_extra_args(false);
  panel->add_flag("--inactive", panelOptions.inactive, "Drop the tool first, as when the user leaves it");
  panel->add_option("--module", panelOptions.modulePath, "Load the tool from this module file instead");

  PresetOptions presetOptions;
  presetOptions.drawProgress = drawProgress;
  CLI::App* preset = app.add_subcommand("preset", "Add, list, show or remove stored presets.");
  preset->require_subcommand(1);
  CLI::App* add = preset->add_subcommand("add", "Grow a tree, then store its preset (parameters and picture).");
  add->add_option("name", presetOptions.name, "The preset's name")->required();
  add->add_option("crowns", presetOptions.crowns, "Crown files, one background layer each")->required();
  add->add_option("--params", presetOptions.paramsFile, "JSON object of field names to values in record units");
  add->add_option("--set", presetOptions.sets, "FIELD=VALUE, after --params")->allow_extra_args(false);
  add->add_option("--module", presetOptions.modulePath, "Load the tool from this module file instead");
  add->add_flag("--replace", presetOptions.replace, "Replace a preset of the same name");
  addPresetLeafOption(*add, presetOptions.leaves);
  CLI::App* list = preset->add_subcommand("list", "List the stored presets.");
  CLI::App* show = preset->add_subcommand("show", "Show a preset's values.");
  show->add_option("name", presetOptions.name, "The preset's name")->required();
  CLI::App* remove = preset->add_subcommand("remove", "Remove a stored preset.");
  remove->add_option("name", presetOptions.name, "The preset's name")->required();
  for (CLI::App* action : {add, list, show, remove}) {
    action->add_option("--presets", presetOptions.presetsFolder, "The presets folder (default: the user's data folder)");
    action->parse_complete_callback([&presetOptions, action] { presetOptions.action = action->get_name(); });
  }

  // Every command that reads crowns and grows trees; the studio's program
  // reads and applies its own.
  RunLimits limits;
  for (CLI::App* growing : {grow, add}) addRunLimitOptions(*growing, limits);
  StudioOptions studioOptions;
  RunLimits studioLimits;
  CLI::App* studio = addStudioCommand(app, studioOptions, studioLimits, kExitStatuses);

  panel->footer(std::string("Examples:\n"
                            "  grovecraft panel\n"
                            "  grovecraft panel --set renderType=Polygonal --press About\n"
                            "  grovecraft panel --inactive\n\n") +
                kExitStatuses);
  preset->footer(std::string("Examples:\n"
                             "  grovecraft preset add oak samples/round.obj --set branches=300\n"
                             "  grovecraft preset list\n"
                             "  grovecraft preset show oak\n"
                             "  grovecraft preset remove oak\n"
                             "  grovecraft grow samples/tall.obj --preset oak -o oak.glb\n\n") +
                 kExitStatuses);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, out, err);
    return status == 0 ? kExitOk : kExitBadInput;
  }
  if (studio->parsed()) return runStudioProgram(argc, argv, err);
  removeTemporariesOnInterrupt();
  std::uint64_t memoryBudget = 0;
  try {
    memoryBudget = applyRunLimits(limits);
  } catch (const modeler::ModelerError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
  try {
    if (!maxCrownSize.empty()) options.maxCrownSize = parseMemorySize(maxCrownSize);
  } catch (const modeler::ModelerError& e) {
    err << "grovecraft: --max-crown-size " << e.what() << '\n';
    return kExitBadInput;
  }
  // The module turns a failed allocation of a growth into its own error; this
  // catches the rest (a tree too large to write within the limit).
  try {
    if (panel->parsed()) return runPanel(panelOptions, builtIn, out, err);
    if (preset->parsed()) return runPreset(presetOptions, builtIn, out, err);
    options.verbosity = quiet ? Verbosity::kQuiet : verbose ? Verbosity::kVerbose : Verbosity::kNormal;
    if (seedsOption->count() > 0) return runBatch({options, seeds, jobs, memoryBudget}, builtIn, err);
    if (namesTreeBySeed(options)) {
      err << "grovecraft: {seed} in a file name needs --seeds (as in --seeds 1-10)\n";
      return kExitBadInput;
    }
    return runGrow(options, builtIn, err);
  } catch (const std::bad_alloc&) {
    err << "grovecraft: out of memory (see --max-memory)\n";
    return kExitBuildFailed;
  }
}

}  // namespace gc::cli
