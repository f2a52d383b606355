// --foot and --up: crowns moved and turned into the tool's frame, and the
// tree written back where the crown is, with the same axis up.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "command_run.h"
#include "round_crown.h"
#include "cli/grow_command.h"

#ifdef GC_PLUGIN_PATH

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using testing::VertexChange;

class CrownPlacementTest : public testing::CommandTest {
 protected:
  // The tree's layer dump, grown from crown with the extra arguments.
  nlohmann::json grow(const fs::path& crown, std::vector<std::string> extra) {
    const std::string tree = at("tree.json");
    std::vector<std::string> arguments = {"grow", crown.string(), "--set", "branches=40", "--set",
                                          "renderType=Polygonal", "-o", tree, "--module", GC_PLUGIN_PATH};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const testing::CommandRun r = testing::runCommand(arguments);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    return nlohmann::json::parse(testing::readFile(tree));
  }

  fs::path crown(const std::string& name, const VertexChange& change) {
    return write(name, testing::roundCrown(change));
  }
};

const nlohmann::json& vectorsMap(const nlohmann::json& tree) {
  for (const nlohmann::json& map : tree["vmaps"]) {
    if (map["name"] == "GC_vectors") return map["points"];
  }
  throw std::runtime_error("no GC_vectors map");
}

// The crown's foot stands at the origin by default; --foot moves it under the
// crown, and the tree is the one grown at the origin, moved, to within the
// rounding of the crown's single-precision points.
TEST_F(CrownPlacementTest, TheFootStandsWhereItIsTold) {
  const fs::path atOrigin = crown("round.obj", testing::asIs);
  const fs::path away = crown("away.obj", testing::movedAway);
  const nlohmann::json reference = grow(atOrigin, {});
  const nlohmann::json byDefault = grow(away, {});
  // The tool's own frame: the trunk stands on the origin, 11 m from the crown.
  EXPECT_LT(std::hypot(byDefault["points"][0][0].get<double>(), byDefault["points"][0][2].get<double>()), 0.5);

  for (const std::string foot : {"11,-4", "centre"}) {
    SCOPED_TRACE(foot);
    const nlohmann::json moved = grow(away, {"--foot", foot});
    ASSERT_EQ(moved["points"].size(), reference["points"].size());
    ASSERT_EQ(moved["polygons"], reference["polygons"]);
    double farthest = 0.0;
    for (std::size_t i = 0; i < reference["points"].size(); ++i) {
      const nlohmann::json& a = reference["points"][i];
      const nlohmann::json& b = moved["points"][i];
      farthest = std::max({farthest, std::abs(b[0].get<double>() - 11.0 - a[0].get<double>()),
                           std::abs(b[1].get<double>() - a[1].get<double>()),
                           std::abs(b[2].get<double>() + 4.0 - a[2].get<double>())});
    }
    EXPECT_LT(farthest, 1e-4);
  }
  // Without --foot the crown is left as read: the same bytes as before.
  EXPECT_EQ(grow(atOrigin, {"--foot", "0,0"}), reference);
}

// A crown modelled Z-up grows, with --up z, the tree of the same crown Y-up,
// turned: every point and direction exactly, the right-handed quarter turn
// (x, y, z) → (x, −z, y) on the way out.
TEST_F(CrownPlacementTest, AZUpCrownGivesAZUpTree) {
  const fs::path yUp = crown("round.obj", testing::asIs);
  const fs::path zUp = crown("z-up.obj", testing::zUp);
  const nlohmann::json reference = grow(yUp, {});
  const nlohmann::json turned = grow(zUp, {"--up", "z"});
  ASSERT_EQ(turned["points"].size(), reference["points"].size());
  EXPECT_EQ(turned["polygons"], reference["polygons"]);
  const auto turnedBack = [](const nlohmann::json& p) {
    return nlohmann::json::array({p[0], p[2], -p[1].get<double>()});
  };
  for (std::size_t i = 0; i < reference["points"].size(); ++i) {
    ASSERT_EQ(turnedBack(turned["points"][i]), reference["points"][i]) << "point " << i;
  }
  const nlohmann::json& vectors = vectorsMap(reference);
  const nlohmann::json& turnedVectors = vectorsMap(turned);
  ASSERT_EQ(turnedVectors.size(), vectors.size());
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    ASSERT_EQ(turnedBack(turnedVectors[i][1]), vectors[i][1]) << "vector of point " << vectors[i][0];
  }
}

// Crowns whose extent suggests the other up axis are warned about, naming
// the file and the option; the tree is grown all the same.
TEST_F(CrownPlacementTest, ACrownThatLooksTurnedIsWarnedAbout) {
  const struct {
    const char* name;
    VertexChange change;
    const char* up;
    const char* warning;  // null: none
  } cases[] = {
      {"upright.obj", testing::asIs, "y", nullptr},
      {"below.obj", [](auto& x, auto& y, auto& z) { return "v " + x + " " + testing::negated(y) + " " + z; }, "y",
       "lies wholly below the ground (y -6.5 to -2.5); modelled with another axis up? try --up z"},
      {"z-up.obj", testing::zUp, "y",
       "the ground cuts through the crown (y -2 to 2) while it lies wholly on one side of z = 0 (z 2.5 to 6.5); "
       "modelled with another axis up? try --up z"},
      {"y-up.obj", testing::asIs, "z",
       "as turned by --up z (y -2 to 2) while it lies wholly on one side of z = 0 (z -6.5 to -2.5); modelled with "
       "another axis up? try --up y"},
      {"z-up-told.obj", testing::zUp, "z", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = crown(c.name, c.change);
    const testing::CommandRun r = testing::runCommand({"grow", file.string(), "--set", "branches=20", "--up", c.up, "-o",
                                     at("tree.obj"), "--module", GC_PLUGIN_PATH});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    if (c.warning) {
      EXPECT_THAT(r.err, HasSubstr("grovecraft: warning: " + file.string() + ": "));
      EXPECT_THAT(r.err, HasSubstr(c.warning));
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST_F(CrownPlacementTest, BadPlacementsAreRefused) {
  const fs::path file = write("crown.obj", "v 0 3 0\nv 1 3 0\nv 0 4 1\nf 1 2 3\n");
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--foot", "11"}, "grovecraft: --foot 11: expects X,Z (two numbers on the ground, as in 11,-4) or centre\n"},
      {{"--foot", "1,x"}, "grovecraft: --foot 1,x: expects X,Z"},
      {{"--foot", "1,2,3"}, "grovecraft: --foot 1,2,3: expects X,Z"},
      {{"--up", "x"}, "--up: x not in {y,z}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::vector<std::string> arguments = {"grow", file.string(), "-o", at("tree.obj"), "--module", GC_PLUGIN_PATH};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const testing::CommandRun r = testing::runCommand(arguments);
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(at("tree.obj")));
  }
}

}  // namespace
}  // namespace gc::cli

#endif
