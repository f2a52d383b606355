// Trees for game engines: wind data on every point and levels of detail, read
// back from the .glb files the command writes and checked against the output
// trees the module reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/grow_command.h"
#include "command_run.h"
#include "round_crown.h"
#include "sample_build.h"
#include "segment_distance.h"
#include "modeler/leaf_placement.h"
#include "modeler/leaf_settings.h"
#include "modeler/level_of_detail.h"
#include "modeler/tree_dressing.h"
#include "modeler/wind_data.h"

namespace gc::cli::testing {
namespace {

#ifdef GC_PLUGIN_PATH

// A .glb read back: its JSON and binary chunk.
struct GlbFile {
  nlohmann::json json;
  std::string bin;

  // A .glb starts with a 12-byte header. The length of the JSON chunk is at byte 12 and its text
  // at byte 20; the binary chunk has 8 header bytes of its own, so its data starts at 28 +
  // jsonLength. A file without that chunk leaves bin empty.
  explicit GlbFile(const std::string& bytes) {
    std::uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    json = nlohmann::json::parse(bytes.substr(20, jsonLength));
    if (bytes.size() > 28 + jsonLength) bin = bytes.substr(28 + jsonLength);
  }

  // The floats of a float accessor, its components one after another.
  std::vector<float> floats(int accessor) const {
    // Goes from accessor to buffer view and reads the whole view, not the accessor's own offset
    // and count, so it suits files where a view holds one tightly packed accessor.
    const nlohmann::json& a = json["accessors"][accessor];
    const nlohmann::json& view = json["bufferViews"][a["bufferView"].get<int>()];
    std::vector<float> values(view["byteLength"].get<std::size_t>() / 4);
    // glTF lets a view leave out byteOffset, which then means 0.
    std::memcpy(values.data(), bin.data() + view.value("byteOffset", std::size_t{0}), values.size() * 4);
    return values;
  }

