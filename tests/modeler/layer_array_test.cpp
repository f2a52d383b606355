// The layer's growable array: values kept as it grows from a heap block into
// a mapping of its own and on, copies independent, moves emptying.

#include "modeler/layer_array.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

namespace gc::modeler {
namespace {

using Triple = std::array<double, 3>;

Triple tripleAt(std::size_t i) { return {static_cast<double>(i), 0.5 * static_cast<double>(i), -1.0}; }

TEST(LayerArrayTest, KeepsEveryValueAsItGrowsPastTheHeapAndThroughRemaps) {
  // 24-byte values do not divide a page: the mapping's edges fall inside one.
  // 12 MiB of them: a heap block, then a mapping remapped several times.
  constexpr std::size_t kCount = (std::size_t{12} << 20) / sizeof(Triple);
  LayerArray<Triple> triples;
  for (std::size_t i = 0; i < kCount; ++i) {
    triples.push_back(tripleAt(i));
    // An element of the array itself, pushed when the array must grow.
    if (triples.size() == triples.capacity()) triples.push_back(triples[0]);
  }
  std::size_t own = 0;
  for (std::size_t i = 0; i < triples.size(); ++i) {
    if (triples[i] == tripleAt(0) && i != 0) continue;  // a pushed copy of the first
    ASSERT_EQ(triples[i], tripleAt(own)) << "at " << i;
    ++own;
  }
  EXPECT_EQ(own, kCount);
}

TEST(LayerArrayTest, HugePagedArraysKeepTheirValuesThroughMovesAndShrinking) {
  // Two arrays grown in turn: each one's mapping is soon hemmed in by the
  // other's, so growing moves it. Then shrunk to their values, and grown on.
  using Ids = LayerArray<std::uint32_t, HugePages::kFromTheStart>;
  constexpr std::uint32_t kCount = (std::uint32_t{12} << 20) / sizeof(std::uint32_t);
  Ids rising;
  Ids falling;
  const auto expectAll = [&](std::uint32_t count) {
    ASSERT_EQ(rising.size(), count);
    ASSERT_EQ(falling.size(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(rising[i], i) << "at " << i;
      ASSERT_EQ(falling[i], ~i) << "at " << i;
    }
  };
  for (std::uint32_t i = 0; i < kCount; ++i) {
    rising.push_back(i);
    falling.push_back(~i);
  }
  expectAll(kCount);
  const std::size_t roomBefore = rising.capacity();
  rising.shrinkToFit();
  falling.shrinkToFit();
  EXPECT_LT(rising.capacity(), roomBefore);
  EXPECT_GE(rising.capacity(), rising.size());
  expectAll(kCount);
  for (std::uint32_t i = kCount; i < kCount + (1u << 20); ++i) {
    rising.push_back(i);
    falling.push_back(~i);
  }
  expectAll(kCount + (1u << 20));
  // A copy holds no more room than its values need.
  const Ids copy = rising;
  EXPECT_TRUE(copy == rising);
  EXPECT_LE(copy.capacity(), rising.size() + 4096 / sizeof(std::uint32_t));
}

TEST(LayerArrayTest, AMappingShrunkToAFewValuesGrowsAgain) {
  // As a layer reused for a much smaller tree, then a larger one.
  LayerArray<std::uint32_t, HugePages::kFromTheStart> ids;
  ids.resize(std::size_t{1} << 20, 7);
  ids.clear();
  ids.push_back(1);
  ids.shrinkToFit();
  for (std::uint32_t i = 2; i <= 100000; ++i) ids.push_back(i);
  ASSERT_EQ(ids.size(), 100000u);
  for (std::uint32_t i = 0; i < 100000; ++i) ASSERT_EQ(ids[i], i + 1) << "at " << i;
}

TEST(LayerArrayTest, ResizeFillsOnlyTheNewValuesAndAppendAddsARange) {
  LayerArray<std::uint8_t> bytes;
  bytes.resize(3, 7);
  bytes.resize(std::size_t{1} << 20, 1);  // into a mapping
  EXPECT_EQ(bytes[2], 7);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes.back(), 1);
  bytes.resize(2);
  bytes.resize(4);
  EXPECT_EQ(bytes[1], 7);
  EXPECT_EQ(bytes[2], 0) << "a value past a shrink is made anew";
  const std::array<std::uint8_t, 3> more{4, 5, 6};
  bytes.append(more.begin(), more.end());
  ASSERT_EQ(bytes.size(), 7u);
  EXPECT_EQ(bytes[6], 6);
}

TEST(LayerArrayTest, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
  for (const std::size_t count : {std::size_t{10}, std::size_t{1} << 20}) {  // on the heap, mapped
    LayerArray<std::uint32_t> original;
    for (std::uint32_t i = 0; i < count; ++i) original.push_back(i);
    LayerArray<std::uint32_t> copy = original;
    copy[0] = 99;
    EXPECT_EQ(original[0], 0u);
    EXPECT_EQ(copy.back(), count - 1);
    LayerArray<std::uint32_t> assigned;
    assigned.push_back(5);
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    LayerArray<std::uint32_t> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.size(), count);
    moved = std::move(assigned);
    EXPECT_EQ(moved[0], 99u);
  }
}

}  // namespace
}  // namespace gc::modeler
