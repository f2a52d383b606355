#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gc::modeler {

// How leaves stand around their twig.
enum class Phyllotaxis : std::int32_t { kAlternate, kOpposite, kWhorled, kSpiral };

// What one leaf is made of.
enum class LeafShape : std::int32_t {
  kCard,     // one textured quad
  kCrossed,  // two quads crossed along the leaf's axis
  kCluster,  // a few quads fanned about the leaf's base
};

// The built-in leaf picture a leaf kind draws.
enum class LeafPicture : std::int32_t { kBroadleaf, kNeedle, kPalm, kRound };

// LeafSettings: how the modeller dresses a tree with leaves. Angles in
// radians, lengths in metres. Not part of the tool's record: with kind
// "none" no leaf is made and the tree is the tool's alone.
struct LeafSettings {
  double density = 30.0;         // leaves per metre of twig or branch
  Phyllotaxis phyllotaxis = Phyllotaxis::kAlternate;
  std::int32_t whorl = 3;        // leaves at one place when whorled
  double angle = 0.8;            // between the leaf's axis and its twig
  double upward = 0.35;          // 0 … 1: how far each leaf turns toward +y
  double roll = 0.35;            // the largest random turn about the leaf's own axis
  double size = 0.12;            // a leaf's length
  double sizeVariation = 0.25;   // 0 … 1: the share by which a size may differ either way
  double aspect = 0.55;          // width over length
  double reach = 0.3;            // 0 … 1: the part of a branch, from its tip, that carries leaves
  LeafShape shape = LeafShape::kCard;
  std::int32_t cluster = 3;      // quads of a cluster
  LeafPicture picture = LeafPicture::kBroadleaf;
};

// One preset per kind of tree, by name.
struct LeafPreset {
  const char* name;
  LeafSettings settings;
};

// The presets "broadleaf", "needle", "palm" and "round", in that order.
std::span<const LeafPreset> leafPresets();

// The settings of a preset named (any letter case); "none" or an unknown
// name throws ModelerError listing the presets.
LeafSettings leafPreset(std::string_view name);

// One leaf field the command and the studio can set: "leaves.<name>".
struct LeafField {
  const char* name;         // the full name, "leaves.density"
  const char* label;        // a short title for a panel's control
  const char* unit;         // how its value is read and written
  const char* description;  // one line for the help and the README
  double minimum;
  double maximum;
  std::span<const char* const> choices;  // the choice texts of a choice field, else empty
};

// Every leaf field, in the order the help lists them.
std::span<const LeafField> leafFields();

// How a field's value is read: "real", "angle" (radians), "fraction" (0 … 1),
// "count" (a whole number) or "choice" (an index into its choices).
const char* leafFieldKind(const LeafField& field);

// True for a name of the leaf fields' family ("leaves." and anything).
bool isLeafFieldName(std::string_view name);

// Sets a field from text, as --set writes it: a number (an angle may end in
// "deg", a fraction in "%"), a whole number for counts, a choice by index or
// text. Throws ModelerError naming the field and the problem (unknown field,
// bad number, out of range).
void setLeafField(LeafSettings& settings, std::string_view name, std::string_view text);

// The same for a value of a parameters file (a number or a string).
void setLeafFieldValue(LeafSettings& settings, std::string_view name, const nlohmann::json& value);

// The field's value as a JSON number or choice text.
nlohmann::json leafFieldValue(const LeafSettings& settings, const LeafField& field);

// Applies every "leaves.*" member of a parameters object, in order; other
// members are left alone.
void setLeafFields(LeafSettings& settings, const nlohmann::json& object);

}  // namespace gc::modeler