  std::size_t triangles(const nlohmann::json& mesh) const {
    std::size_t count = 0;
    for (const nlohmann::json& primitive : mesh["primitives"]) {
      // A primitive without a mode is made of triangles, mode 4, with three indices to a triangle;
      // primitives of other modes are not counted.
      if (primitive.value("mode", 4) == 4) count += json["accessors"][primitive["indices"].get<int>()]["count"].get<std::size_t>() / 3;
    }
    return count;
  }
};

// Twigs and leaves are both asked for, so that the wind checks meet leaf points as well as tube
// points.
const std::vector<std::string> kDressedTree = {"--set", "renderType=Polygonal", "--set", "twigType=random",
                                               "--leaves", "broadleaf"};

class GameTreeTest : public CommandTest {
 protected:
  // The file read back is tree.glb whatever name says. The {lod} test passes another name and
  // ignores the result, which works because its earlier call has already written tree.glb.
  GlbFile grow(std::vector<std::string> extra, const std::string& name = "tree.glb",
               const std::string& crown = std::string(GC_SOURCE_DIR) + "/samples/round.obj") {
    std::vector<std::string> arguments{"grow", crown};
    arguments.insert(arguments.end(), kDressedTree.begin(), kDressedTree.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), {"-o", (folder_ / name).string()});
    const CommandRun run = runCommand(arguments, nullptr);
    EXPECT_EQ(run.status, 0) << run.err;
    // Kept because the level report is checked after the call has returned.
    lastErr_ = run.err;
    return GlbFile(readFile(folder_ / "tree.glb"));
  }
  std::string lastErr_;
};

// Node 0 is a parent for the three levels, so level n is node n + 1; the finest level, node 1,
// names the coarser ones in its MSFT_lod extension.
TEST_F(GameTreeTest, LevelsFallInTrianglesAndEveryPointCarriesWindInRange) {
  const GlbFile glb = grow({"--lod", "3", "--wind", "--module", GC_PLUGIN_PATH});
  const nlohmann::json& nodes = glb.json["nodes"];
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0]["children"], nlohmann::json({1, 2, 3}));
  EXPECT_EQ(nodes[1]["extensions"]["MSFT_lod"]["ids"], nlohmann::json({2, 3}));
  // One screen coverage for each level, falling from the finest to the coarsest, so that a viewer
  // changes to a coarser level as the tree gets smaller on screen.
  const nlohmann::json coverage = nodes[1]["extras"]["MSFT_screencoverage"];
  ASSERT_EQ(coverage.size(), 3u);
  EXPECT_GT(coverage[0].get<double>(), coverage[1].get<double>());
  EXPECT_GT(coverage[1].get<double>(), coverage[2].get<double>());
  EXPECT_EQ(glb.json["extensionsUsed"], nlohmann::json({"MSFT_lod"}));

  std::vector<std::size_t> triangles;
  for (std::size_t level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(nodes[level + 1]["name"], "tree_LOD" + std::to_string(level));
    const nlohmann::json& mesh = glb.json["meshes"][nodes[level + 1]["mesh"].get<int>()];
    triangles.push_back(glb.triangles(mesh));
    std::set<float> phases;
    std::size_t leafPoints = 0;
    for (const nlohmann::json& primitive : mesh["primitives"]) {
      const nlohmann::json& attributes = primitive["attributes"];
      ASSERT_TRUE(attributes.contains("_WIND") && attributes.contains("_PIVOT"));
      const std::size_t count = glb.json["accessors"][attributes["POSITION"].get<int>()]["count"];
      const std::vector<float> wind = glb.floats(attributes["_WIND"]);
      const std::vector<float> pivots = glb.floats(attributes["_PIVOT"]);
      // Four floats a point for the wind and three for the pivot; the loop below indexes by these
      // strides.
      ASSERT_EQ(wind.size(), count * 4);
      ASSERT_EQ(pivots.size(), count * 3);
      const bool leaves = glb.json["materials"][primitive["material"].get<int>()]["name"] == "GC_leaf";
      for (std::size_t v = 0; v < count; ++v) {
        const float kind = wind[v * 4], phase = wind[v * 4 + 1], flex = wind[v * 4 + 2], flutter = wind[v * 4 + 3];
        // The kind is 3 on leaves. Elsewhere it must equal its own floor, which makes it a whole
        // number, and the next check holds it between 0 and 2.
        ASSERT_EQ(kind, leaves ? 3.0f : std::floor(kind)) << v;
        ASSERT_TRUE(leaves || (kind >= 0.0f && kind <= 2.0f)) << v;
        ASSERT_TRUE(phase >= 0.0f && phase < 1.0f) << v;
        ASSERT_TRUE(flex >= 0.0f && flex <= 1.0f) << v;
        // Flutter is either 0 or 1 on a leaf point and stays 0 on everything else.
        ASSERT_TRUE(leaves ? flutter == 0.0f || flutter == 1.0f : flutter == 0.0f) << v;
        leafPoints += leaves;
        phases.insert(phase);
      }
    }
    EXPECT_GT(leafPoints, 0u);
    EXPECT_GT(phases.size(), 10u);  // one a branch
  }
  EXPECT_GT(triangles[0], triangles[1]);
  EXPECT_GT(triangles[1], triangles[2]);
  // The coarsest level may keep at most 15 % of the finest: 1500 triangles where that has 10000.
  EXPECT_LE(static_cast<double>(triangles[2]), 0.15 * static_cast<double>(triangles[0]));
  // The number reported on standard error must be the one counted from the file itself.
  EXPECT_NE(lastErr_.find("LOD2 " + std::to_string(triangles[2]) + " triangles"), std::string::npos) << lastErr_;
}

