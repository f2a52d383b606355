// Leaves and bark on the default tree of the round crown (Polygonal, random
// twigs), built once through the modeller with the output trees reported:
// placing the leaves alone, dressing the layer (bark coordinates, leaves and
// their cards), and placing about 50,000 leaves.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "modeler/bark_uv.h"
#include "cli/parameter_value.h"
#include "modeler/crown_reader.h"
#include "modeler/host.h"
#include "modeler/leaf_placement.h"
#include "modeler/module_loader.h"
#include "modeler/tool_session.h"
#include "modeler/tree_dressing.h"

extern "C" GCModuleDescriptor _mod_descrip;

namespace gc::bench {
namespace {

// The default round tree with its output trees, built once.
struct DressedTree {
  modeler::LoadedModule module = modeler::LoadedModule::attach(&_mod_descrip, "the built-in module");
  modeler::Host host;
  modeler::OutputTrees trees;

  DressedTree() {
    host.growthReport().ask(false, true);
    host.background() = {modeler::readCrown(sampleCrown("round.obj"))};
    modeler::ToolSession session(host, module);
    session.set(cli::parameterNamed("renderType").controlId, std::int32_t{kRenderPolygonal});
    session.set(cli::parameterNamed("twigType").controlId, std::int32_t{kTwigRandom});
    const unsigned long refresh = cli::parameterNamed("refreshMode").controlId;
    for (int pick = 0; pick < 2 && session.testAnswer() != GC_TEST_UPDATE; ++pick) session.set(refresh, std::int32_t{0});
    const auto outcome = session.poll();
    if (!outcome || !outcome->accepted || !host.growthReport().outputTrees()) throw std::runtime_error("the build failed");
    trees = *host.growthReport().outputTrees();
    session.close();
  }
};

DressedTree& dressedTree() {
  static DressedTree shared;
  return shared;
}

void placeLeaves(benchmark::State& state, const modeler::LeafSettings& settings) {
  const modeler::OutputTrees& trees = dressedTree().trees;
  std::size_t leaves = 0;
  for (auto _ : state) {
    const modeler::LeafPlacement placement = modeler::placeLeaves(trees, settings);
    leaves = placement.leaves.size();
    benchmark::DoNotOptimize(placement.cards.data());
  }
  state.counters["leaves"] = static_cast<double>(leaves);
}

void BM_PlaceLeavesOfTheDefaultTree(benchmark::State& state) {
  placeLeaves(state, modeler::leafPreset(modeler::leafPresets()[static_cast<std::size_t>(state.range(0))].name));
  state.SetLabel(modeler::leafPresets()[static_cast<std::size_t>(state.range(0))].name);
}
BENCHMARK(BM_PlaceLeavesOfTheDefaultTree)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Place50000Leaves(benchmark::State& state) {
  modeler::LeafSettings settings = modeler::leafPreset("broadleaf");
  const double atDefault = static_cast<double>(modeler::placeLeaves(dressedTree().trees, settings).leaves.size());
  settings.density *= 50000.0 / atDefault;
  placeLeaves(state, settings);
}
BENCHMARK(BM_Place50000Leaves)->Unit(benchmark::kMillisecond);

// Bark coordinates, placement and the cards into a copy of the built layer.
void BM_DressTheDefaultTree(benchmark::State& state) {
  DressedTree& tree = dressedTree();
  const modeler::LeafSettings settings = modeler::leafPreset("broadleaf");
  std::size_t leaves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    modeler::ForegroundLayer layer = tree.host.foreground();
    state.ResumeTiming();
    leaves = modeler::dressTree(layer, tree.trees, settings).leaves.size();
  }
  state.counters["leaves"] = static_cast<double>(leaves);
}
BENCHMARK(BM_DressTheDefaultTree)->Unit(benchmark::kMillisecond);

// Bark coordinates alone, into a copy of the built layer.
void BM_BarkOfTheDefaultTree(benchmark::State& state) {
  DressedTree& tree = dressedTree();
  for (auto _ : state) {
    state.PauseTiming();
    modeler::ForegroundLayer layer = tree.host.foreground();
    state.ResumeTiming();
    modeler::addBarkUv(layer, tree.trees.referenceLength);
  }
}
BENCHMARK(BM_BarkOfTheDefaultTree)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gc::bench

BENCHMARK_MAIN();
