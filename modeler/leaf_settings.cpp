/*
 * Describes leaf settings as a table of named fields, so text and JSON reach the struct's members
 * by one path. A name is looked up to an index, the input becomes a double in the field's own
 * units, and store checks it before a setter writes it. Two parallel tables share that index:
 * kFields holds names and limits, kAccess the unit and the member access. Presets are a constant
 * table, from which leafPreset returns a copy. Problems are thrown as ModelerError, with the
 * field's name where one is known.
 */
#include "modeler/leaf_settings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

// A choice's index is its enum value, as "spiral" at 3 is Phyllotaxis::kSpiral, so the order must
// follow the enums. Texts stay lower case, because the input is lowered before comparing.
constexpr std::array<const char*, 4> kPhyllotaxisChoices{"alternate", "opposite", "whorled", "spiral"};
constexpr std::array<const char*, 3> kShapeChoices{"card", "crossed", "cluster"};
constexpr std::array<const char*, 4> kPictureChoices{"broadleaf", "needle", "palm", "round"};

constexpr double kPi = std::numbers::pi;

// Values follow the member order of LeafSettings. The first entry also supplies the defaults of a
// leaf settings file.
constexpr LeafPreset kPresets[] = {
    {"broadleaf", {40.0, Phyllotaxis::kAlternate, 3, 0.8, 0.35, 0.35, 0.16, 0.25, 0.6, 0.3, LeafShape::kCard, 3,
                   LeafPicture::kBroadleaf}},
    {"needle", {60.0, Phyllotaxis::kSpiral, 3, 0.6, 0.1, 0.6, 0.1, 0.2, 0.16, 0.5, LeafShape::kCluster, 4,
                LeafPicture::kNeedle}},
    {"palm", {14.0, Phyllotaxis::kWhorled, 4, 1.1, 0.0, 0.2, 0.7, 0.2, 0.35, 0.12, LeafShape::kCard, 3,
              LeafPicture::kPalm}},
    {"round", {40.0, Phyllotaxis::kOpposite, 3, 0.9, 0.5, 0.5, 0.07, 0.3, 1.0, 0.35, LeafShape::kCrossed, 3,
               LeafPicture::kRound}},
};

// How a field's number is read: kinds of unit.
enum class Unit { kReal, kAngle, kFraction, kCount, kChoice };

struct FieldAccess {
  Unit unit;
  double (*get)(const LeafSettings&);
  void (*set)(LeafSettings&, double);
};

#define GC_LEAF_REAL(member) \
  [](const LeafSettings& s) { return static_cast<double>(s.member); }, [](LeafSettings& s, double v) { s.member = v; }
// The cast to std::int32_t would cut off a fraction, so store refuses fractions for counts and
// choices first.
#define GC_LEAF_WHOLE(member, type)                                    \
  [](const LeafSettings& s) { return static_cast<double>(s.member); }, \
      [](LeafSettings& s, double v) { s.member = static_cast<type>(static_cast<std::int32_t>(v)); }

// Limits are inclusive and in stored units, radians for angles. A choice's maximum is its last
// index, so a new choice text needs a higher maximum too.
const LeafField kFields[] = {
    {"leaves.density", "Density", "per metre", "leaves per metre of twig or branch", 0.0, 10000.0, {}},
    {"leaves.phyllotaxis", "Phyllotaxis", "choice", "how leaves stand around the twig", 0.0, 3.0, kPhyllotaxisChoices},
    {"leaves.whorl", "Leaves per whorl", "count", "leaves at one place when whorled", 2.0, 12.0, {}},
    {"leaves.angle", "Leaf angle", "radians or deg", "angle between a leaf and its twig", 0.0, kPi, {}},
    {"leaves.upward", "Upward", "fraction", "how far leaves turn up toward the light", 0.0, 1.0, {}},
    {"leaves.roll", "Roll", "radians or deg", "largest random turn about a leaf's own axis", 0.0, kPi, {}},
    {"leaves.size", "Leaf size", "metres", "a leaf's length", 0.001, 100.0, {}},
    {"leaves.sizeVariation", "Size variation", "fraction", "share by which a leaf's size varies either way", 0.0, 1.0, {}},
    {"leaves.aspect", "Aspect", "ratio", "a leaf's width over its length", 0.01, 10.0, {}},
    {"leaves.reach", "Reach", "fraction", "part of a branch, from its tip down, that carries leaves",
     0.0, 1.0, {}},
    {"leaves.shape", "Shape", "choice", "what a leaf is made of", 0.0, 2.0, kShapeChoices},
    {"leaves.cluster", "Cards per cluster", "count", "cards of a cluster", 1.0, 16.0, {}},
    {"leaves.picture", "Picture", "choice", "the built-in leaf picture", 0.0, 3.0, kPictureChoices},
};

