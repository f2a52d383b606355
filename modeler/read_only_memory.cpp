#include "modeler/read_only_memory.h"

#include <link.h>

#include <cstdint>

namespace gc::modeler {

bool inReadOnlySegment(const void* address, std::size_t size) {
  struct Query {
    std::uintptr_t first;
    std::uintptr_t end;
    bool found;
  } query{reinterpret_cast<std::uintptr_t>(address), reinterpret_cast<std::uintptr_t>(address) + size, false};
  if (query.end < query.first) return false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        Query& q = *static_cast<Query*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          // A loaded segment without write permission; the one made read
          // only after relocation (RELRO) lies in a writable one and is not
          // taken.
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
          const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (q.first >= start && q.end <= start + segment.p_memsz) {
            q.found = true;
            return 1;
          }
        }
        return 0;
      },
      &query);
  return query.found;
}

}  // namespace gc::modeler
