#pragma once

#include <string>
#include <string_view>

namespace gc::modeler {

// text with every control byte (below 0x20, and 0x7F) written as \n, \r, \t
// or \xHH and every backslash doubled, so that a message quoting a file's
// bytes or a name cannot move the cursor, recolour or retitle the terminal
// that shows it. Other bytes, UTF-8 included, pass unchanged.
std::string printableText(std::string_view text);

}  // namespace gc::modeler
