#include "cli/memory_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/command_process.h"
#include "modeler/modeler_error.h"

namespace gc::cli {
namespace {

using ::testing::HasSubstr;

TEST(MemoryLimitTest, SizesTakeBinaryUnitsInEitherCase) {
  struct Case {
    const char* text;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {"4096", 4096},           {"1b", 1},
      {"64K", 64ull << 10},     {"512M", 512ull << 20},
      {"512mb", 512ull << 20},  {"4G", 4ull << 30},
      {"4GiB", 4ull << 30},     {"2t", 2ull << 40},
      {"16777215T", 16777215ull << 40},
  };
  for (const Case& c : cases) EXPECT_EQ(parseMemorySize(c.text), c.bytes) << c.text;
}

TEST(MemoryLimitTest, BadSizesAreRefusedSayingWhy) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"", "is not a size"},           {"M", "is not a size"},
      {"-1G", "is not a size"},        {"1.5G", "has an unknown unit"},
      {"4Q", "has an unknown unit"},   {"4 G", "has an unknown unit"},
      {"4GBB", "has an unknown unit"}, {"0M", "leaves no memory"},
      {"16777216T", "is too large"},   {"99999999999999999999", "is too large"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { parseMemorySize(c.text); },
                ::testing::ThrowsMessage<modeler::ModelerError>(HasSubstr(c.problem)))
        << c.text;
  }
}

TEST(MemoryLimitTest, TheDefaultIsHalfThePhysicalMemory) {
  const auto half = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) / 2 *
                    static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(defaultMemoryLimit(), half);
}

// A growth far beyond what the limit holds ends in the module's own error,
// not in the out-of-memory killer, and writes nothing. Sanitizer builds take
// no limit: their shadow memory needs the address space.
TEST(MemoryLimitTest, ARunawayGrowthFailsCleanlyWithinTheLimit) {
#if defined(GROVECRAFT_SANITIZED) || !defined(GC_COMMAND_PATH)
  GTEST_SKIP() << "no address-space limit in this build";
#else
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gc-memory-limit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // 20 million records fit in the machine but not in 256 MiB.
  for (const char* branches : {"branches=2000000000", "branches=20000000"}) {
    SCOPED_TRACE(branches);
    const std::string output = (folder / "tree.json").string();
    testing::CommandProcess command(GC_COMMAND_PATH, {"grow", GC_SOURCE_DIR "/samples/round.obj", "--set", branches,
                                                      "--max-memory", "256M", "-o", output});
    ASSERT_TRUE(command.started());
    const int status = command.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(command.error(), "grovecraft: build failed: Memory allocation error\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  std::filesystem::remove_all(folder);
#endif
}

}  // namespace
}  // namespace gc::cli
