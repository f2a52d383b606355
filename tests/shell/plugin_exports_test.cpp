// The loadable module must export its descriptor and nothing else, so that
// no module symbol can clash with the host's or another module's.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the test's size check then reports.
std::vector<char> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A read that would pass the end of the image gives a zero-filled value. It copies bytes because
// the offset need not be aligned for T.
template <class T>
T readAt(const std::vector<char>& image, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= image.size()) std::memcpy(&value, image.data() + offset, sizeof(T));
  return value;
}

// Names of the symbols the dynamic symbol table defines (64-bit ELF).
std::vector<std::string> definedDynamicSymbols(const std::vector<char>& image) {
  std::vector<std::string> names;
  const auto header = readAt<Elf64_Ehdr>(image, 0);
  for (int i = 0; i < header.e_shnum; ++i) {
    const auto section = readAt<Elf64_Shdr>(image, header.e_shoff + static_cast<std::size_t>(i) * header.e_shentsize);
    // The entry size is a divisor below, so zero has to be skipped.
    if (section.sh_type != SHT_DYNSYM || section.sh_entsize == 0) continue;
    // For a dynamic symbol table, sh_link is the index of the section holding its names.
    const auto strings =
        readAt<Elf64_Shdr>(image, header.e_shoff + static_cast<std::size_t>(section.sh_link) * header.e_shentsize);
    // Entry 0 of an ELF symbol table is reserved, so counting starts at 1.
    for (std::size_t s = 1; s < section.sh_size / section.sh_entsize; ++s) {
      const auto symbol = readAt<Elf64_Sym>(image, section.sh_offset + s * section.sh_entsize);
      // Undefined symbols are imports and local ones cannot be linked against, so neither counts
      // as an export.
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      const std::size_t name = strings.sh_offset + symbol.st_name;
      if (name >= image.size()) continue;
      // The length is bounded by the rest of the image in case a name has no terminator.
      names.emplace_back(image.data() + name, strnlen(image.data() + name, image.size() - name));
    }
  }
  return names;
}

TEST(PluginExportsTest, OnlyTheDescriptorIsExported) {
  const std::vector<char> image = readFile(GC_PLUGIN_PATH);
  ASSERT_GE(image.size(), sizeof(Elf64_Ehdr)) << GC_PLUGIN_PATH << " could not be read";
  ASSERT_EQ(std::memcmp(image.data(), ELFMAG, SELFMAG), 0) << GC_PLUGIN_PATH << " is not an ELF file";
  ASSERT_EQ(image[EI_CLASS], ELFCLASS64);
  EXPECT_EQ(definedDynamicSymbols(image), std::vector<std::string>{"_mod_descrip"});
}

}  // namespace
