/*
 * Declares the leaf options on a command's parser and formats the leaf field help. Kinds and
 * fields both come from the modeler's tables, so an entry added there appears here without an
 * edit. The parser keeps references to the strings passed in, so these must outlive parsing.
 */
#include "cli/leaf_options.h"

#include <algorithm>
#include <vector>

#include "cli/leaf_request.h"
#include "modeler/leaf_settings.h"

namespace gc::cli {

namespace {

std::vector<std::string> leafKinds() {
  std::vector<std::string> kinds{"none"};
  for (const modeler::LeafPreset& preset : modeler::leafPresets()) kinds.emplace_back(preset.name);
  return kinds;
}

}  // namespace

void addLeafOptions(CLI::App& grow, GrowOptions& options) {
  // check() only tests the text and leaves it as typed, so "Palm" arrives with its capital and
  // leafRequest lowers it.
  grow.add_option(kLeavesOption, options.leaves,
                  "Dress the tree with leaves of this kind (default: none, or those of --preset)")
      ->check(CLI::IsMember(leafKinds(), CLI::ignore_case));
  grow.add_option(kLeafTextureOption, options.leafTexture, "With --leaves: this leaf picture (.png, RGBA) instead of the built-in one");
}

void addPresetLeafOption(CLI::App& add, std::string& kind) {
  add.add_option("--leaves", kind, "Store leaves of this kind with the preset, with the leaves.* fields of --set")
      ->check(CLI::IsMember(leafKinds(), CLI::ignore_case));
}

std::string leafFieldList() {
  std::size_t width = 0;
  // The longest name sets the column: with a width of 12, a name of 8 letters gets 6 spaces and
  // the longest gets 2.
  for (const modeler::LeafField& field : modeler::leafFields()) width = std::max(width, std::string(field.name).size());
  std::string list = "Leaf fields for --set and --params (with --leaves; the kind gives their defaults):";
  for (const modeler::LeafField& field : modeler::leafFields()) {
    const std::string name = field.name;
    list += "\n  " + name + std::string(width + 2 - name.size(), ' ') + field.description + " (" + field.unit;
    if (!field.choices.empty()) {
      list += ":";
      for (const char* choice : field.choices) list += std::string(" ") + choice;
    }
    list += ")";
  }
  return list;
}

}  // namespace gc::cli
