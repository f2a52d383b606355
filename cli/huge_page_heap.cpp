#include "cli/huge_page_heap.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__GLIBC__) && !defined(GROVECRAFT_SANITIZED)
#include <malloc.h>
#endif

namespace gc::cli {

#if defined(__GLIBC__) && !defined(GROVECRAFT_SANITIZED)

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::size_t kLargestRoom = std::size_t{256} << 20;
// The allocator's largest threshold for a mapping of its own.
constexpr int kOwnMappingFrom = 32 << 20;
// More than the room, so that freeing never hands the room back piecemeal.
constexpr int kTrimFrom = 512 << 20;

// The room to take: a sixteenth of the address-space limit, so that a tight
// --max-memory keeps nearly all of it for the build.
std::size_t roomWithin() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kLargestRoom;
  return std::min<std::size_t>(kLargestRoom, static_cast<std::size_t>(limit.rlim_cur / 16));
}

}  // namespace

void putHeapInHugePages() {
  static bool done = false;
  if (std::exchange(done, true)) return;
  const std::size_t room = roomWithin();
  if (room < 2 * kHugePage) return;
  if (::mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom) == 0 || ::mallopt(M_TRIM_THRESHOLD, kTrimFrom) == 0 ||
      ::mallopt(M_TOP_PAD, static_cast<int>(room)) == 0) {
    return;
  }
  // An allocation larger than the heap's free top makes the allocator extend
  // the heap, by the room on top of it; freed, the room stays as the top.
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  void* extension = std::malloc(::mallinfo2().keepcost + (std::size_t{8} << 20));
  // Seen as used, so that the compiler keeps the pair.
  asm volatile("" : : "r"(extension) : "memory");
  std::free(extension);
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::uintptr_t start = (before + kHugePage - 1) / kHugePage * kHugePage;
  // Advice only: refused, or the heap not extended (the system gave a
  // mapping instead), the memory is still good in small pages.
  if (after > start) ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

#else

void putHeapInHugePages() {}

#endif

}  // namespace gc::cli
