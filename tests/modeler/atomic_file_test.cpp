/*
 * Tests writing a file so that its target changes only on commit, and the buffer that feeds such a
 * file while letting earlier bytes be patched. Text goes from OutputBuffer into AtomicFile and
 * from there to the target, so the buffer must be flushed before the file is committed. Each test
 * works in a folder of its own and counts its entries to catch temporaries left behind.
 */
#include "modeler/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>

#include "modeler/modeler_error.h"
#include "modeler/output_buffer.h"
#include "support/fifo_reader.h"

namespace gc::modeler {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time apart; the removal
    // below clears what an earlier run with the same id left.
    folder_ = fs::temp_directory_path() /
              ("gc-atomic-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }

  fs::path folder_;
};

TEST_F(AtomicFileTest, TheFileAppearsOnlyOnCommit) {
  const fs::path target = folder_ / "tree.json";
  AtomicFile file(target);
  file.write("{\"points\": ");
  file.write("[]}");
  EXPECT_FALSE(fs::exists(target));
  file.commit();
  EXPECT_EQ(contents(target), "{\"points\": []}");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const fs::path target = folder_ / "tree.obj";
  writeFileAtomically(target, "old tree\n");
  try {
    AtomicFile file(target);
    file.write("half a new tr");
    // Unwinding destroys the file without a commit, which has to drop the half-written text and
    // its temporary.
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(contents(target), "old tree\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AnUnwritableFolderIsNamed) {
  const fs::path target = folder_ / "missing" / "tree.json";
  EXPECT_THAT([&] { writeFileAtomically(target, "x"); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr(target.string() + ": cannot be written")));
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
}  // namespace gc::modeler

namespace gc::modeler {
namespace {

// A writer's length fields are patched after the bytes they count: some of
// them already handed to the file a block ago, some still buffered, some
// across the boundary. Into a FIFO or a file of several links, which are not
// renamed over, the patched bytes must arrive as well.
TEST_F(AtomicFileTest, AnOutputBufferPatchesBytesInTheFileAndInTheBuffer) {
  std::string text;
  for (std::size_t i = 0; i < 3'000'000; ++i) text += static_cast<char>('a' + i % 26);
  // Declared outside the table because the FIFO's prepare step fills it and its read step drains
  // it later.
  std::unique_ptr<gc::testing::FifoReader> reader;
  const struct {
    const char* name;
    std::function<fs::path()> prepare;              // the target
    std::function<std::string(const fs::path&)> read;  // what reached it
  } targets[] = {
      {"a new file", [&] { return folder_ / "tree.lwo"; }, [](const fs::path& p) { return contents(p); }},
      {"a file of two links",
       [&] {
         // The old content is longer than the new 3,000,000 bytes, so a tail left in place would
         // show. Reading back through the other name proves that the shared file itself was
         // rewritten.
         writeFileAtomically(folder_ / "linked.lwo", std::string(4'000'000, '-'));
         fs::create_hard_link(folder_ / "linked.lwo", folder_ / "other.lwo");
         return folder_ / "linked.lwo";
       },
       [&](const fs::path&) { return contents(folder_ / "other.lwo"); }},
      {"a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
         // The reader starts before AtomicFile opens the pipe, since opening a FIFO for writing
         // normally waits for a reader.
         reader = std::make_unique<gc::testing::FifoReader>((folder_ / "pipe").string());
         return folder_ / "pipe";
       },
       [&](const fs::path&) { return reader->finish(); }},
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    std::string expected = text;
    const fs::path path = target.prepare();
    AtomicFile file(path);
    OutputBuffer out(file);
    for (std::size_t at = 0; at < expected.size(); at += 4096) out.put(std::string_view(expected).substr(at, 4096));
    // The third patch starts 2 bytes before the 1 MiB mark and so puts two bytes on each side of
    // it; the fourth starts just past 2 MiB, and the last covers the final four bytes.
    const std::size_t patches[] = {0, 5, (std::size_t{1} << 20) - 2, (std::size_t{1} << 21) + 1, expected.size() - 4};
    for (const std::size_t at : patches) {
      out.patch(at, "WXYZ");
      expected.replace(at, 4, "WXYZ");
    }
    // Patching must not move the place where the next put goes.
    EXPECT_EQ(out.position(), expected.size());
    out.flush();
    file.commit();
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(target.read(path) == expected);
  }

  // Without a file the buffer keeps everything until take, and offset 4 is the first of the four
  // dots.
  OutputBuffer collected;
  collected.put("FORM....LWO2");
  collected.patch(4, "1234");
  EXPECT_EQ(collected.take(), "FORM1234LWO2");
}

}  // namespace
}  // namespace gc::modeler
