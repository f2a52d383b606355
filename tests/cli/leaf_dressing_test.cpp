// Leaves on whole trees of the plug-in: the output trees the module reports,
// where the leaves go, and the command's leaf options.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "cli/grow_command.h"
#include "cli/leaf_request.h"
#include "command_run.h"
#include "sample_build.h"
#include "segment_distance.h"
#include "modeler/layer_dump.h"
#include "modeler/leaf_mesh.h"
#include "modeler/leaf_placement.h"
#include "modeler/modeler_error.h"
#include "modeler/output_buffer.h"
#include "modeler/tree_pictures.h"

namespace gc::cli::testing {
namespace {

#ifdef GC_PLUGIN_PATH

using modeler::LeafPoint;
using modeler::LeafSettings;
using modeler::OutputTrees;

// One build of the plug-in over a sample crown, as the command makes it.
struct GrownTree {
  // The layer as writeLayerDump writes it, so that two trees can be compared byte for byte with
  // ==.
  std::string layerDump;
  // Empty when the build was not asked for its output trees. A skeleton that was asked has a value
  // here, but one without nodes.
  std::optional<OutputTrees> trees;
};

// Only askTrees decides whether trees has a value; the dump is made either way.
GrownTree growSample(const std::string& crown, const std::vector<std::string>& sets, bool askTrees) {
  const SampleBuild build = buildSample(crown, sets, askTrees);
  modeler::OutputBuffer out;
  modeler::writeLayerDump(out, build.layer);
  return {out.take(), build.trees};
}

// Adds up the distances between neighbours in [first, end). The range must stay within one chain,
// or the gap to the next chain would be counted as wood. Nodes at (0,0,0), (0,3,4) and (0,3,5)
// give 5 + 1 = 6, and a single node gives 0.
double chainLengthOf(const std::vector<GCOutputNode>& nodes, std::size_t first, std::size_t end) {
  double length = 0.0;
  for (std::size_t i = first + 1; i < end; ++i) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (nodes[i].position[k] - nodes[i - 1].position[k]) * (nodes[i].position[k] - nodes[i - 1].position[k]);
    length += std::sqrt(d2);
  }
  return length;
}

// The two settings differ only in twigType, which kBareTree leaves unset.
const std::vector<std::string> kTwiggedTree = {"renderType=Polygonal", "twigType=random", "branches=80"};
const std::vector<std::string> kBareTree = {"renderType=Polygonal", "branches=80"};

// Crown and settings are the same in both builds, so a difference in the dumps could come only
// from asking for the trees.
TEST(OutputTreesReportTest, AskingForTheOutputTreesChangesNoByteOfTheTree) {
  for (const auto& sets : {kTwiggedTree, std::vector<std::string>{"renderType=SubD", "twigType=up", "branches=40"}}) {
    const GrownTree asked = growSample("round.obj", sets, true);
    const GrownTree plain = growSample("round.obj", sets, false);
    EXPECT_EQ(asked.layerDump, plain.layerDump);
    ASSERT_TRUE(asked.trees);
    EXPECT_FALSE(plain.trees);
    EXPECT_FALSE(asked.trees->nodes.empty());
  }
}

// Holds the node order that the leaf tests below rely on: the nodes of a chain lie side by side,
// so nodes[i + 1] continues the tube of nodes[i] unless the chain number changes.
TEST(OutputTreesReportTest, ChainsAreContiguousTreesWithWrittenRadiiAndLengths) {
  const GrownTree grown = growSample("weeping.obj", kTwiggedTree, true);
  ASSERT_TRUE(grown.trees);
  const std::vector<GCOutputNode>& nodes = grown.trees->nodes;
  EXPECT_GT(grown.trees->referenceLength, 0.0);
  // Counts how often each chain number starts. Numbers 5, 5, 7, 5 would start chain 5 a second
  // time at the fourth node and fail.
  std::map<std::int32_t, int> chainsSeen;
  bool twigs = false;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const GCOutputNode& n = nodes[i];
    const bool chainStart = i == 0 || nodes[i - 1].chain != n.chain;
    if (chainStart) {
      EXPECT_EQ(chainsSeen[n.chain]++, 0) << "chain " << n.chain << " is not contiguous";
    }
    // Parents come before their children, and a negative parent marks a root. This is an ASSERT
    // because the parent is used as an index further down.
    ASSERT_LT(n.parent, static_cast<std::int32_t>(i));
    if (!chainStart) {
      // Within a chain the parent is simply the node before; only the first node of a chain can
      // hang elsewhere.
      EXPECT_EQ(n.parent, static_cast<std::int32_t>(i) - 1);
      EXPECT_GE(n.along, nodes[i - 1].along);
      EXPECT_LE(n.radius, nodes[i - 1].radius);  // no tube grows toward its tip
    } else if (n.parent < 0) {
      EXPECT_EQ(n.depth, 0);
    } else {
      // A chain that is not a root starts on a node of an earlier chain, lies one level deeper
      // than that node and belongs to the same tree.
      EXPECT_EQ(n.depth, nodes[static_cast<std::size_t>(n.parent)].depth + 1);
      EXPECT_EQ(n.tree, nodes[static_cast<std::size_t>(n.parent)].tree);
    }
    EXPECT_TRUE(std::isfinite(n.radius) && n.radius > 0.0);
    // The direction must be a unit vector, up to rounding.
    const double d = std::hypot(n.direction[0], n.direction[1], n.direction[2]);
    EXPECT_NEAR(d, 1.0, 1e-9);
    if (n.isTwig) {
      twigs = true;
      // A twig hangs on something, so it can never be a root chain of depth 0.
      EXPECT_GE(n.depth, 1);
    }
  }
  // Without a single twig in the tree the depth check above would pass without having checked
  // anything.
  EXPECT_TRUE(twigs);
}

