// Fixed digests of whole growths on the sample crowns: any change in the
// grown paths, including between release and sanitizer builds, shows here.

#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "growth/paths_report.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Grows one tree per sample crown from fixed parameters, builds a text report from the paths, the
// background top and the final generator state, and compares a 64-bit FNV-1a hash of that text
// with a recorded value. The hash XORs each byte in before multiplying, and the unsigned product
// wraps modulo 2^64. Swapping those two steps would change the recorded digests.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

struct DigestCase {
  const char* crown;
  const char* parameters;
  std::uint64_t digest;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a case as its
// crown and parameters.
void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.crown << " " << c.parameters; }

class GrowthDigest : public GrowthTest, public ::testing::WithParamInterface<DigestCase> {};

TEST_P(GrowthDigest, SampleCrownsGrowTheRecordedTrees) {
  const DigestCase& c = GetParam();
  FakeMesh mesh;
  loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / c.crown, mesh);
  ToolInstance instance = kDefaultToolInstance;
  applyParameters(nlohmann::json::parse(c.parameters), instance, c.parameters);
  captureBackground(mesh, instance, lastGrowth);
  // The start state has no effect: each case grows from a nonzero seed, which restarts the
  // generator.
  RandomSource generator(0);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const std::string report = pathsReport(lastGrowth.branches, instance.backgroundTop, generator.state());
  // On failure the message gives the new digest in hexadecimal, the form used in the table below.
  EXPECT_EQ(fnv1a(report), c.digest) << std::hex << fnv1a(report);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, GrowthDigest,
    ::testing::Values(DigestCase{"round.obj", "{}", 0x2fb66ed9ebe454d1ull},
                      DigestCase{"tall.obj",
                                 R"({"trunks": 2, "sortBranches": 1, "trunkThickType": 1, "trunkInfluence": 1,
                                     "subSegments": 3, "tipSpacingTest": 1, "randomSeed": 99, "branches": 200})",
                                 0x2d688b7f35ff7ad9ull},
                      DigestCase{"broad.obj",
                                 R"({"segments": 5, "lastForkDistance": 0.3, "normalsInfluence": 1.0,
                                     "branchBend": -0.2, "trunkInfluence": 0, "randomSeed": -3})",
                                 0x7bf6cc7efdb2daadull}),
    [](const ::testing::TestParamInfo<DigestCase>& param) {
      // "round.obj" becomes the test name "round". Names must be unique within a suite, so a
      // second case on the same crown needs another naming scheme.
      const std::string crown = param.param.crown;
      return crown.substr(0, crown.find('.'));
    });

}  // namespace
}  // namespace gc::testing
