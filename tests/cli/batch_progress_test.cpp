/*
 * Runs batchProgressText over a table of trees done, trees asked and seconds elapsed, and compares
 * the whole text of every row.
 */
#include "cli/batch_progress.h"

#include <gtest/gtest.h>

namespace gc::cli {
namespace {

TEST(BatchProgressTest, TreesDoneOfAskedWithTheTimeLeftAtThePaceSoFar) {
  // The time left is elapsed / done × (asked − done), rounded: 2.5 s × 99 = 247.5 s reads as 4 min
  // 8 s.
  const struct {
    std::size_t done;
    std::size_t asked;
    double elapsed;
    const char* text;
  } cases[] = {
      {0, 10, 5.0, "grovecraft: 0 of 10 trees"},  // no pace yet
      {1, 10, 2.0, "grovecraft: 1 of 10 trees, about 18 s left"},
      {3, 10, 1.0, "grovecraft: 3 of 10 trees, about 2 s left"},
      {9, 10, 0.9, "grovecraft: 9 of 10 trees, under 1 s left"},
      {1, 100, 2.5, "grovecraft: 1 of 100 trees, about 4 min 8 s left"},
      {10, 10, 7.0, "grovecraft: 10 of 10 trees"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(batchProgressText(c.done, c.asked, c.elapsed), c.text) << c.done << " of " << c.asked;
  }
}

}  // namespace
}  // namespace gc::cli