TEST(OutputTreesReportTest, ASkeletonReportsNoTubes) {
  const GrownTree grown = growSample("round.obj", {"renderType=Skeleton", "branches=40"}, true);
  // The trees were asked for, so they must be there, though with nothing in them.
  ASSERT_TRUE(grown.trees);
  EXPECT_TRUE(grown.trees->nodes.empty());
}

// Shares two trees among its tests: one with twigs on the round crown, one without on the broad
// crown. The tests must leave them as they are; the one that needs another seed changes a copy.
class LeafPlacementTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the two plug-in builds are not repeated for
  // each test.
  static void SetUpTestSuite() {
    twigged_ = new GrownTree(growSample("round.obj", kTwiggedTree, true));
    bare_ = new GrownTree(growSample("broad.obj", kBareTree, true));
  }
  static void TearDownTestSuite() {
    delete twigged_;
    delete bare_;
  }
  static GrownTree* twigged_;
  static GrownTree* bare_;
};
// Static members need a definition outside the class; they stay null until SetUpTestSuite has run.
GrownTree* LeafPlacementTest::twigged_ = nullptr;
GrownTree* LeafPlacementTest::bare_ = nullptr;

TEST_F(LeafPlacementTest, EveryPresetPutsEveryLeafOnItsTwigAboveTheGround) {
  for (const GrownTree* tree : {twigged_, bare_}) {
    const std::vector<GCOutputNode>& nodes = tree->trees->nodes;
    for (const modeler::LeafPreset& preset : modeler::leafPresets()) {
      SCOPED_TRACE(preset.name);
      const modeler::LeafPlacement placement = modeler::placeLeaves(*tree->trees, preset.settings);
      // An empty placement would pass the loop below unchecked, so some leaves are required first.
      ASSERT_GT(placement.leaves.size(), 10u);
      for (const modeler::PlacedLeaf& leaf : placement.leaves) {
        // leaf.node is the first node of the segment that carries the leaf, and the next node ends
        // it. Were it the last node of a chain, the next one would belong to another chain and the
        // segment would cross open air; the chain check rules that out.
        const GCOutputNode& a = nodes[leaf.node];
        const GCOutputNode& b = nodes[leaf.node + 1];
        ASSERT_EQ(a.chain, b.chain);
        // The base may sit on the bark instead of the centre line, so it may be off the segment by
        // the radius of the thicker end.
        ASSERT_LE(distanceToSegment(leaf.base, a.position, b.position), std::max(a.radius, b.radius));
        ASSERT_GT(leaf.cardCount, 0u);
        // A leaf owns a run of cards: with firstCard 6 and cardCount 2 these are cards 6 and 7.
        for (std::uint32_t c = leaf.firstCard; c < leaf.firstCard + leaf.cardCount; ++c) {
          for (const LeafPoint& corner : placement.cards[c].corners) {
            ASSERT_TRUE(std::isfinite(corner[0]) && std::isfinite(corner[1]) && std::isfinite(corner[2]));
            // Index 1 is the height, and the ground lies at 0.
            ASSERT_GE(corner[1], 0.0);
          }
        }
      }
    }
  }
}

