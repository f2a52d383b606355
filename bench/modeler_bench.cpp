// The command's side of a tree: builds through the modeller (the module
// loaded as the command loads it, its output recorded into the foreground
// layer), then writing each format from that layer to a file. Set beside the
// module's own builds (growth_bench), these show what the host adds.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "cli/parameter_value.h"
#include "modeler/atomic_file.h"
#include "modeler/crown_reader.h"
#include "modeler/gltf_writer.h"
#include "modeler/host.h"
#include "modeler/layer_dump.h"
#include "modeler/lwo2_writer.h"
#include "modeler/module_loader.h"
#include "modeler/obj_writer.h"
#include "modeler/output_buffer.h"
#include "modeler/subdivision.h"
#include "modeler/tool_session.h"

extern "C" GCModuleDescriptor _mod_descrip;

namespace gc::bench {
namespace {

struct Edit {
  const char* name;
  std::int32_t value;
};

// The edits of a Polygonal (or SubD) tree with twigs at that size.
std::vector<Edit> editsFor(Size size, std::int32_t renderType = kRenderPolygonal) {
  std::vector<Edit> edits = {{"renderType", renderType}, {"twigType", kTwigRandom}};
  if (size == Size::Largest) edits.insert(edits.end(), {{"branches", 2000}, {"segments", 25}, {"subSegments", 4}});
  return edits;
}

// One build as `grovecraft grow` asks for it: the edits, then Manual picked
// until the tool asks to build. Returns the seconds the build took.
double buildOnce(modeler::ToolSession& session, const std::vector<Edit>& edits) {
  for (const Edit& edit : edits) session.set(cli::parameterNamed(edit.name).controlId, edit.value);
  const unsigned long refresh = cli::parameterNamed("refreshMode").controlId;
  for (int pick = 0; pick < 2 && session.testAnswer() != GC_TEST_UPDATE; ++pick) session.set(refresh, 0);
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = session.poll();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!outcome || !outcome->accepted) throw std::runtime_error("the build failed");

  return took.count();
}

void reportLayer(benchmark::State& state, const modeler::ForegroundLayer& layer) {
  state.counters["points"] = static_cast<double>(layer.points().size());
  state.counters["polygons"] = static_cast<double>(layer.polygons().size());
}

// The modeller with the module taken up and the round crown loaded, once for
// every case: one host is active at a time, as in the command.
struct Modeller {
  modeler::LoadedModule module = modeler::LoadedModule::attach(&_mod_descrip, "the built-in module");
  modeler::Host host;
  std::optional<modeler::ToolSession> session;

  Modeller() {
    host.withhold(GC_SERVICE_GROWTH_REPORT);  // as without --paths
    host.background() = {modeler::readCrown(sampleCrown("round.obj"))};
    session.emplace(host, module);
  }
};

Modeller& modeller() {
  static Modeller shared;
  return shared;
}

// A build through the modeller, as the command's "built in" figure times it,
// with the time per output point.
void modellerBuild(benchmark::State& state, Size size) {
  Modeller& m = modeller();
  const std::vector<Edit> edits = editsFor(size);
  for (auto _ : state) state.SetIterationTime(buildOnce(*m.session, edits));
  const auto points = static_cast<double>(m.host.foreground().points().size());
  reportLayer(state, m.host.foreground());
  state.counters["us per point"] =
      benchmark::Counter(points * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

enum class Format { kGlb, kLwo, kObj, kDump };

const char* formatName(Format format) {
  switch (format) {
    case Format::kGlb:
      return "glb";
    case Format::kLwo:
      return "lwo";
    case Format::kObj:
      return "obj";
    case Format::kDump:
      return "json";
  }
  return "";
}

void writeFormat(Format format, modeler::OutputBuffer& out, const modeler::ForegroundLayer& layer) {
  switch (format) {
    case Format::kGlb:
      return modeler::writeGlb(out, layer);
    case Format::kLwo:
      return modeler::writeLwo2(out, layer);
    case Format::kObj:
      return modeler::writeObj(out, layer);
    case Format::kDump:
      return modeler::writeLayerDump(out, layer);
  }
}

// The process's resident memory, or its peak since the last resetPeakMemory,
// in KiB (0 where the system does not tell).
std::size_t residentKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return 0;
}

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Writing one built layer to a file, atomically, as the command writes it;
// "writer peak MiB" is the memory the writing took above the built layer's.
void writeTree(benchmark::State& state, Size size, Format format) {
  Modeller& m = modeller();
  buildOnce(*m.session, editsFor(size));
  const modeler::ForegroundLayer& layer = m.host.foreground();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gc-bench-tree." + std::string(formatName(format)));
  resetPeakMemory();
  const std::size_t before = residentKiB("VmRSS:");
  for (auto _ : state) {
    modeler::AtomicFile file(path);
    modeler::OutputBuffer out(file);
    writeFormat(format, out, layer);
    out.flush();
    file.commit();
  }
  const std::size_t peak = residentKiB("VmHWM:");
  state.counters["writer peak MiB"] = peak > before ? static_cast<double>(peak - before) / 1024.0 : 0.0;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  reportLayer(state, layer);
  std::filesystem::remove(path);
}

// Refining a SubD tree's patches twice, as the command does before it writes
// the .glb or .obj.
void subdivideTree(benchmark::State& state, Size size) {
  Modeller& m = modeller();
  buildOnce(*m.session, editsFor(size, kRenderSubD));
  std::size_t refinedPoints = 0;
  for (auto _ : state) {
    const modeler::ForegroundLayer refined = modeler::subdividedLayer(m.host.foreground(), 2);
    refinedPoints = refined.points().size();
  }
  reportLayer(state, m.host.foreground());
  state.counters["refined points"] = static_cast<double>(refinedPoints);
}

void registerAll() {
  for (Size size : {Size::Defaults, Size::Largest}) {
    const std::string at = std::string("polygonal+twigs/") + sizeName(size);
    benchmark::RegisterBenchmark(("modeller build " + at).c_str(), modellerBuild, size)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (Format format : {Format::kGlb, Format::kLwo, Format::kObj, Format::kDump}) {
      benchmark::RegisterBenchmark(("write " + std::string(formatName(format)) + " " + at).c_str(), writeTree, size,
                                   format)
          ->Unit(benchmark::kMillisecond);
    }
  }
  // The largest tree refined twice would hold some 10 million points.
  benchmark::RegisterBenchmark(("subdivide twice subd+twigs/" + std::string(sizeName(Size::Defaults))).c_str(),
                               subdivideTree, Size::Defaults)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace gc::bench

int main(int argc, char** argv) { return gc::bench::runBenchmarks(argc, argv, gc::bench::registerAll); }
