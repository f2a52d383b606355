// Fuzz target: one whole build from a fuzzed parameter record on a small
// fuzzed crown.
//
// The first 200 bytes are the preset record, four bytes a value, XORed onto
// the default record (so zeros are the defaults); they go through the
// module's load callback, as a shared preset would, NaN and infinities
// included. The rest is the crown: up to six polygons, each a byte (its point
// count in the low three bits, a patch when the top bit is set) and its
// points as 16-bit sixty-fourths of a metre, so that repeated, collinear and
// zero-area polygons are a few bytes away. Counts that only make a build long
// are capped; nothing else is.
//
// The build must succeed or fail with one of the module's messages. Every
// number it hands the host must be finite (the host refuses the build
// otherwise); beyond moderate magnitudes, where doubles may overflow, such a
// refusal is the expected clean failure.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "cli/parameter_value.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/module_session.h"

namespace {

using gc::fuzz::fault;
using gc::modeler::PresetValue;

constexpr std::int32_t kRealTime = 1;
constexpr int kMaxPolygons = 6;
constexpr float kModerate = 1e4f;

// Counts that a build loops over: their caps keep one run short.
const std::map<std::string, std::int32_t> kCaps = {{"branches", 64},   {"segments", 12},      {"iterations", 8},
                                                   {"subSegments", 4}, {"numberOfRoots", 24}, {"twigSegments", 9}};

gc::modeler::BackgroundLayer crownFrom(gc::fuzz::FuzzInput& in) {
  gc::modeler::BackgroundLayer layer;
  layer.source = "fuzz crown";
  const int polygons = 1 + in.byte() % kMaxPolygons;
  for (int p = 0; p < polygons && !in.empty(); ++p) {
    const std::uint8_t shape = in.byte();
    gc::modeler::BackgroundPolygon polygon;
    polygon.type = (shape & 0x80) != 0 ? GC_TYPE_PTCH : GC_TYPE_FACE;
    for (int k = 0; k < (shape & 7); ++k) {
      std::array<float, 3> point{};
      for (float& c : point) c = static_cast<float>(in.half()) / 64.0f;
      polygon.points.push_back(static_cast<std::uint32_t>(layer.points.size()));
      layer.points.push_back(point);
    }
    layer.polygons.push_back(std::move(polygon));
  }
  return layer;
}

bool moderate(const std::vector<PresetValue>& record) {
  return std::all_of(record.begin(), record.end(), [](const PresetValue& v) {
    return v.kind == PresetValue::Kind::kI4 || std::fabs(v.fp) <= kModerate;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gc::fuzz::FuzzInput in(data, size);
  gc::fuzz::ModuleSession module;
  std::vector<PresetValue> record = module.savedRecord();
  for (std::size_t i = 0; i < record.size(); ++i) {
    const std::uint32_t bits = in.word();
    PresetValue& value = record[i];
    if (value.kind == PresetValue::Kind::kFP) {
      value.fp = gc::fuzz::floatFromBits(gc::fuzz::bitsOfFloat(value.fp) ^ bits);
    } else {
      value.i4 = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.i4) ^ bits);
    }
    const std::string& name = gc::fuzz::kPresetFields[i];
    if (const auto cap = kCaps.find(name); cap != kCaps.end()) value.i4 = std::min(value.i4, cap->second);
    // Seed 0 seeds from the clock: a run must be repeatable.
    if (name == "randomSeed" && value.i4 == 0) value.i4 = 1;
  }
  module.host().background() = {crownFrom(in)};
  module.load(record);

  module.session().set(gc::cli::parameterNamed("refreshMode").controlId, kRealTime);
  const auto outcome = module.session().poll();
  if (!outcome) fault("the tool did not ask for a build in RealTime mode");
  if (outcome->accepted) return 0;
  const std::string& error = outcome->error;
  if (error == "Need something in BG Layer" || error == "Memory allocation error") return 0;
  if (error.starts_with("the tool added a number that is not finite") && !moderate(record)) return 0;
  fault("build failed: " + error);
}