TEST_F(LeafPlacementTest, TheCountFollowsTheDensityAndTheReach) {
  const std::vector<GCOutputNode>& nodes = bare_->trees->nodes;
  double total = 0.0;
  int chains = 0;
  // The inner loop moves end to one past the last node of the chain, which is also where the next
  // chain starts.
  for (std::size_t first = 0, end; first < nodes.size(); first = end) {
    for (end = first + 1; end < nodes.size() && nodes[end].chain == nodes[first].chain;) ++end;
    total += chainLengthOf(nodes, first, end);
    ++chains;
  }
  struct CountCase {
    modeler::Phyllotaxis phyllotaxis;
    double density;
    double reach;
  };
  // The first two rows differ only in density, 20 against 40, so the expected count doubles. In
  // the last two reach or density is 0, and so is the expected count.
  const CountCase cases[] = {
      {modeler::Phyllotaxis::kAlternate, 20.0, 0.3}, {modeler::Phyllotaxis::kAlternate, 40.0, 0.3},
      {modeler::Phyllotaxis::kSpiral, 20.0, 0.6},    {modeler::Phyllotaxis::kOpposite, 20.0, 1.0},
      {modeler::Phyllotaxis::kWhorled, 30.0, 0.5},   {modeler::Phyllotaxis::kAlternate, 20.0, 0.0},
      {modeler::Phyllotaxis::kAlternate, 0.0, 0.5},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "density " << c.density << " reach " << c.reach);
    // Fields that a row does not set keep the values of the broadleaf kind.
    LeafSettings settings = modeler::leafPreset("broadleaf");
    settings.phyllotaxis = c.phyllotaxis;
    settings.density = c.density;
    settings.reach = c.reach;
    settings.size = 0.01;  // small leaves near the ground stay above it
    const double expected = c.density * c.reach * total;
    // Each chain's random phase moves its count by less than one place.
    const double slack = chains * modeler::leavesPerPlace(settings);
    const double count = static_cast<double>(modeler::placeLeaves(*bare_->trees, settings).leaves.size());
    // The slack is counted in leaves: 50 chains with 2 leaves at a place allow a difference of
    // 100.
    EXPECT_NEAR(count, expected, slack);
  }
}

