#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace gc::modeler {

// When a mapped LayerArray asks the kernel for huge pages.
enum class HugePages {
  // From 16 MiB on: below that, the last, partly used huge page would cost
  // too much for an array that may be one of many short-lived ones.
  kWhenLarge,
  // From its first mapping on (1 MiB), its room in whole huge pages: for the
  // few arrays of a layer, which are filled once, then kept, and whose unused
  // room shrinkToFit gives back. A page fault costs about as much as
  // clearing the page, so one 2 MiB fault instead of 512 small ones is most
  // of the cost of filling them.
  kFromTheStart,
};

// LayerArray: a growable array of plain values, for the layer's big arrays.
//
// A small one is an ordinary heap block. A larger one is a mapping of its own
// that grows by remapping: the values are never copied, the old and the new
// block never both take memory, and only the pages written to are touched,
// so the peak is the size of the arrays rather than twice that while they
// double. A large one asks the kernel for huge pages, for fewer page faults
// (see HugePages). Mappings start on a huge-page boundary and stay on one
// when moved, so that huge pages fit them.
template <class T, HugePages kHugePages = HugePages::kWhenLarge>
class LayerArray {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  LayerArray() = default;
  LayerArray(const LayerArray& other) {
    append(other.begin(), other.end());
    shrinkToFit();
  }
  LayerArray(LayerArray&& other) noexcept { swap(other); }
  LayerArray& operator=(const LayerArray& other) {
    if (this != &other) {
      clear();
      append(other.begin(), other.end());
    }
    return *this;
  }
  LayerArray& operator=(LayerArray&& other) noexcept {
    LayerArray taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~LayerArray() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void clear() { size_ = 0; }
  // Gives a mapping's room beyond its values back to the system: the last,
  // partly used huge page is split and its unused part freed.
  void shrinkToFit() {
    if (mappedBytes_ == 0) return;
    const std::size_t bytes = std::max(kPage, (size_ * sizeof(T) + kPage - 1) / kPage * kPage);
    if (bytes >= mappedBytes_) return;
    if (::mremap(data_, mappedBytes_, bytes, 0) == MAP_FAILED) return;  // the room stays: no harm
    mappedBytes_ = bytes;
    capacity_ = bytes / sizeof(T);
  }
  void reserve(std::size_t count) {
    if (count > capacity_) reallocate(count);
  }

  // push_back and extend are inline wherever they are used: they are most
  // of the work of recording a value; growing is not.
  [[gnu::always_inline]] void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // value may be one of ours
      grow(size_ + 1);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    push_back(T{std::forward<Args>(args)...});
    return back();
  }

  void resize(std::size_t count) { resize(count, T{}); }
  void resize(std::size_t count, const T& value) {
    if (count == size_ + 1) return push_back(value);  // the common step, without a fill call
    if (count > size_) {
      const T copy = value;
      grow(count);
      std::fill(data_ + size_, data_ + count, copy);
    }
    size_ = count;
  }

  // Room for count more values at the end, which the caller then writes:
  // where the first goes.
  [[gnu::always_inline]] T* extend(std::size_t count) {
    grow(size_ + count);
    T* at = data_ + size_;
    size_ += count;
    return at;
  }

  // Appends [first, last), which must not be of this array.
  template <class Iterator>
  void append(Iterator first, Iterator last) {
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    grow(size_ + count);
    std::copy(first, last, data_ + size_);
    size_ += count;
  }

  friend bool operator==(const LayerArray& a, const LayerArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  void swap(LayerArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mappedBytes_, other.mappedBytes_);
  }

 private:
  static constexpr bool kHugeFromTheStart = kHugePages == HugePages::kFromTheStart;
  static constexpr std::size_t kPage = std::size_t{4} << 10;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kMapped = kHugeFromTheStart ? std::size_t{1} << 20 : std::size_t{256} << 10;
  static constexpr std::size_t kHuge = kHugeFromTheStart ? kMapped : std::size_t{16} << 20;
  static constexpr std::size_t kRoomStep = kHugeFromTheStart ? kHugePage : kPage;

  // Room for at least count values, doubling so that appends stay cheap.
  void grow(std::size_t count) {
    if (count > capacity_) reallocate(std::max(count, capacity_ * 2));
  }

  [[gnu::noinline]] void reallocate(std::size_t count) {
    std::size_t bytes = count * sizeof(T);
    // Once mapped, always mapped: a shrunk mapping grows as a mapping.
    if (mappedBytes_ == 0 && bytes < kMapped) {
      void* block = std::realloc(data_, bytes);
      if (!block) throw std::bad_alloc();
      data_ = static_cast<T*>(block);
      capacity_ = count;
      return;
    }
    bytes = (bytes + kRoomStep - 1) / kRoomStep * kRoomStep;
    void* block = nullptr;
    if (mappedBytes_ > 0) {
      // In place where the addresses after it are free; else moved to a
      // fresh aligned block, so that huge pages still fit it.
      block = ::mremap(data_, mappedBytes_, bytes, 0);
      if (block == MAP_FAILED) {
        void* target = mapAligned(bytes);
        block = ::mremap(data_, mappedBytes_, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (block == MAP_FAILED) {
          ::munmap(target, bytes);
          throw std::bad_alloc();
        }
      }
      adviseHuge(block, bytes);  // the new room takes the advice too
    } else {
      block = mapAligned(bytes);
      if (size_ > 0) std::memcpy(block, data_, size_ * sizeof(T));
      std::free(data_);
    }
    data_ = static_cast<T*>(block);
    mappedBytes_ = bytes;
    capacity_ = bytes / sizeof(T);
  }

  // A fresh mapping of bytes starting on a huge-page boundary.
  static void* mapAligned(std::size_t bytes) {
    const std::size_t span = bytes + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::size_t tail = start + span - (aligned + bytes);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    // Before the first value is written: a huge-page range that has
    // small pages stays in small pages.
    adviseHuge(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
  }

  // Advice only: without huge pages the block is still good memory.
  static void adviseHuge(void* block, std::size_t bytes) {
    if (bytes >= kHuge) ::madvise(block, bytes, MADV_HUGEPAGE);
  }

  void release() noexcept {
    if (mappedBytes_ > 0) {
      ::munmap(data_, mappedBytes_);
    } else {
      std::free(data_);
    }
    data_ = nullptr;
    size_ = capacity_ = mappedBytes_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mappedBytes_ = 0;  // of the mapping; 0 on the heap
};

}  // namespace gc::modeler