TEST_F(GameTreeTest, ASeedGivesTheSameFileTwiceAndTheToolsOwnTreeWithoutLevels) {
  const std::vector<std::string> options{"--lod", "3", "--wind", "--set", "randomSeed=7", "--module", GC_PLUGIN_PATH};
  // The comma operator runs grow for the file it writes, then passes the path to readFile. The
  // bytes are copied into a string at once because the next call overwrites tree.glb.
  const std::string first = readFile((grow(options), folder_ / "tree.glb"));
  const std::string second = readFile((grow(options), folder_ / "tree.glb"));
  EXPECT_EQ(first, second);
  // One level and no wind: the tree as the command writes it without either.
  const std::string plain = readFile((grow({"--module", GC_PLUGIN_PATH}), folder_ / "tree.glb"));
  const std::string oneLevel = readFile((grow({"--lod", "1", "--module", GC_PLUGIN_PATH}), folder_ / "tree.glb"));
  EXPECT_EQ(plain, oneLevel);
}

// The same levels are written together and one by one, and their triangle counts are compared
// pairwise.
TEST_F(GameTreeTest, ALevelPlaceholderWritesOneFileALevel) {
  const GlbFile together = grow({"--lod", "3", "--module", GC_PLUGIN_PATH});
  grow({"--lod", "3", "--module", GC_PLUGIN_PATH}, "tree-{lod}.glb");
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    const std::filesystem::path file = folder_ / ("tree-" + std::to_string(level) + ".glb");
    ASSERT_TRUE(std::filesystem::exists(file));
    const GlbFile alone(readFile(file));
    // A level in a file of its own needs no parent node and no MSFT_lod, as there are no other
    // levels to name.
    EXPECT_EQ(alone.json["nodes"].size(), 1u);
    EXPECT_FALSE(alone.json.contains("extensionsUsed"));
    EXPECT_EQ(alone.triangles(alone.json["meshes"][0]),
              together.triangles(together.json["meshes"][together.json["nodes"][level + 1]["mesh"].get<int>()]));
  }
  // Levels count from 0, so --lod 3 ends with tree-2.glb.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tree-3.glb"));
}

TEST_F(GameTreeTest, OptionsTheOutputCannotCarryAreRefusedBeforeTheBuild) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--wind", "-o", "tree.obj"}, "tree.obj: --wind writes only .glb trees"},
      {{"--lod", "2", "-o", "tree.json"}, "tree.json: --lod writes only .glb trees"},
      {{"--wind", "--paths", "tree-paths.json"}, "--wind needs a .glb tree"},
      {{"--wind", "--format", "glb", "-o", "-"}, "--wind writes files: name one with -o FILE.glb"},
      {{"-o", "tree-{lod}.glb"}, "tree-{lod}.glb: {lod} in a file name needs --lod"},
      {{"--lod", "0", "-o", "tree.glb"}, "--lod"},
      {{"--lod", "9", "-o", "tree.glb"}, "--lod"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments{"grow", std::string(GC_SOURCE_DIR) + "/samples/round.obj", "--module",
                                       GC_PLUGIN_PATH};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // The rows hold bare file names; those that begin with tree are moved into the test's folder,
    // so a file written by mistake would be found there. The messages still match, being searched
    // for as fragments.
    for (std::string& a : arguments) {
      if (a.rfind("tree", 0) == 0) a = (folder_ / a).string();
    }
    const CommandRun run = runCommand(arguments, nullptr);
    EXPECT_EQ(run.status, kExitBadInput);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Stricter than files().empty(), as even an empty folder left behind would fail.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
  }
}

