#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace gc::modeler {

// LargeBlockAllocator: an allocator for the layer's big arrays. A block of 2
// MiB or more starts on a 2 MiB boundary and asks the kernel for huge pages,
// so a tree of a million points takes a few hundred page faults instead of
// tens of thousands, and fewer TLB misses when it is written. Smaller blocks
// come from operator new as usual.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;

  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    // Advice only: without huge pages the block is still good memory.
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(block);
  }

  void deallocate(T* block, std::size_t count) noexcept {
    if (count * sizeof(T) < kHugePage) {
      ::operator delete(block);
    } else {
      std::free(block);
    }
  }

  template <class U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// The layer's array of T.
template <class T>
using LayerArray = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace gc::modeler
