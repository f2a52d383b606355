#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <string>

#include "cli/grow_command.h"
#include "cli/parameter_table.h"
#include "cli/studio_command.h"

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

}  // namespace

int runCommandLine(int argc, const char* const* argv, const GCModuleDescriptor* builtIn, std::ostream& out,
                   std::ostream& err, bool drawProgress) {
  CLI::App app("Grows trees from crown shapes.", "grovecraft");
  app.set_version_flag("--version", "grovecraft 1.5");
  app.require_subcommand(1);

  GrowOptions options;
  options.drawProgress = drawProgress;
  CLI::App* grow = app.add_subcommand("grow", "Grow a tree over crown shapes and write it.");
  grow->add_option("crowns", options.crowns, "Crown files, one background layer each (.obj, or any format assimp reads)")
      ->required();
  grow->add_option("-o,--output", options.output, "The tree: a layer dump (.json) or Wavefront OBJ (.obj)");
  grow->add_option("--params", options.paramsFile, "JSON object of field names to values in record units");
  grow->add_option("--set", options.sets, "FIELD=VALUE, after --params; an angle may end in deg, a percent in %")
      ->allow_extra_args(false);
  grow->add_option("--paths", options.pathsFile, "Write the grown paths as JSON");
  grow->add_option("--module", options.modulePath, "Load the tool from this module file instead");
  grow->footer(fieldList());

  StudioOptions studioOptions;
  CLI::App* studio = app.add_subcommand("studio", "Serve the tool's panel and the growing tree to a local web browser.");
  studio->add_option("crowns", studioOptions.crowns, "Crown files, one background layer each")->required();
  studio->add_option("--port", studioOptions.port, "Port on 127.0.0.1 (0 picks a free one)")
      ->check(CLI::Range(0, 65535));
  studio->add_option("--module", studioOptions.modulePath, "Load the tool from this module file instead");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, out, err);
    return status == 0 ? kExitOk : kExitBadInput;
  }
  if (studio->parsed()) return runStudio(studioOptions, builtIn, out, err);
  return runGrow(options, builtIn, err);
}

}  // namespace gc::cli
