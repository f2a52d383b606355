/*
 * Checks which address ranges count as read-only: constants of a loaded object do, while writable
 * globals, the stack and the heap do not. The segments are gathered once, and each case then asks
 * about one range.
 */
#include "modeler/read_only_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace gc::modeler {
namespace {

const char readOnlyMemoryConstant[] = "GC_range";
char readOnlyMemoryWritable[] = "GC_range";

TEST(ReadOnlyMemoryTest, OnlyConstantsOfALoadedObjectAreReadOnly) {
  const auto heap = std::make_unique<char[]>(16);
  char stack[16] = "GC_range";
  struct Case {
    const char* what;
    const void* address;
    std::size_t size;
    bool readOnly;
  };
  // The literal's 9 bytes include its terminator. In the last case, start plus size overflows, so
  // an unchecked end would fall below the start.
  const Case cases[] = {
      {"a string literal", "GC_thick", 9, true},
      {"a constant array", readOnlyMemoryConstant, sizeof readOnlyMemoryConstant, true},
      {"a writable global array", readOnlyMemoryWritable, sizeof readOnlyMemoryWritable, false},
      {"the stack", stack, sizeof stack, false},
      {"the heap", heap.get(), 16, false},
      {"no address", nullptr, 1, false},
      {"a range wrapping round", readOnlyMemoryConstant, ~std::size_t{0}, false},
  };
  const ReadOnlySegments segments = ReadOnlySegments::ofLoadedObjects();
  for (const Case& c : cases) EXPECT_EQ(segments.hold(c.address, c.size), c.readOnly) << c.what;
}

}  // namespace
}  // namespace gc::modeler
