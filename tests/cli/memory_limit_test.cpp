/*
 * Checks how a memory size is read from text, which limit applies by default, and that the command
 * ends with its own error when a tree outgrows its limit. The first tests call parseMemorySize and
 * defaultMemoryLimit directly. The others start the command as a process of its own, wait for it,
 * and then read its exit status and error text. The two that grow trees write to a folder named
 * after the process id, so parallel runs don't meet and an empty folder shows that nothing was
 * left behind.
 */
#include "cli/memory_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_process.h"
#include "cli/grow_command.h"
#include "modeler/modeler_error.h"

namespace gc::cli {
namespace {

using ::testing::HasSubstr;

TEST(MemoryLimitTest, SizesTakeBinaryUnitsInEitherCase) {
  struct Case {
    const char* text;
    std::uint64_t bytes;
  };
  // The last row is the largest whole number of T that fits: 16777215 is 2^24 - 1, and times 2^40
  // that is 2^64 - 2^40. One more would be 2^64, which 64 bits can't hold; the test below has it
  // refused.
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
  // A text without a leading digit is no size at all, while anything odd after the digits counts
  // as the unit, as in 1.5G or 4 G. The last row is too large before any unit applies, since it
  // exceeds 2^64 on its own.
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
  // Halves the page count before multiplying, which matters for an odd count: 5 pages of 4096
  // bytes give 2 * 4096 = 8192, not 10240. The expected value must round the same way as the
  // limit.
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
    // A process ended by the system shows up as a signal here, not as an exit status, so this has
    // to be checked before WEXITSTATUS means anything.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(command.error(), "grovecraft: build failed: Memory allocation error\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  std::filesystem::remove_all(folder);
#endif
}

// The budget is the whole batch's: four workers under 1 GiB get a quarter
// each, so that a runaway tree fails in every one of them long before 1 GiB.
TEST(MemoryLimitTest, ABatchsWorkersShareItsBudget) {
#if defined(GROVECRAFT_SANITIZED) || !defined(GC_COMMAND_PATH)
  GTEST_SKIP() << "no address-space limit in this build";
#else
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gc-memory-budget-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Four seeds with four jobs keep all four workers growing at once, each on a tree too large for
  // its share.
  testing::CommandProcess command(
      GC_COMMAND_PATH, {"grow", GC_SOURCE_DIR "/samples/round.obj", "--set", "subSegments=1000000", "--set",
                        "renderType=Polygonal", "--seeds", "1-4", "--jobs", "4", "--max-memory", "1G", "-o",
                        (folder / "t-{seed}.glb").string()});
  ASSERT_TRUE(command.started());
  const int status = command.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  for (const char* seed : {"1", "2", "3", "4"}) {
    EXPECT_THAT(command.error(), HasSubstr(std::string("grovecraft: seed ") + seed +
                                           ": build failed: Memory allocation error\n"));
  }
  // A quarter of 1 GiB is 256 MiB. The bound of 512 * 1024 kilobytes is twice that, yet still half
  // the budget, so a worker that was given the whole gibibyte would be noticed.
  EXPECT_LT(command.peakResidentKilobytes(), 512 * 1024) << "a worker took more than its share";
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
#endif
}

// Every command that grows trees takes the budget and the import time limit;
// the studio's, which the command hands to the studio's own program, too.
TEST(MemoryLimitTest, GrowingCommandsTakeTheBudgetAndTheImportTimeLimit) {
  const std::vector<std::vector<std::string>> commands = {
      {"grow", "crown.ply", "-o", "t.glb"}, {"preset", "add", "oak", "crown.ply"}, {"studio", "crown.ply"}};
  const struct {
    std::vector<std::string> option;
    const char* message;
  } options[] = {
      {{"--max-memory", "0M"}, "--max-memory '0M' leaves no memory to work in"},
      {{"--max-memory", "lots"}, "--max-memory 'lots' is not a size"},
      {{"--import-timeout", "0"}, "--import-timeout"},
      {{"--import-timeout", "soon"}, "--import-timeout"},
  };
  // Pairs each of the three commands with each of the four options, twelve runs in all. The
  // options go at the end, after the command's own arguments, and the refusal has to name the
  // option.
  for (const auto& command : commands) {
    for (const auto& o : options) {
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), o.option.begin(), o.option.end());
      SCOPED_TRACE(arguments[0] + " " + o.option[0] + " " + o.option[1]);
      testing::CommandProcess run(GC_COMMAND_PATH, arguments);
      const int status = run.wait();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitBadInput) << run.error();
      EXPECT_THAT(run.error(), HasSubstr(o.message));
    }
  }
}

}  // namespace
}  // namespace gc::cli