// By the order of kFields.
const FieldAccess kAccess[] = {
    {Unit::kReal, GC_LEAF_REAL(density)},
    {Unit::kChoice, GC_LEAF_WHOLE(phyllotaxis, Phyllotaxis)},
    {Unit::kCount, GC_LEAF_WHOLE(whorl, std::int32_t)},
    {Unit::kAngle, GC_LEAF_REAL(angle)},
    {Unit::kFraction, GC_LEAF_REAL(upward)},
    {Unit::kAngle, GC_LEAF_REAL(roll)},
    {Unit::kReal, GC_LEAF_REAL(size)},
    {Unit::kFraction, GC_LEAF_REAL(sizeVariation)},
    {Unit::kReal, GC_LEAF_REAL(aspect)},
    {Unit::kFraction, GC_LEAF_REAL(reach)},
    {Unit::kChoice, GC_LEAF_WHOLE(shape, LeafShape)},
    {Unit::kCount, GC_LEAF_WHOLE(cluster, std::int32_t)},
    {Unit::kChoice, GC_LEAF_WHOLE(picture, LeafPicture)},
};
// This compares the lengths only; a swapped pair of rows would still compile and write the wrong
// member.
static_assert(std::size(kFields) == std::size(kAccess));

#undef GC_LEAF_REAL
#undef GC_LEAF_WHOLE

std::string lowered(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::size_t fieldIndex(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    if (name == kFields[i].name) return i;
  }
  std::string known;
  for (const LeafField& field : kFields) known += std::string(known.empty() ? "" : ", ") + field.name;
  throw ModelerError(std::string(name) + ": no such leaf field (known: " + known + ")");
}

[[noreturn]] void fail(const LeafField& field, const std::string& problem) {
  throw ModelerError(std::string(field.name) + ": " + problem);
}

std::optional<double> numberText(std::string_view text) {
  // std::from_chars takes no leading plus sign, so one is removed here.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" gives nothing rather than 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Checks and stores a value in the field's own units.
void store(LeafSettings& settings, std::size_t index, double value) {
  const LeafField& field = kFields[index];
  const FieldAccess& access = kAccess[index];
  // This must come first, since a NaN would pass the range comparisons below.
  if (!std::isfinite(value)) fail(field, "the value must be a finite number");
  if ((access.unit == Unit::kCount || access.unit == Unit::kChoice) && value != std::floor(value)) {
    fail(field, "takes a whole number, not " + std::to_string(value));
  }
  if (value < field.minimum || value > field.maximum) {
    fail(field, "value " + std::to_string(value) + " is outside " + std::to_string(field.minimum) + " … " +
                    std::to_string(field.maximum));
  }
  // Reached only after the checks above, so a refused value leaves the settings unchanged.
  access.set(settings, value);
}

double choiceValue(const LeafField& field, std::string_view text) {
  const std::string wanted = lowered(text);
  for (std::size_t i = 0; i < field.choices.size(); ++i) {
    if (wanted == field.choices[i]) return static_cast<double>(i);
  }
  std::string list;
  for (const char* choice : field.choices) list += std::string(list.empty() ? "" : ", ") + choice;
  fail(field, "no choice '" + std::string(text) + "' (choose " + list + ")");
}

}  // namespace

