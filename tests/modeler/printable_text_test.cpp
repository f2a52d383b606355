#include "modeler/printable_text.h"

#include <gtest/gtest.h>

namespace gc::modeler {
namespace {

TEST(PrintableTextTest, EscapesControlBytesAndBackslashesOnly) {
  const struct {
    std::string_view text;
    const char* printed;
  } cases[] = {
      {"plain oak.obj", "plain oak.obj"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string_view("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"C:\\x1b", "C:\\\\x1b"},  // a backslash in the text cannot pose as an escape
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.text), c.printed) << c.printed;
}

}  // namespace
}  // namespace gc::modeler
