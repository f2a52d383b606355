/*
 * Writes JSON values as one line of text, with its own number format for doubles. jsonText walks
 * the value recursively and hands each floating-point number to realText, a wrapper around
 * realChars, which takes the shortest scientific digits and places the decimal point itself.
 */
#include "modeler/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gc::modeler {

std::size_t realChars(double value, char* out) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return 4;
  }
  char scientific[kLongestReal];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const char* e = std::find(static_cast<const char*>(scientific), end, 'e');
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so the plus is stepped over.
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  if (exponent < -4 || exponent >= 16) {
    // The text already has an exponent: 1e16 is written 1e+16.
    std::memcpy(out, scientific, static_cast<std::size_t>(end - scientific));
    return static_cast<std::size_t>(end - scientific);
  }
  const bool negative = scientific[0] == '-';
  char digits[kLongestReal];
  std::size_t count = 0;
  for (const char* c = scientific + (negative ? 1 : 0); c < e; ++c) {
    if (*c != '.') digits[count++] = *c;
  }
  std::size_t length = 0;
  if (negative) out[length++] = '-';
  const auto put = [&](const char* text, std::size_t n) {
    std::memcpy(out + length, text, n);
    length += n;
  };
  if (exponent < 0) {
    // For 0.00123 the digits are 123 and the exponent is -3, so two zeros follow the point.
    put("0.", 2);
    for (int z = 0; z < -exponent - 1; ++z) out[length++] = '0';
    put(digits, count);
  } else {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // 1500 has digits 15 and exponent 3, so whole is 4 and two zeros and .0 are added; 1234.5 has
    // more digits than whole and is split after the fourth.
    if (count <= whole) {
      put(digits, count);
      for (std::size_t z = count; z < whole; ++z) out[length++] = '0';
      put(".0", 2);
    } else {
      put(digits, whole);
      out[length++] = '.';
      put(digits + whole, count - whole);
    }
  }
  return length;
}

std::string realText(double value) {
  char text[kLongestReal];
  return std::string(text, realChars(value, text));
}

namespace {

void append(std::string& out, const nlohmann::ordered_json& value) {
  if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ", ";
      first = false;
      append(out, element);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, element] : value.items()) {
      if (!first) out += ", ";
      first = false;
      out += nlohmann::ordered_json(key).dump();
      out += ": ";
      append(out, element);
    }
    out += '}';
  } else if (value.is_number_float()) {
    // Goes through realText so that numbers here match those written with realChars.
    out += realText(value.get<double>());
  } else {
    // Strings escaped, integers, booleans and null as nlohmann writes them.
    out += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
}

}  // namespace

std::string jsonText(const nlohmann::ordered_json& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace gc::modeler
