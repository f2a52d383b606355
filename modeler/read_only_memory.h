#pragma once

#include <cstddef>

namespace gc::modeler {

// Whether the bytes [address, address + size) lie in one read-only segment
// of a loaded object (a program's or library's constants and code), which
// nothing in the process writes to.
bool inReadOnlySegment(const void* address, std::size_t size);

}  // namespace gc::modeler
