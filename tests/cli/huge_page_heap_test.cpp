#include "cli/huge_page_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace gc::cli {
namespace {

// Whether the mapping that holds address is marked for huge pages ("hg"
// among its VmFlags).
[[maybe_unused]] bool inHugePageMapping(void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/smaps");
  bool holds = false;
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2) {
      holds = at >= start && at < end;
    } else if (holds && line.rfind("VmFlags:", 0) == 0) {
      return (" " + line + " ").find(" hg ") != std::string::npos;
    }
  }
  return false;
}

// The checks, in a process of their own: the heap is the allocator's,
// process-wide, and another test's builds leave it changed. The exit status
// is the number of the first check that failed.
[[maybe_unused]] int heapChecks() {
  if (inHugePageMapping(std::malloc(std::size_t{4} << 20))) return 1;  // not yet
  putHeapInHugePages();
  // Blocks larger than what the heap had free end in the new room: 20 MiB,
  // which the allocator would otherwise put in 4 KiB pages of a mapping of
  // its own, then a smaller one after it.
  static constexpr std::size_t kSizes[] = {std::size_t{20} << 20, std::size_t{600} << 10};
  for (const std::size_t bytes : kSizes) {
    // Its last byte: its start may be in the heap's old top.
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!inHugePageMapping(block + bytes - 1)) return 2;
  }
  return 0;
}

TEST(HugePageHeapDeathTest, BlocksAllocatedAfterwardsLieInHugePages) {
#ifdef GROVECRAFT_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator is their own";
#else
  // Run afresh from the start, not forked from this process and its heap.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(heapChecks()), ::testing::ExitedWithCode(0), "")
      << "1: marked before the call; 2: a block outside huge pages";
#endif
}

}  // namespace
}  // namespace gc::cli