TEST_F(LeafPlacementTest, ASeedGivesTheSameLeavesAndAnotherSeedOthers) {
  const LeafSettings settings = modeler::leafPreset("needle");
  // Puts the coordinates of all card corners into one list, in order, so that two placements are
  // compared exactly and without a tolerance.
  const auto corners = [&](const OutputTrees& trees) {
    std::vector<double> all;
    for (const modeler::LeafCard& card : modeler::placeLeaves(trees, settings).cards) {
      for (const LeafPoint& p : card.corners) all.insert(all.end(), p.begin(), p.end());
    }
    return all;
  };
  const std::vector<double> first = corners(*twigged_->trees);
  EXPECT_EQ(first, corners(*twigged_->trees));
  // A copy, since the tree itself is shared with the other tests. Only the seed changes, so the
  // nodes under the leaves are the same.
  OutputTrees reseeded = *twigged_->trees;
  reseeded.randomSeed += 1;
  EXPECT_NE(first, corners(reseeded));
}

TEST_F(LeafPlacementTest, LeafCardsGoOnTheirOwnSurfaceAfterTheTree) {
  modeler::ForegroundLayer layer;
  // This one point stands for a tree already in the layer, so the points of the cards begin at
  // index 1.
  const std::uint32_t before = layer.addPoint({0.0, 0.0, 0.0});
  const modeler::LeafPlacement placement = modeler::placeLeaves(*twigged_->trees, modeler::leafPreset("round"));
  modeler::addLeafCards(layer, placement);
  // A card brings four points of its own and one polygon: 3 cards would make 1 + 12 points and 3
  // polygons.
  ASSERT_EQ(layer.points().size(), 1 + 4 * placement.cards.size());
  ASSERT_EQ(layer.polygons().size(), placement.cards.size());
  EXPECT_EQ(*layer.surfaceOf(0), modeler::kLeafSurface);
  const modeler::VertexMap& uv = layer.maps().at(0);
  EXPECT_EQ(uv.name, modeler::kLeafUvMap);
  // The point that was there before must not get a place in the leaves' UV map.
  EXPECT_FALSE(uv.hasPoint(before));
  // Point 1 is corner 0 of the first card, so 1 + 2 is its corner 2.
  EXPECT_THAT(uv.point(1 + 2), ::testing::ElementsAre(1.0f, 1.0f));  // the first card's tip corner
  EXPECT_EQ(layer.points()[1], placement.cards[0].corners[0]);
}

// The command's leaf options.
class LeafOptionsTest : public CommandTest {};

TEST_F(LeafOptionsTest, LeavesNoneWritesTheSameBytesAsNoLeaves) {
  const std::string crown = std::string(GC_SOURCE_DIR) + "/samples/round.obj";
  const std::vector<std::string> common = {"grow", crown, "--module", GC_PLUGIN_PATH, "--set", "renderType=Polygonal",
                                           "--set", "branches=40", "-o"};
  auto plain = common, none = common;
  // The common arguments end in -o, so the file name has to be the next one added; --leaves can
  // only follow after it.
  plain.push_back(at("plain.glb"));
  none.push_back(at("none.glb"));
  none.insert(none.end(), {"--leaves", "none"});
  ASSERT_EQ(runCommand(plain).status, 0);
  ASSERT_EQ(runCommand(none).status, 0);
  EXPECT_EQ(readFile(at("plain.glb")), readFile(at("none.glb")));
}

TEST_F(LeafOptionsTest, LeafFieldsComeFromTheKindThenTheFileThenSet) {
  const nlohmann::json file = {{"leaves.density", 12}, {"leaves.angle", "30deg"}, {"leaves.shape", "cluster"}};
  // Later sources win: density is 12 in the file and 7 in --set, so 7 holds. Angle and shape come
  // from the file, reach from --set, and size, which neither gives, from the kind. The kind is
  // found in spite of its capital, and branches=3 is passed over as no leaf field.
  const LeafRequest request = leafRequest("Needle", file, {"branches=3", "leaves.density=7", "leaves.reach=20%"});
  ASSERT_TRUE(request.on);
  EXPECT_EQ(request.settings.density, 7.0);
  // Angles are kept in radians: 30deg becomes 30 times pi / 180, about 0.5236, with acos(-1) for
  // pi.
  EXPECT_DOUBLE_EQ(request.settings.angle, 30.0 * std::acos(-1.0) / 180.0);
  EXPECT_EQ(request.settings.shape, modeler::LeafShape::kCluster);
  EXPECT_DOUBLE_EQ(request.settings.reach, 0.2);
  EXPECT_EQ(request.settings.size, modeler::leafPreset("needle").size);
  EXPECT_FALSE(leafRequest("none", nlohmann::json::object(), {"branches=3"}).on);
}