// The levels and the wind pivots go where --foot and --up put the tree: those
// of the tree grown at the origin, Y up, moved (to within the rounding of the
// moved crown's single-precision points) or turned (exactly).
TEST_F(GameTreeTest, EveryLevelAndPivotGoesWhereTheFootAndTheUpAxisPutTheTree) {
  using Point = std::array<float, 3>;
  const std::vector<std::string> options{"--lod", "3", "--wind", "--module", GC_PLUGIN_PATH};
  const GlbFile reference = grow(options);
  const struct {
    const char* crown;
    VertexChange change;
    std::vector<std::string> placement;
    // Takes a placed point back to where the reference has it. With Z up, the reference point (1,
    // 2, 3) is written as (1, -3, 2), and back gives (1, 2, 3) again.
    Point (*back)(const Point&);
    // A tolerance of 0 makes ASSERT_NEAR ask for equality, which a quarter turn can keep since it
    // merely swaps and negates coordinates; a shift by 11 rounds.
    float tolerance;
  } cases[] = {
      {"away.obj", movedAway, {"--foot", "11,-4"}, [](const Point& p) { return Point{p[0] - 11.0f, p[1], p[2] + 4.0f}; },
       2e-4f},
      {"z-up.obj", zUp, {"--up", "z"}, [](const Point& p) { return Point{p[0], p[2], -p[1]}; }, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crown);
    std::vector<std::string> arguments = c.placement;
    arguments.insert(arguments.end(), options.begin(), options.end());
    const GlbFile placed = grow(arguments, "tree.glb", write(c.crown, roundCrown(c.change)).string());
    ASSERT_EQ(placed.json["meshes"].size(), reference.json["meshes"].size());
    // Meshes, primitives and points are paired by index, so placement must change neither their
    // number nor their order.
    for (std::size_t mesh = 0; mesh < reference.json["meshes"].size(); ++mesh) {
      const nlohmann::json& expected = reference.json["meshes"][mesh]["primitives"];
      const nlohmann::json& got = placed.json["meshes"][mesh]["primitives"];
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t p = 0; p < expected.size(); ++p) {
        // A pivot is a position in space like the point it belongs to, so the same way back must
        // hold for both.
        for (const char* attribute : {"POSITION", "_PIVOT"}) {
          SCOPED_TRACE(::testing::Message() << "mesh " << mesh << ", primitive " << p << ", " << attribute);
          const std::vector<float> want = reference.floats(expected[p]["attributes"][attribute]);
          const std::vector<float> have = placed.floats(got[p]["attributes"][attribute]);
          ASSERT_EQ(have.size(), want.size());
          for (std::size_t v = 0; v + 2 < want.size(); v += 3) {
            const Point back = c.back({have[v], have[v + 1], have[v + 2]});
            for (std::size_t k = 0; k < 3; ++k) ASSERT_NEAR(back[k], want[v + k], c.tolerance) << "vertex " << v / 3;
          }
        }
      }
    }
  }
}

// A dressed build kept for the modeller's own steps.
struct DressedBuild {
  modeler::ForegroundLayer layer;
  modeler::OutputTrees trees;
  modeler::LeafPlacement placement;
};

DressedBuild growDressed(const std::string& crown) {
  SampleBuild build = buildSample(crown, {"renderType=Polygonal", "twigType=random"}, true);
  const modeler::OutputTrees& trees = *build.trees;
  // The leaves are placed from the layer and the output trees, so this has to come before the
  // layer is moved into the result.
  modeler::LeafPlacement placement = modeler::dressTree(build.layer, trees, modeler::leafPreset("broadleaf"));
  return {std::move(build.layer), trees, std::move(placement)};
}

// The distance from p to the centre line of the chain that begins at index first. The nodes of a
// chain must lie next to each other, as the walk ends at the first node of another chain.
double distanceToAxis(const std::array<double, 3>& p, const std::vector<GCOutputNode>& nodes, std::size_t first) {
  // A segment of no length gives the distance to the first node, so a chain of a single node has
  // an answer too.
  double best = distanceToSegment(p, nodes[first].position, nodes[first].position);
  for (std::size_t i = first + 1; i < nodes.size() && nodes[i].chain == nodes[first].chain; ++i) {
    best = std::min(best, distanceToSegment(p, nodes[i - 1].position, nodes[i].position));
  }
  return best;
}

