#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace gc::modeler {

// ReadOnlySegments: the read-only segments of the loaded objects (a
// program's or library's constants and code), which nothing in the process
// writes to, as they are when taken.
class ReadOnlySegments {
 public:
  static ReadOnlySegments ofLoadedObjects();

  // Whether the bytes [address, address + size) lie in one of them.
  bool hold(const void* address, std::size_t size) const;

 private:
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges_;  // [start, end)
};

}  // namespace gc::modeler
