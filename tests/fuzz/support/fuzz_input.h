#pragma once

// FuzzInput: the bytes of one fuzz input, taken from the front as the
// harness needs them. Past the end every read gives zeros, so that any input,
// however short, decodes to something.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace gc::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return next_ >= size_; }

  std::uint8_t byte() { return next_ < size_ ? data_[next_++] : 0; }

  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(byte()) << (8 * k);
    return value;
  }

  std::int16_t half() {
    const auto low = static_cast<std::uint16_t>(byte());
    const auto high = static_cast<std::uint16_t>(byte());
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }

  // Everything not read yet, as text.
  std::string_view rest() {
    const std::string_view text(reinterpret_cast<const char*>(data_) + next_, next_ < size_ ? size_ - next_ : 0);
    next_ = size_;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

inline float floatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline std::uint32_t bitsOfFloat(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Stops the run the way libFuzzer (and the replay) recognises a crash, with
// the reason on stderr.
[[noreturn]] inline void fault(std::string_view what) {
  std::fprintf(stderr, "fuzz fault: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace gc::fuzz
