#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/crown_frame.h"
#include "modeler/crown_reader.h"
#include "modeler/subdivision.h"
#include "module/host/plugin_interface.h"

namespace gc::cli {

// How much the command tells besides errors.
enum class Verbosity {
  kQuiet,    // errors only: information boxes only when the build fails, no progress
  kNormal,   // information boxes and, on a terminal, progress
  kVerbose,  // also the points, polygons and build time of each tree
};

// What `grovecraft grow` was asked to do.
struct GrowOptions {
  std::vector<std::string> crowns;  // one background layer each, in order
  std::string output;               // the tree: .glb, .obj, .lwo or .json layer dump, "-" for standard output;
                                    // empty for none
  bool outputByDefault = false;     // output is the command's choice, refused if the file exists
  std::string format;               // "glb", "obj", "lwo" or "json" for the tree whatever its extension; empty for none
  std::optional<std::int32_t> seed;  // "Random seed", set after every other edit
  Verbosity verbosity = Verbosity::kNormal;
  std::string paramsFile;           // JSON object of field names to values; empty for none
  std::vector<std::string> sets;    // FIELD=VALUE, applied after the file
  std::string pathsFile;            // the growth report's JSON; empty for none
  std::string modulePath;           // a .p to load instead of the built-in module
  bool drawProgress = false;        // draw progress bars on err
  std::string preset;               // a stored preset loaded before the edits; empty for none
  std::string presetsFolder;        // the presets folder; empty for the default one
  std::string thumbnail;            // the build's thumbnail, .png or .json; empty for none
  std::string addPreset;            // store the build's preset under this name; empty for none
  bool replacePreset = false;       // addPreset may replace a preset of that name
  std::uint64_t maxCrownSize = modeler::kDefaultMaxCrownSize;  // the largest crown file read, in bytes
  // Catmull-Clark levels the .glb and .obj refine subdivision patches by; 0
  // writes the cage. Ordinary faces are written as they are.
  int subdivide = modeler::kDefaultSubdivisionLevel;
  UpAxis up = UpAxis::kY;           // the crowns' up axis; the tree is written with the same
  FootPlacement foot;               // where the trunk's foot stands; the tree is written back in place
  bool warn = true;                 // tell warnings (values far outside their sliders, a crown that looks turned)
  std::string leaves;               // the leaf kind: none, broadleaf, needle, palm or round; empty for the preset's
  std::string leafTexture;          // the user's leaf picture (.png, RGBA) instead of the built-in one; empty for none
  bool wind = false;                // .glb: wind data on every point
  int lod = 0;                      // .glb: this many levels of detail; 0 for the tree alone
};

// The tree file the command writes when no -o is given: the first crown's
// name with format's extension (.glb when none), in the current folder, with
// "-{seed}" before the extension for a batch.
std::string defaultTreeName(const GrowOptions& options, bool batch);

// Exit statuses of the command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBuildFailed = 1;  // the build or writing its result failed
inline constexpr int kExitBadInput = 2;     // a bad argument, parameter, crown or module file

// The output name that stands for standard output.
inline constexpr const char* kStandardOutputName = "-";

// Formats of the tree file.
enum class OutputFormat { kNone, kLayerDump, kObj, kLwo2, kGlb };

// The format of the tree file: the one format names ("json", "obj", "lwo",
// "glb") when it is not empty, else the one of output's extension (any letter
// case); kNone without output. Throws modeler::ModelerError naming the output
// for an unknown format or extension, and for standard output without format.
OutputFormat outputFormat(const std::string& output, const std::string& format);

// Grows one tree: reads the crowns into background layers, takes up the tool
// of the module (modulePath, else builtIn), applies the parameters through the
// panel as a user's edits, asks for one build the way a user in Manual mode
// does, and writes the outputs, all of them or none, creating their folders.
// Crowns are turned and moved into the tool's frame as up and foot say, and
// the tree back into theirs; warnings go to err unless warn is off or the
// verbosity quiet. A build refused for crowns without faces of three or more
// points ends with a line naming each such crown and what it held.
// Information boxes, progress and errors (one line each, "grovecraft: ...")
// go to err, as the verbosity says. Returns an exit status.
int runGrow(const GrowOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err);

}  // namespace gc::cli