// Each row breaks one rule, and the message must name the field, kind or choice at fault. In the
// first row the field itself is good, but without a leaf kind it is refused, not ignored.
TEST_F(LeafOptionsTest, BadLeafFieldsAreRefusedByName) {
  struct BadCase {
    const char* kind;
    const char* set;
    const char* message;
  };
  const BadCase cases[] = {
      {"none", "leaves.density=5", "need --leaves"},
      {"oak", "branches=1", "no leaf kind 'oak'"},
      {"broadleaf", "leaves.density=-1", "leaves.density: value"},
      {"broadleaf", "leaves.colour=2", "leaves.colour: no such leaf field"},
      {"broadleaf", "leaves.size=big", "leaves.size: 'big' is not a number"},
      {"broadleaf", "leaves.whorl=2.5", "leaves.whorl: takes a whole number"},
      {"broadleaf", "leaves.phyllotaxis=fan", "no choice 'fan'"},
      {"broadleaf", "leaves.upward=nan", "finite"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_THAT([&] { leafRequest(c.kind, nlohmann::json::object(), {c.set}); },
                ::testing::ThrowsMessage<modeler::ModelerError>(::testing::HasSubstr(c.message)));
  }
  const std::string crown = std::string(GC_SOURCE_DIR) + "/samples/round.obj";
  // Here the bad value comes from a parameter file, beside a setting of the tree, and goes through
  // the whole command. The size 0 must be refused under its field name there too.
  const std::string params = write("leaves.json", R"({"branches": 30, "leaves.size": 0})").string();
  const CommandRun run = runCommand({"grow", crown, "--module", GC_PLUGIN_PATH, "--leaves", "palm", "--params", params,
                                     "-o", at("tree.glb")});
  EXPECT_EQ(run.status, kExitBadInput);
  EXPECT_THAT(run.err, ::testing::HasSubstr("leaves.size: value"));
  EXPECT_TRUE(files().size() == 1u);  // nothing written but the parameters
}

// The README's leaf table lists every field in order with each kind's value.
TEST_F(LeafOptionsTest, TheReadmeLeafTableHoldsEveryFieldAndEveryKindsValue) {
  std::ifstream readme(std::string(GC_SOURCE_DIR) + "/README.md");
  std::string line;
  bool inSection = false;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(readme, line)) {
    // Each heading of this level sets the flag anew, so it holds from the leaf section up to the
    // next such heading. Deeper headings begin with "###" and do not match.
    if (line.rfind("## ", 0) == 0) inSection = line == "## Leaves and bark";
    if (!inSection || line.rfind("| `leaves.", 0) != 0) continue;
    std::vector<std::string> cells;
    // Dropping the first bar keeps an empty cell from coming first. Splitting at the other bars
    // leaves one space on each side of a cell, which is cut off below, so the table must be padded
    // that way: " 12 " becomes "12".
    std::stringstream text(line.substr(1));
    std::string cell;
    while (std::getline(text, cell, '|')) cells.push_back(cell.substr(1, cell.size() - 2));
    rows.push_back(cells);
  }
  const auto fields = modeler::leafFields();
  const auto presets = modeler::leafPresets();
  // The rows are indexed by field below, so a missing row has to stop the test here.
  ASSERT_EQ(rows.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(fields[i].name);
    // Three cells, the field's name first, come before the kinds, so the value of kind k stands in
    // cell 3 + k, in the order of leafPresets().
    ASSERT_EQ(rows[i].size(), 3 + presets.size());
    EXPECT_EQ(rows[i][0], "`" + std::string(fields[i].name) + "`");
    for (std::size_t k = 0; k < presets.size(); ++k) {
      const nlohmann::json value = modeler::leafFieldValue(presets[k].settings, fields[i]);
      // Choices are compared as words and numbers by value, so 0.50 in the table agrees with 0.5.
      if (value.is_string()) {
        EXPECT_EQ(rows[i][3 + k], value.get<std::string>()) << presets[k].name;
      } else {
        EXPECT_EQ(std::stod(rows[i][3 + k]), value.get<double>()) << presets[k].name;
      }
    }
  }
}

