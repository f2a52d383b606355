/*
 * Declares the whole command line with CLI11, parses it, and hands the filled option structs to
 * the function that runs the chosen command. Misspelt subcommands are looked for before the parse
 * and unknown options after it fails, so that both messages can suggest the nearest name. After
 * the parse the studio leaves first with the raw arguments; the other commands then get the
 * interrupt handler and the run limits before any work starts. For grow, the values still held as
 * text are converted last, and the run goes to a batch when --seeds was given, else to a single
 * growth. Errors caught here become one line on err and an exit status.
 */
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
#include "cli/nearest_name.h"
#include "cli/panel_command.h"
#include "cli/parameter_table.h"
#include "cli/preset_command.h"
#include "cli/run_limits.h"
#include "cli/studio_command_line.h"
#include "cli/studio_program.h"
#include "grovecraft_version.h"
#include "modeler/modeler_error.h"
#include "modeler/subdivision.h"
#include "modeler/printable_text.h"

namespace gc::cli {

namespace {

std::string fieldList() {
  std::string list = "Fields for --set and --params (or their labels, as grovecraft panel shows them):";
  // Starting past the right edge makes the first field open a new indented line below the heading.
  int column = 80;
  for (const ParameterField& field : parameterFields()) {
    // The 2 leaves room for the space before the name and one column after it: at column 70 a name
    // of 6 letters gives 78 and stays, one of 7 gives 79 and wraps.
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
    "Exit status: 0 done; 1 a build, or writing its result, failed; 2 bad usage or input;\n"
    "130 stopped by Ctrl-C (128 + the signal).";

constexpr const char* kGrowExamples =
    "Examples:\n"
    "  grovecraft grow samples/round.obj -o tree.glb\n"
    "  grovecraft grow samples/round.obj --set renderType=Polygonal --set branches=300 -o tree.obj\n"
    "  grovecraft grow samples/tall.obj --params my-tree.json --paths paths.json -o tree.lwo\n"
    "  grovecraft grow samples/broad.obj --seeds 1-50 --jobs 4 -o 'forest/tree-{seed}.glb'\n"
    "  grovecraft grow my-crown-z-up.obj --up z --foot centre -o tree.glb\n";

// "grovecraft preset add" for the add subcommand of preset.
std::string commandName(const CLI::App& app) {
  std::string command = app.get_name();
  // Walks up to the root, which has no parent, putting each name in front.
  for (const CLI::App* parent = app.get_parent(); parent; parent = parent->get_parent()) {
    command = parent->get_name() + " " + command;
  }
  return command;
}

// For a command line CLI11 found extra arguments in: the first long option
// that the subcommand it names does not know, with the nearest one it does;
// else empty.
std::string unknownOption(const CLI::App& app, int argc, const char* const* argv) {
  // Follows the words down the subcommand tree, so "preset add" ends at add. The empty filter
  // makes CLI11 return the declared subcommands, not just the parsed ones.
  const CLI::App* command = &app;
  for (int i = 1; i < argc; ++i) {
    for (const CLI::App* sub : command->get_subcommands({})) {
      if (sub->get_name() == argv[i]) {
        command = sub;
        break;
      }
    }
  }
  std::vector<std::string> names;
  // Options of the enclosing commands count as known too, so that one of them is not reported as
  // the unknown word.
  for (const CLI::App* level = command; level; level = level->get_parent()) {
    for (const CLI::Option* option : level->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
  }
  // These views point into names, which must not change from here on.
  const std::vector<std::string_view> candidates(names.begin(), names.end());
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!word.starts_with("--") || word.size() == 2) continue;
    // In "--set=branches=300" only the part before the first '=' is the option's name.
    const std::string_view name = word.substr(0, word.find('='));
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    return commandName(*command) + ": no option " + modeler::printableText(name) + didYouMean(name, candidates) +
           "; see " + commandName(*command) + " --help";
  }
  // No long option is to blame, for example when the extra word is a short option; the caller then
  // prints CLI11's own message.
  return "";
}

// The first word that is no option, where a subcommand of app is due, when it
// names none: the message for it, with the nearest subcommand, else empty.
std::string unknownSubcommand(const CLI::App& app, int argc, const char* const* argv, int at) {
  // A missing word or an option such as --help is left to the parser, which has its own answer for
  // both.
  if (at >= argc || argv[at][0] == '-') return "";
  const std::string word = argv[at];
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  if (std::find(names.begin(), names.end(), word) != names.end()) return "";
  const std::vector<std::string_view> candidates(names.begin(), names.end());
  const std::string command = commandName(app);
  return command + ": no command \"" + modeler::printableText(word) + "\"" + didYouMean(word, candidates) +
         "; see " + command + " --help";
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, const GCModuleDescriptor* builtIn, std::ostream& out,
                   std::ostream& err, bool drawProgress) {
  CLI::App app("Grows trees from crown shapes.", "grovecraft");
  app.footer(kExitStatuses);
  app.set_version_flag("--version", "grovecraft " GROVECRAFT_VERSION);
  app.require_subcommand(1);

  // CLI11 keeps references to the variables bound below and writes them during app.parse, so they
  // are declared in this function and outlive the parse.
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
  grow->add_option("--set", options.sets,
                   "FIELD=VALUE or \"Label=VALUE\", after --params; an angle may end in deg, \u00B0 or rad, a percent "
                   "in %, a distance in m")
      ->allow_extra_args(false);
  grow->add_option("--subdivide", options.subdivide,
                   "Refine a SubD tree's .glb or .obj this many Catmull-Clark levels; 0 writes the cage (default: " +
                       std::to_string(modeler::kDefaultSubdivisionLevel) + ")")
      ->check(CLI::Range(0, modeler::kMaxSubdivisionLevel));
  // This, up and maxCrownSize stay text during the parse and are converted after it, where a
  // ModelerError can be reported in the program's own form.
  std::string foot;
  grow->add_option("--foot", foot,
                   "Stand the trunk's foot at X,Z on the ground (x,y with --up z) or under the crown's centre "
                   "(centre); the tree is written back where the crown is (default: at the origin)");
  std::string up = "y";
  grow->add_option("--up", up, "The crowns' up axis, y or z; the tree is written with the same (default: y)")
      ->check(CLI::IsMember({"y", "z"}, CLI::ignore_case));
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
  // The range keeps the promise of BatchOptions that jobs is at least 1, and needs makes --jobs
  // without --seeds a usage error.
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
  panel->add_flag("--json", panelOptions.json, "Print the panel as JSON: controls in order, fields, units, ranges, defaults; then the leaf options");
  panel->add_option("--module", panelOptions.modulePath, "Load the tool from this module file instead");

  // The four preset actions share this struct; since exactly one subcommand must be given, their
  // options do not overwrite each other.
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
    // Runs once the action's arguments are parsed and records its name, by which runPreset is told
    // what to do. The struct is captured by reference and the pointer by value, because the loop
    // variable is gone by then.
    action->parse_complete_callback([&presetOptions, action] { presetOptions.action = action->get_name(); });
  }

  // Every command that reads crowns and grows trees; the studio's program
  // reads and applies its own.
  RunLimits limits;
  // grow and preset add bind the same limits; a command line selects only one of them, so a single
  // applyRunLimits below serves both.
  for (CLI::App* growing : {grow, add}) addRunLimitOptions(*growing, limits);
  StudioOptions studioOptions;
  RunLimits studioLimits;
  CLI::App* studio = addStudioCommand(app, studioOptions, studioLimits, kExitStatuses);

  panel->footer(std::string("Examples:\n"
                            "  grovecraft panel\n"
                            "  grovecraft panel --set renderType=Polygonal --press About\n"
                            "  grovecraft panel --inactive\n"
                            "  grovecraft panel --json\n\n") +
                kExitStatuses);
  preset->footer(std::string("Examples:\n"
                             "  grovecraft preset add oak samples/round.obj --set branches=300\n"
                             "  grovecraft preset list\n"
                             "  grovecraft preset show oak\n"
                             "  grovecraft preset remove oak\n"
                             "  grovecraft grow samples/tall.obj --preset oak -o oak.glb\n\n") +
                 kExitStatuses);

  // Checks word 1 against the top commands and word 2 against the preset actions, before the
  // parser can fail on them with a message that lacks the nearest name. "preset ad" passes the
  // first check and is reported by the second.
  for (const auto& [level, at] : {std::pair<const CLI::App*, int>{&app, 1}, {preset, 2}}) {
    // Word 2 is a subcommand only after "preset"; in "grow round.obj" it is a crown and must not
    // be looked up.
    if (at > 1 && (argc < 2 || std::string_view(argv[1]) != "preset")) continue;
    if (const std::string unknown = unknownSubcommand(*level, argc, argv, at); !unknown.empty()) {
      err << unknown << '\n';
      return kExitBadInput;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError& e) {
    if (const std::string unknown = unknownOption(app, argc, argv); !unknown.empty()) {
      err << unknown << '\n';
      return kExitBadInput;
    }
    app.exit(e, out, err);
    return kExitBadInput;
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, with status 0, which stays a success. Its other
    // codes are all folded into kExitBadInput to keep to the documented statuses.
    const int status = app.exit(e, out, err);
    return status == 0 ? kExitOk : kExitBadInput;
  }
  // The studio gets the original words and leaves before the handler and limits below are set up
  // for this process.
  if (studio->parsed()) return runStudioProgram(argc, argv, err);
  removeTemporariesOnInterrupt();
  std::uint64_t memoryBudget = 0;
  try {
    // Limits are applied before any crown is read or tree grown. The returned budget is used only
    // by a batch, which shares it among its workers.
    memoryBudget = applyRunLimits(limits);
  } catch (const modeler::ModelerError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
  try {
    // Without the option, the default held by GrowOptions stays in force.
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
    // The option's check accepts either case but leaves the text as typed, so both spellings of z
    // are compared; what remains can only be y or Y.
    options.up = up == "z" || up == "Z" ? UpAxis::kZ : UpAxis::kY;
    try {
      if (!foot.empty()) options.foot = parseFoot(foot);
    } catch (const modeler::ModelerError& e) {
      err << "grovecraft: " << e.what() << '\n';
      return kExitBadInput;
    }
    // Without any file named, the tree goes beside the user, under the
    // crown's name: a build that writes nothing is never what was meant.
    const bool batch = seedsOption->count() > 0;
    // Naming any one of the three files is enough to leave output empty. The default is filled in
    // before the batch starts and before the {seed} test, so both see the final names.
    if (options.output.empty() && options.pathsFile.empty() && options.thumbnail.empty()) {
      options.output = defaultTreeName(options, batch);
      options.outputByDefault = true;
      if (batch && !quiet) err << "grovecraft: no -o given: writing " << options.output << '\n';
    }
    // The braces follow the member order of BatchOptions: tree, seeds, jobs, memoryBudget.
    if (batch) return runBatch({options, seeds, jobs, memoryBudget}, builtIn, err);
    // Only a run without --seeds gets here, and it would have no seed to put in place of the
    // pattern.
    if (namesTreeBySeed(options)) {
      err << "grovecraft: {seed} in a file name needs --seeds (as in --seeds 1-10)\n";
      return kExitBadInput;
    }
    return runGrow(options, builtIn, err);
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as a failed build, status 1, and not as bad input.
    err << "grovecraft: out of memory (see --max-memory)\n";
    return kExitBuildFailed;
  }
}

}  // namespace gc::cli
