/*
 * Escapes control bytes and backslashes in one pass; doubling the backslash keeps an escape
 * distinguishable from the same characters in the input.
 */
#include "modeler/printable_text.h"

namespace gc::modeler {

std::string printableText(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      // The byte 0x1B has the halves 1 and 11 and becomes \x1b.
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace gc::modeler
