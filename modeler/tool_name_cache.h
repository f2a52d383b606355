#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "modeler/read_only_memory.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// ToolNameCache: what a name the tool passed stands for (a map, a surface, a
// tag value), found again by the name's address and type.
//
// A tool passes the same few names again and again, for every point and
// polygon, most often string constants. It may also reuse one buffer for
// different names, so a hit on a name in writable memory compares the text
// too, byte by byte as the cached copy goes: a byte of the tool's name is
// read only while all before it matched, so a shorter name is never read past
// its end. A name in a loaded object's read-only segment cannot change, so
// its address alone finds it: the segments are taken once, at the first name,
// for the life of the cache (one build; a tool does not unload its own
// constants while it builds).
template <class Value, std::size_t kSlots = 32>
class ToolNameCache {
  static_assert((kSlots & (kSlots - 1)) == 0, "slots are picked by a mask");

 public:
  // The value remembered for that name and type, or null.
  const Value* find(const char* name, GCTypeCode type) const {
    const Entry& entry = entries_[slot(name, type)];
    if (entry.address != name || entry.type != type || (!entry.constant && !sameText(entry.text, name))) {
      return nullptr;
    }
    return &entry.value;
  }

  void remember(const char* name, GCTypeCode type, Value value) {
    Entry& entry = entries_[slot(name, type)];
    entry.address = name;
    entry.type = type;
    entry.text = name;
    if (!segments_) segments_ = ReadOnlySegments::ofLoadedObjects();
    entry.constant = segments_->hold(name, entry.text.size() + 1);
    entry.value = value;
  }

 private:
  struct Entry {
    const char* address = nullptr;
    GCTypeCode type = 0;
    std::string text;
    bool constant = false;  // in read-only memory
    Value value{};
  };

  static std::size_t slot(const char* name, GCTypeCode type) {
    const auto address = reinterpret_cast<std::uintptr_t>(name);
    return (address ^ (address >> 7) ^ type) & (kSlots - 1);
  }

  static bool sameText(const std::string& text, const char* name) {
    const char* known = text.c_str();
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      if (name[i] != known[i]) return false;
    }
    return name[i] == '\0';
  }

  std::array<Entry, kSlots> entries_;
  std::optional<ReadOnlySegments> segments_;
};

}  // namespace gc::modeler
