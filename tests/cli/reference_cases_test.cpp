// Every reference case, grown by the command through the loadable module,
// gives the reference skeleton layer and grown paths bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"

#ifdef GC_PLUGIN_PATH

namespace gc::cli {
namespace {

namespace fs = std::filesystem;

// Turns the folders under kVectors into parameterised tests: caseNames supplies the names, SetUp
// gives the running case an empty scratch folder, and the test calls the command in-process to
// write its two files there. Those files and the stored ones are parsed and handed to
// firstDifference, which walks both trees together and returns the path of the first mismatch, or
// an empty string. A failure therefore prints one place and two values instead of two whole trees.
const fs::path kVectors = fs::path(GC_SOURCE_DIR) / "tests" / "data" / "vectors";

nlohmann::json readJson(const fs::path& path) {
  std::ifstream in(path);
  // A file that cannot be opened is reported with its path here; parse then throws on the empty
  // input, so the test ends instead of comparing nothing.
  EXPECT_TRUE(in) << path;
  return nlohmann::json::parse(in);
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kVectors)) {
    // Loose files, such as the shared crown-*.obj, are not cases. The sort below is needed because
    // directory_iterator gives no fixed order.
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN that has the same bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The path of the first value where two JSON trees differ ("" when none);
// numbers compare as the doubles they parse to, bit for bit.
std::string firstDifference(const nlohmann::json& got, const nlohmann::json& want, const std::string& at) {
  // Numbers come before the type check because the parser gives 1 and 1.0 different types; as
  // doubles they match. Two integers skip the conversion, since a double cannot tell 2^53 from
  // 2^53 + 1.
  if (want.is_number() && got.is_number()) {
    if (want.is_number_float() || got.is_number_float()) {
      return sameBits(got.get<double>(), want.get<double>()) ? "" : at + ": " + got.dump() + " != " + want.dump();
    }
    return got == want ? "" : at + ": " + got.dump() + " != " + want.dump();
  }
  if (got.type() != want.type()) return at + ": " + got.dump() + " != " + want.dump();
  if (want.is_array()) {
    if (got.size() != want.size()) {
      return at + ": " + std::to_string(got.size()) + " entries, expected " + std::to_string(want.size());
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
      const std::string d = firstDifference(got[i], want[i], at + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
    return "";
  }
  if (want.is_object()) {
    // Only the expected keys are walked, so a key found in got alone makes no difference, while
    // arrays must agree in length. The contains check has to come first: got is const, and [] on a
    // const object must not be given a missing key.
    for (const auto& [key, value] : want.items()) {
      if (!got.contains(key)) return at + "." + key + ": missing";
      const std::string d = firstDifference(got[key], value, at + "." + key);
      if (!d.empty()) return d;
    }
    return "";
  }
  return got == want ? "" : at + ": " + got.dump() + " != " + want.dump();
}

class ReferenceCases : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The process id and case name keep cases running in parallel apart; remove_all clears what an
    // earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() / ("gc-reference-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_P(ReferenceCases, CommandGrowsTheReferenceTree) {
  const fs::path dir = kVectors / GetParam();
  // A case's own crown.obj, else the shared crown named by its first word.
  fs::path crownFile = dir / "crown.obj";
  // A case named "round-tall", say, has its dash at 5 and takes crown-round.obj; without a dash,
  // substr keeps the whole name.
  if (!fs::exists(crownFile)) crownFile = kVectors / ("crown-" + GetParam().substr(0, GetParam().find('-')) + ".obj");
  const std::string crown = crownFile.string();
  const fs::path layer = folder_ / "layer.json";
  const fs::path paths = folder_ / "paths.json";
  const std::vector<std::string> arguments = {"grovecraft", "grow", crown, "--params", (dir / "params.json").string(),
                                              "-o", layer.string(), "--paths", paths.string(), "--module",
                                              GC_PLUGIN_PATH};
  std::vector<const char*> argv;
  // argv only borrows these pointers, so arguments must stay unchanged until the command returns.
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ASSERT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), nullptr, out, err, false), 0) << err.str();

  const nlohmann::json wantLayer = readJson(dir / "layer.json");
  const nlohmann::json gotLayer = readJson(layer);
  // gotLayer is not const, so a missing "points" turns into null here and is reported as a type
  // difference.
  EXPECT_EQ(firstDifference(gotLayer["points"], wantLayer["points"], "points"), "");
  EXPECT_EQ(firstDifference(gotLayer["polygons"], wantLayer["polygons"], "polygons"), "");

  nlohmann::json wantPaths = readJson(dir / "paths.json");
  wantPaths.erase("drawsAfterGrowth");  // not part of the dump: the tests of the growth count the draws
  EXPECT_EQ(firstDifference(readJson(paths), wantPaths, "paths"), "");
}

INSTANTIATE_TEST_SUITE_P(AllCases, ReferenceCases, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and they must stay unique: folders differing only in - against
                           // _ would clash.
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace gc::cli

#endif
