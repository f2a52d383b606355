#include "modeler/read_only_memory.h"

#include <link.h>

namespace gc::modeler {

ReadOnlySegments ReadOnlySegments::ofLoadedObjects() {
  ReadOnlySegments segments;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& ranges = static_cast<ReadOnlySegments*>(data)->ranges_;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          // A loaded segment without write permission; the one made read
          // only after relocation (RELRO) lies in a writable one and is not
          // taken.
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
          const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          ranges.emplace_back(start, start + segment.p_memsz);
        }
        return 0;
      },
      &segments);
  return segments;
}

bool ReadOnlySegments::hold(const void* address, std::size_t size) const {
  const auto first = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t end = first + size;
  if (end < first) return false;
  for (const auto& [start, stop] : ranges_) {
    if (first >= start && end <= stop) return true;
  }
  return false;
}

}  // namespace gc::modeler
