// Pooled nodes: links leave them to their pool, which destroys each node once;
// nodes made with new are deleted by their links as before.

#include "geometry/node_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gc {
namespace {

struct CountedNode {
  CountedNode() = default;
  CountedNode(const CountedNode&) = delete;
  CountedNode& operator=(const CountedNode&) = delete;
  ~CountedNode() {
    if (destroyed) ++*destroyed;
  }
  std::uint8_t pooled = 0;
  int* destroyed = nullptr;
  int value = 0;
  PooledLink<CountedNode> next;
};

TEST(NodePoolTest, PooledNodesStayPutAndGoWithThePool) {
  int destroyed = 0;
  std::vector<CountedNode*> made;
  {
    NodePool<CountedNode> pool;
    PooledLink<CountedNode> head(pool.make());
    CountedNode* tail = head.get();
    // Enough nodes for many blocks; each keeps its address and value.
    for (int i = 0; i < 40000; ++i) {
      tail->destroyed = &destroyed;
      tail->value = i;
      made.push_back(tail);
      tail->next.reset(pool.make());
      tail = tail->next.get();
    }
    tail->destroyed = &destroyed;
    for (int i = 0; i < 40000; i += 997) EXPECT_EQ(made[static_cast<std::size_t>(i)]->value, i);
    EXPECT_TRUE(made.front()->pooled);
    head.reset();
    EXPECT_EQ(destroyed, 0) << "a link leaves pooled nodes to the pool";
  }
  EXPECT_EQ(destroyed, 40001);
}

TEST(NodePoolTest, NodesMadeWithNewAreDeletedByTheirLinks) {
  int destroyed = 0;
  {
    NodePool<CountedNode> pool;
    PooledLink<CountedNode> pooled(pool.make());
    pooled->destroyed = &destroyed;
    // A heap node under a pooled one goes with the pool's node.
    pooled->next = std::make_unique<CountedNode>();
    pooled->next->destroyed = &destroyed;
    // A pooled node under a heap node stays when the heap node is deleted.
    auto heap = std::make_unique<CountedNode>();
    heap->destroyed = &destroyed;
    heap->next.reset(pool.make());
    heap->next->destroyed = &destroyed;
    heap.reset();
    EXPECT_EQ(destroyed, 1);
    pooled.reset();
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 4);
}

// Cleared and filled again, over fewer and more blocks than before (and once
// with the blocks past the first freed): every node is destroyed exactly
// once, and nodes made after a clear start fresh.
TEST(NodePoolTest, AClearedPoolDestroysItsNodesOnceAndMakesFreshOnes) {
  int destroyed = 0;
  int made = 0;
  {
    NodePool<CountedNode> pool;
    for (const int count : {1000, 10, 0, 5000, 64, 65}) {
      pool.clear();
      EXPECT_EQ(destroyed, made) << "before " << count;
      if (count == 0) pool.releaseUnused();
      for (int i = 0; i < count; ++i) {
        CountedNode* node = pool.make();
        EXPECT_EQ(node->value, 0);
        EXPECT_EQ(node->destroyed, nullptr);
        node->destroyed = &destroyed;
        node->value = i + 1;
        ++made;
      }
    }
  }
  EXPECT_EQ(destroyed, made);
}

}  // namespace
}  // namespace gc
