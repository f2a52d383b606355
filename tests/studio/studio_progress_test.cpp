/*
 * Feeds progress bars as text into one object's stream and checks the counts its snapshot reads
 * from them, through one build and into the start of the next.
 */
#include "studio/server/studio_progress.h"

#include <gtest/gtest.h>

namespace gc::cli {
namespace {

TEST(StudioProgress, ReadsTheCountsOfEachFlushedBar) {
  StudioProgress progress;
  progress.begin();
  progress.stream() << "\rRandomising positions... [###      ] 3/154" << std::flush;
  nlohmann::json now = progress.snapshot();
  EXPECT_TRUE(now["building"]);
  EXPECT_EQ(now["done"], 3);
  EXPECT_EQ(now["total"], 154);
  // The next bar replaces the line; a cleared line keeps the last counts.
  progress.stream() << "\rRandomising positions... [#########] 150/154" << std::flush;
  progress.stream() << "\r\033[K" << std::flush;
  now = progress.snapshot();
  EXPECT_EQ(now["done"], 150);
  progress.end();
  now = progress.snapshot();
  EXPECT_FALSE(now["building"]);
  EXPECT_EQ(now["elapsedMs"], 0.0);
  progress.begin();
  // A new begin clears the counts: the 154 of the build before is gone.
  EXPECT_EQ(progress.snapshot()["total"], 0);
}

}  // namespace
}  // namespace gc::cli
