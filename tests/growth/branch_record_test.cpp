// Branch records and their paths.

#include "growth/branch_record.h"

#include <memory>

#include <gtest/gtest.h>

namespace gc {
namespace {

TEST(BranchRecord, AMillionNodePathIsDestroyedWithoutRecursion) {
  // A recursive destructor would overflow the stack long before the end.
  auto record = std::make_unique<BranchRecord>();
  record->head = std::make_unique<PathNode>();
  PathNode* last = record->head.get();
  for (int i = 0; i < 1000000; ++i) {
    last->next = std::make_unique<PathNode>();
    last = last->next.get();
  }
  record->tail = last;
  record.reset();
  SUCCEED();
}

TEST(BranchRecord, StartsFreeStandingWithNoPath) {
  const BranchRecord r;
  EXPECT_TRUE(r.freeStanding);
  EXPECT_FALSE(r.attached);
  EXPECT_FALSE(r.head);
  EXPECT_EQ(r.tail, nullptr);
  EXPECT_EQ(r.segmentsGrown, 0);
  EXPECT_EQ(r.crown, 0);
}

}  // namespace
}  // namespace gc
