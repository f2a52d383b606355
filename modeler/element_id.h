#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace gc::modeler {

static_assert(sizeof(void*) == 8, "element identifiers pack kind, layer and index into a pointer");

// An element identifier handed to the tool packs the element's kind (top
// byte), its background layer (next 24 bits, 0 in the foreground) and its
// index + 1 (low 32 bits), so that none is null.
enum class ElementKind : std::uint64_t { kBackgroundPoint = 1, kBackgroundPolygon, kForegroundPoint, kForegroundPolygon };

struct Element {
  ElementKind kind;
  std::size_t layer;
  std::size_t index;
};

inline void* makeElementId(ElementKind kind, std::size_t layer, std::size_t index) {
  const std::uint64_t bits = (static_cast<std::uint64_t>(kind) << 56) | (static_cast<std::uint64_t>(layer) << 32) |
                             (static_cast<std::uint64_t>(index) + 1);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits));
}

inline std::optional<Element> decodeElementId(const void* id) {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
  const std::uint64_t kind = bits >> 56;
  const std::uint64_t low = bits & 0xFFFFFFFFu;
  if (kind < 1 || kind > 4 || low == 0) return std::nullopt;
  return Element{static_cast<ElementKind>(kind), static_cast<std::size_t>((bits >> 32) & 0xFFFFFFu),
                 static_cast<std::size_t>(low - 1)};
}

// The index of a foreground element of that kind, in one subtraction: any
// other identifier (another kind, a background layer, null, a made-up one)
// comes out at 2^32 or more, or wraps round to near 2^64, so a single
// `index < count` check refuses it.
inline std::uint64_t foregroundIndex(const void* id, ElementKind kind) {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
  return bits - ((static_cast<std::uint64_t>(kind) << 56) + 1);
}

}  // namespace gc::modeler