// Every tube point of every level sways about the base of its own branch:
// its pivot is the first ring centre of a chain whose tube the point is on.
TEST(GameTreeWindTest, EveryTubePointPivotsOnTheBaseOfItsOwnBranch) {
  const DressedBuild build = growDressed("weeping.obj");
  const std::vector<GCOutputNode>& nodes = build.trees.nodes;
  // Keyed by the base position in single precision, because the pivots are floats and are looked
  // up by exact equality; a double that had not been rounded the same way would not be found.
  std::multimap<std::array<float, 3>, std::size_t> chainBases;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Passes over a node that continues the chain before it, so that only the first node of a run
    // is entered as a base.
    if (i > 0 && nodes[i - 1].chain == nodes[i].chain) continue;
    chainBases.emplace(std::array<float, 3>{static_cast<float>(nodes[i].position[0]), static_cast<float>(nodes[i].position[1]),
                                            static_cast<float>(nodes[i].position[2])},
                       i);
  }
  // One TreeWind serves the full tree and the reduced levels, so a branch has the same phase in
  // all of them and can be checked against it below.
  const modeler::TreeWind wind(build.trees);
  const modeler::WindData full = modeler::windData(build.layer, wind, build.placement);
  std::vector<modeler::DetailLevel> levels = modeler::reducedLevels(build.layer, wind, build.placement, 3);
  std::vector<std::pair<const modeler::ForegroundLayer*, const modeler::WindData*>> all{{&build.layer, &full}};
  // The pointers lead into the elements of levels, so that vector must not grow or shrink while
  // they are in use.
  for (const modeler::DetailLevel& level : levels) all.emplace_back(&level.layer, &level.wind);
  for (std::size_t l = 0; l < all.size(); ++l) {
    SCOPED_TRACE(l);
    const modeler::ForegroundLayer& layer = *all[l].first;
    const modeler::WindData& data = *all[l].second;
    ASSERT_EQ(data.size(), layer.points().size());
    // Two marks a point: 1 for trunk or twig, 2 for root. A point in the junction of trunk and
    // roots gets 3, and a point on leaves alone stays 0.
    std::vector<std::uint8_t> tube(layer.points().size(), 0);
    for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
      const std::string* surface = layer.surfaceOf(p);
      if (surface && (*surface == "GC_trunk" || *surface == "GC_twig")) {
        for (const std::uint32_t point : layer.pointsOf(p)) tube[point] |= 1;
      }
      // The roots and their junction with the trunk stay with the trunk's foot.
      if (surface && *surface == "GC_root") {
        for (const std::uint32_t point : layer.pointsOf(p)) tube[point] |= 2;
      }
    }
    std::size_t checked = 0;
    for (std::size_t p = 0; p < tube.size(); ++p) {
      // Leaves out 0, 2 and 3, so that what is checked belongs to a trunk or twig and touches no
      // root.
      if (tube[p] != 1) continue;
      // Branches may leave from one point: the point is on the tube of one of
      // them, and has its phase.
      const auto [from, to] = chainBases.equal_range(data[p].pivot);
      ASSERT_NE(from, to) << "point " << p << " pivots on no branch's base";
      const bool onItsBranch = std::any_of(from, to, [&](const auto& base) {
        // A trunk's reduced tube starts a radius below its foot, in the junction with the roots.
        const double corner = nodes[base.second].parent < 0 ? 1.7320508075688772 : 1.4142135623730951;
        // For a base radius of 0.1 the reach is about 0.1416 on a branch and 0.1734 on a trunk;
        // the last two terms leave room for rounding.
        const double reach = nodes[base.second].radius * corner * 1.001 + 1e-5;
        // Distance and phase must both fit the same candidate, so a point near one branch with the
        // phase of another that starts at the same place is refused.
        return distanceToAxis(layer.points()[p], nodes, base.second) <= reach &&
               wind.phase(static_cast<std::uint32_t>(base.second)) == data[p].values[1];
      });
      ASSERT_TRUE(onItsBranch) << "point " << p << " is off the branches of its pivot, or has another's phase";
      ++checked;
    }
    // Keeps the test from passing on nothing: every level, the coarsest included, must have had
    // more than 1000 points checked.
    EXPECT_GT(checked, 1000u);
  }
}

#endif

}  // namespace
}  // namespace gc::cli::testing
