// Seed lists of --seeds and the {seed} pattern of file names.

#include "cli/batch_seeds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::cli {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The order is that of the list, not of the numbers: 9,2-3 gives 9, 2, 3. A minus can be a sign or
// a range mark, so -3--1 runs from -3 to -1 and -2-1 from -2 to 1.
TEST(BatchSeedsTest, ListsAndRangesGiveTheSeedsInOrder) {
  const struct {
    const char* text;
    std::vector<std::int32_t> seeds;
  } cases[] = {
      {"7", {7}},
      {"1-5", {1, 2, 3, 4, 5}},
      {"3,7,9", {3, 7, 9}},
      {"1-5,10", {1, 2, 3, 4, 5, 10}},
      {"9,2-3", {9, 2, 3}},
      {" 4 , 6-7 ", {4, 6, 7}},
      {"-3--1,0", {-3, -2, -1, 0}},
      {"-2-1", {-2, -1, 0, 1}},
      {"5-5", {5}},
      {"1-3,2,3-4", {1, 2, 3, 4}},  // a seed twice is grown once
      {"2147483646-2147483647", {2147483646, 2147483647}},
      {"-2147483648", {-2147483648}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ElementsAreArray compares in order, so a sorted result would fail the row 9,2-3.
    EXPECT_THAT(parseSeedList(c.text), ElementsAreArray(c.seeds));
  }
}

TEST(BatchSeedsTest, BadListsAreRefusedNamingTheItem) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "--seeds: the list is empty"},
      {"  ", "--seeds: the list is empty"},
      {"1,,2", "an empty item"},
      {"1,", "an empty item"},
      {"x", "'x': not a seed or a range"},
      {"1-", "'1-': not a seed or a range"},
      {"1-2-3", "'1-2-3': not a seed or a range"},
      {"1.5", "'1.5': not a seed or a range"},
      {"+3", "'+3': not a seed"},
      {"5-1", "'5-1': a range runs upwards, as in 1-5"},
      {"2147483648", "must lie between -2147483648 and 2147483647"},
      {"1-200000", "more than 100000 seeds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseSeedList(c.text);
      // A list that is accepted throws nothing and would pass unnoticed; this marks the row as
      // failed and lets the remaining rows run.
      ADD_FAILURE() << "accepted";
    } catch (const modeler::ModelerError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

// The match is exact and case-sensitive: {Seed}, {seeds} and an unclosed {seed stay as they are. A
// negative seed keeps its sign, so -{seed} with -12 becomes --12.
TEST(BatchSeedsTest, TheSeedReplacesEveryPatternAndNothingElse) {
  EXPECT_TRUE(hasSeedPattern("forest/tree-{seed}.glb"));
  EXPECT_FALSE(hasSeedPattern("forest/tree-{Seed}.glb"));
  EXPECT_EQ(nameForSeed("forest/tree-{seed}.glb", 7), "forest/tree-7.glb");
  EXPECT_EQ(nameForSeed("{seed}/{seed}-{seed}", -12), "-12/-12--12");
  EXPECT_EQ(nameForSeed("$(rm -rf x) {seeds} {seed", 3), "$(rm -rf x) {seeds} {seed");
  EXPECT_EQ(nameForSeed("", 3), "");
}

}  // namespace
}  // namespace gc::cli