std::span<const LeafPreset> leafPresets() { return kPresets; }

LeafSettings leafPreset(std::string_view name) {
  const std::string wanted = lowered(name);
  for (const LeafPreset& preset : kPresets) {
    if (wanted == preset.name) return preset.settings;
  }
  std::string list;
  for (const LeafPreset& preset : kPresets) list += std::string(list.empty() ? "" : ", ") + preset.name;
  throw ModelerError("no leaf kind '" + std::string(name) + "' (choose none, " + list + ")");
}

std::span<const LeafField> leafFields() { return kFields; }

const char* leafFieldKind(const LeafField& field) {
  // The position in kFields gives the row of kAccess, so field must be an element of leafFields()
  // itself, not a copy.
  switch (kAccess[static_cast<std::size_t>(&field - kFields)].unit) {
    case Unit::kAngle:
      return "angle";
    case Unit::kFraction:
      return "fraction";
    case Unit::kCount:
      return "count";
    case Unit::kChoice:
      return "choice";
    case Unit::kReal:
      break;
  }
  return "real";
}

bool isLeafFieldName(std::string_view name) { return name.starts_with("leaves."); }

void setLeafField(LeafSettings& settings, std::string_view name, std::string_view text) {
  const std::size_t index = fieldIndex(name);
  const LeafField& field = kFields[index];
  const Unit unit = kAccess[index].unit;
  if (unit == Unit::kChoice) {
    // A number is tried first and taken as an index, so "2" and "cluster" both set the shape to
    // kCluster; an index past the end is refused by store.
    const std::optional<double> number = numberText(text);
    return store(settings, index, number ? *number : choiceValue(field, text));
  }
  double scale = 1.0;
  // "45deg" becomes 45 · π / 180 ≈ 0.785, and a bare number is taken as radians. The limits are
  // checked after scaling, so "200deg", about 3.49, is refused.
  if (unit == Unit::kAngle && text.ends_with("deg")) {
    text.remove_suffix(3);
    scale = std::numbers::pi / 180.0;
  } else if (unit == Unit::kFraction && text.ends_with("%")) {
    // "35%" becomes 0.35.
    text.remove_suffix(1);
    scale = 0.01;
  }
  const std::optional<double> number = numberText(text);
  if (!number) fail(field, "'" + std::string(text) + "' is not a number");
  store(settings, index, *number * scale);
}

void setLeafFieldValue(LeafSettings& settings, std::string_view name, const nlohmann::json& value) {
  // Strings take the text route, so "45deg" works in JSON too, while plain numbers are in the
  // field's own units.
  if (value.is_string()) return setLeafField(settings, name, std::string_view(value.get_ref<const std::string&>()));
  const std::size_t index = fieldIndex(name);
  if (!value.is_number()) fail(kFields[index], "takes a number or a text, not " + value.dump());
  store(settings, index, value.get<double>());
}

nlohmann::json leafFieldValue(const LeafSettings& settings, const LeafField& field) {
  const std::size_t index = static_cast<std::size_t>(&field - kFields);
  const double value = kAccess[index].get(settings);
  // Choices go out as text and counts as integers, so setLeafFieldValue can read back what this
  // writes.
  if (kAccess[index].unit == Unit::kChoice) return field.choices[static_cast<std::size_t>(value)];
  if (kAccess[index].unit == Unit::kCount) return static_cast<std::int32_t>(value);
  return value;
}

void setLeafFields(LeafSettings& settings, const nlohmann::json& object) {
  // Anything but an object is passed over silently. Members are applied one by one, so those
  // before a bad one stay set.
  if (!object.is_object()) return;
  for (const auto& [name, value] : object.items()) {
    if (isLeafFieldName(name)) setLeafFieldValue(settings, name, value);
  }
}

}  // namespace gc::modeler
