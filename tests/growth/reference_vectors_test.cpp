// Every reference case grows bit for bit the paths of the independent
// implementation, with the same generator state and number of draws after it.

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Captures and grows each stored case, then checks the crown's top, the records, the generator's
// state and the number of draws against the case's paths.json. PathsComparer walks the records and
// their nodes and stops at the first mismatch: a failed check writes difference_ and returns
// false, which ends each && chain on the way up to compare. The message takes its place from
// where_, so where_ has to be set before the fields of a record or node are checked. Numbers are
// shown with 17 significant digits, enough to tell any two different finite doubles apart.
std::string show(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// Stricter than ==, which takes 0.0 and -0.0 as equal, and it lets a NaN match a NaN of the same
// bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first difference between the grown records and the expected ones, or "".
class PathsComparer {
 public:
  // Keeps a reference, so the growth must outlive the comparer.
  explicit PathsComparer(const GrownBranches& grown) : grown_(grown) {}

  std::string compare(const nlohmann::json& expected) {
    const auto& records = expected.at("records");
    // Equal counts are needed before the loop, which indexes both lists with the same i.
    if (static_cast<size_t>(grown_.count) != records.size()) {
      return "record count " + std::to_string(grown_.count) + ", expected " + std::to_string(records.size());
    }
    for (size_t i = 0; i < records.size(); ++i) {
      where_ = "record " + std::to_string(i);
      if (!compareRecord(grown_.records[i], records[i])) return difference_;
    }
    return "";
  }

 private:
  // Returns false in every case, so that a check can record the mismatch and report it in one
  // return statement.
  bool fail(const std::string& field, const std::string& got, const std::string& want) {
    difference_ = where_ + " " + field + ": got " + got + ", expected " + want;
    return false;
  }
  bool real(const std::string& field, double got, const nlohmann::json& want) {
    if (sameBits(got, want.get<double>())) return true;
    return fail(field, show(got), show(want.get<double>()));
  }
  bool vec(const std::string& field, const Vec3& got, const nlohmann::json& want) {
    return real(field + ".x", got.x, want.at(0)) && real(field + ".y", got.y, want.at(1)) &&
           real(field + ".z", got.z, want.at(2));
  }
  // For integers and flags, where == is exact; T must be a type std::to_string accepts.
  template <class T>
  bool exact(const std::string& field, T got, const nlohmann::json& want) {
    if (got == want.get<T>()) return true;
    return fail(field, std::to_string(got), want.dump());
  }

  bool compareRecord(const BranchRecord& r, const nlohmann::json& e) {
    if (!(exact("freeStanding", r.freeStanding, e.at("freeStanding")) &&
          exact("attached", r.attached, e.at("attached")) && exact("crown", r.crown, e.at("crown")) &&
          exact("segmentsGrown", r.segmentsGrown, e.at("segmentsGrown")) && real("step", r.step, e.at("step")) &&
          real("thickness", r.thickness, e.at("thickness")) &&
          real("centreFraction", r.centreFraction, e.at("centreFraction")) &&
          vec("tipNormal", r.tipNormal, e.at("tipNormal")) && vec("direction", r.direction, e.at("direction")))) {
      return false;
    }
    // The node loop overwrites where_, so the record's own label is kept here and put back before
    // the length and tail checks.
    const std::string record = where_;
    const auto& path = e.at("path");
    size_t k = 0;
    const PathNode* node = r.head.get();
    // Ends with the shorter of the two paths, so neither is read past its end; unequal lengths are
    // caught after the loop.
    for (; node && k < path.size(); node = node->next.get(), ++k) {
      where_ = record + " node " + std::to_string(k);
      const auto& n = path[k];
      if (!(vec("position", node->position, n.at("position")) && vec("direction", node->direction, n.at("direction")) &&
            real("thickness", node->thickness, n.at("thickness")) &&
            exact("stepIndex", node->stepIndex, n.at("stepIndex")) &&
            exact("joinCount", node->joinCount, n.at("joinCount")))) {
        return false;
      }
      const auto& side = n.at("sideBranch");
      // The file stores a side branch as a record index, while the node holds a pointer into the
      // records array. Subtracting the array's start turns one into the other: a pointer to
      // records[3] gives 3. No side branch is -1 here and null in the file.
      const long got = node->sideBranch ? static_cast<long>(node->sideBranch - grown_.records.get()) : -1;
      const long want = side.is_null() ? -1 : side.get<long>();
      if (got != want) return fail("sideBranch", std::to_string(got), side.dump());
    }
    where_ = record;
    // A node left over means the grown path is longer, and k short of the size means it is
    // shorter. With 5 nodes against 3 expected, k stops at 3 with the fourth node in hand, and the
    // chain is then counted afresh for the message.
    if (node || k != path.size()) {
      size_t length = 0;
      for (const PathNode* m = r.head.get(); m; m = m->next.get()) ++length;
      return fail("path length", std::to_string(length), std::to_string(path.size()));
    }
    // The tail is not compared with the expected data; it only has to exist and have nothing after
    // it.
    if (r.tail == nullptr || r.tail->next) return fail("tail", "not the last node", "the last node");
    return true;
  }

  const GrownBranches& grown_;
  std::string where_;
  std::string difference_;
};

class ReferenceVectors : public GrowthTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReferenceVectors, GrowsTheReferencePaths) {
  ReferenceCase c = loadReferenceCase(GetParam());
  const auto expected = readJsonFile(referenceCaseDir(GetParam()) / "paths.json");
  captureBackground(*c.mesh, c.instance, lastGrowth);
  // This seed does not decide the result: the draws are counted from the instance's randomSeed
  // below, and the paths report test expects the same final state after starting from 1.
  RandomSource generator(12345);

  ASSERT_EQ(growInto(lastGrowth, c.instance, generator), 0);

  EXPECT_TRUE(sameBits(c.instance.backgroundTop, expected.at("backgroundTop").get<double>()))
      << show(c.instance.backgroundTop);
  // An empty string means no difference, so a failure prints the first mismatch with its record
  // and node.
  EXPECT_EQ(PathsComparer(lastGrowth.branches).compare(expected), "");
  EXPECT_EQ(generator.state(), expected.at("stateAfterGrowth").get<std::uint32_t>());
  EXPECT_EQ(drawsSinceSeed(c.instance.randomSeed, generator.state(), 10000000),
            expected.at("drawsAfterGrowth").get<std::int64_t>());
}

// Makes one test per case, named after it. Test names may hold only letters, digits and
// underscores, so "sphere-crooked" becomes "sphere_crooked"; two cases that differ only in that
// character would clash.
INSTANTIATE_TEST_SUITE_P(AllCases, ReferenceVectors, ::testing::ValuesIn(referenceCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace gc::testing