TEST_F(LeafOptionsTest, APresetCarriesItsLeavesInAFileOfItsOwn) {
  const std::string crown = std::string(GC_SOURCE_DIR) + "/samples/round.obj";
  const std::string presets = at("presets");
  const std::vector<std::string> tree = {"--module", GC_PLUGIN_PATH, "--presets", presets, "--set",
                                         "renderType=Polygonal", "--set", "branches=40"};
  // The command words must come first, so the shared module, folder and tree options go between
  // head and tail.
  const auto command = [&](std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), tree.begin(), tree.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return runCommand(head);
  };
  ASSERT_EQ(command({"preset", "add", "oak", crown}, {"--leaves", "round", "--set", "leaves.density=12"}).status, 0);
  const std::string leafFile = presets + "/oak.leaves.json";
  // The value was given as 12 and is stored as a floating-point number.
  EXPECT_THAT(readFile(leafFile), ::testing::HasSubstr("\"leaves.density\": 12.0"));
  // Shown with the preset, every field as --set takes it; a preset without
  // leaves shows none.
  const std::string shown = runCommand({"preset", "show", "oak", "--presets", presets}).out;
  EXPECT_THAT(shown, ::testing::HasSubstr("\n\nleaves\n  leaves.density          12.0\n"
                                          "  leaves.phyllotaxis      opposite\n"));
  EXPECT_THAT(shown, ::testing::HasSubstr("  leaves.picture          round\n"));
  // The record is the tool's own: the same bytes as a preset without leaves.
  ASSERT_EQ(command({"preset", "add", "bare", crown}, {}).status, 0);
  EXPECT_THAT(runCommand({"preset", "show", "bare", "--presets", presets}).out,
              ::testing::Not(::testing::HasSubstr("leaves")));
  // The comparison starts at the first line break, so the first lines of the two records may
  // differ; all after them must be the same.
  const std::string oakRecord = readFile(presets + "/oak.preset");
  const std::string bareRecord = readFile(presets + "/bare.preset");
  EXPECT_TRUE(oakRecord.substr(oakRecord.find('\n')) == bareRecord.substr(bareRecord.find('\n')));

  // Grown from the preset, the tree has the leaves it was stored with: those
  // of the same tool record given them on the command line.
  ASSERT_EQ(command({"grow", crown, "--preset", "oak", "-o", at("preset.json")}, {}).status, 0);
  // The bare preset with the options that oak was stored with must give the very tree that oak
  // gives by itself.
  ASSERT_EQ(command({"grow", crown, "--preset", "bare", "-o", at("direct.json")},
                    {"--leaves", "round", "--set", "leaves.density=12"})
                .status,
            0);
  // Comparing inside EXPECT_TRUE keeps two whole tree files out of the message when they differ.
  EXPECT_TRUE(readFile(at("preset.json")) == readFile(at("direct.json")));
  EXPECT_THAT(readFile(at("preset.json")), ::testing::HasSubstr("GC_leaf"));
  // --leaves none turns them off again.
  ASSERT_EQ(command({"grow", crown, "--preset", "oak", "--leaves", "none", "-o", at("off.json")}, {}).status, 0);
  EXPECT_THAT(readFile(at("off.json")), ::testing::Not(::testing::HasSubstr("GC_leaf")));

  // Replaced without leaves, or removed, the preset keeps no leaf file.
  ASSERT_EQ(command({"preset", "add", "oak", crown, "--replace"}, {}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(leafFile));
  // Leaves are stored again so that the removal below has a leaf file to take away.
  ASSERT_EQ(command({"preset", "add", "oak", crown, "--replace"}, {"--leaves", "palm"}).status, 0);
  ASSERT_TRUE(std::filesystem::exists(leafFile));
  ASSERT_EQ(runCommand({"preset", "remove", "oak", "--presets", presets}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(leafFile));

  // A damaged leaf file is named.
  std::ofstream(presets + "/bare.leaves.json") << R"({"leaves.size": "huge"})";
  // The stream above is a temporary that closes at the end of its statement, so the damaged file
  // is complete before the command reads it.
  const CommandRun damaged = command({"grow", crown, "--preset", "bare", "-o", at("damaged.json")}, {});
  EXPECT_EQ(damaged.status, kExitBadInput);
  EXPECT_THAT(damaged.err, ::testing::HasSubstr("bare.leaves.json: leaves.size: 'huge' is not a number"));
}

TEST_F(LeafOptionsTest, TheUsersLeafPictureIsEmbeddedAsItIs) {
  const std::string crown = std::string(GC_SOURCE_DIR) + "/samples/round.obj";
  // A palm picture on broadleaf leaves: as it is not the kind's own, the bytes in the file tell
  // which of the two was used.
  const std::string picture = modeler::picturePngBytes(modeler::leafPicture(modeler::LeafPicture::kPalm));
  const std::string pictureFile = write("my-leaf.png", picture).string();
  const std::vector<std::string> grow = {"grow", crown, "--module", GC_PLUGIN_PATH, "--set", "renderType=Polygonal",
                                         "--set", "branches=30", "--leaves", "broadleaf", "--leaf-texture"};
  auto good = grow;
  good.insert(good.end(), {pictureFile, "-o", at("tree.glb")});
  ASSERT_EQ(runCommand(good).status, 0);
  const std::string glb = readFile(at("tree.glb"));
  // A GLB file holds its pictures as raw bytes, so the whole PNG can be searched for in it.
  EXPECT_NE(glb.find(picture), std::string::npos);
  // The kind's own picture must be replaced, not kept beside the user's.
  EXPECT_EQ(glb.find(modeler::picturePngBytes(modeler::leafPicture(modeler::LeafPicture::kBroadleaf))), std::string::npos);

  auto bad = grow;
  // The extension is right and only the content is wrong, so the refusal must come from reading
  // the file.
  bad.insert(bad.end(), {write("leaf.png", "not a picture").string(), "-o", at("bad.glb")});
  const CommandRun refused = runCommand(bad);
  EXPECT_EQ(refused.status, kExitBadInput);
  EXPECT_THAT(refused.err, ::testing::HasSubstr("leaf.png: not a PNG picture"));
  EXPECT_FALSE(std::filesystem::exists(at("bad.glb")));
  // Without a leaf kind there is nothing to put the picture on, so the option alone is an error.
  const CommandRun alone =
      runCommand({"grow", crown, "--module", GC_PLUGIN_PATH, "--leaf-texture", pictureFile, "-o", at("alone.glb")});
  EXPECT_THAT(alone.err, ::testing::HasSubstr("--leaf-texture needs --leaves"));
}

TEST_F(LeafOptionsTest, TheHelpListsEveryLeafField) {
  const CommandRun help = runCommand({"grow", "--help"});
  // The names come from leafFields(), so a field added there without a mention in the help fails
  // here.
  for (const modeler::LeafField& field : modeler::leafFields()) EXPECT_THAT(help.out, ::testing::HasSubstr(field.name));
  EXPECT_THAT(help.out, ::testing::HasSubstr("--leaves"));
}

#endif

}  // namespace
}  // namespace gc::cli::testing
