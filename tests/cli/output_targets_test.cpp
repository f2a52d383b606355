// What the command does with whatever is at an output path: a new name, a
// file to replace (its mode kept), a symbolic link (kept, its file written),
// hard links (kept), a FIFO and a character device (written into, not
// replaced), standard output, and what it refuses (a folder, a block
// device, "-" without a format). Run as the program itself, for its
// standard output and its descriptors.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_process.h"
#include "cli/command_run.h"
#include "support/fifo_reader.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

#ifdef GC_COMMAND_PATH

struct TargetRun {
  int status = -1;  // exit status, or -1 for an end by a signal
  std::string err;
};

class OutputTargetsTest : public testing::CommandTest {
 protected:
  // The command growing the sample tree into output (and its extra arguments);
  // its standard output goes to the file stdout.
  TargetRun growInto(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {"grow", GC_SOURCE_DIR "/samples/round.obj"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    testing::CommandProcess run(GC_COMMAND_PATH, all, standardOutput());
    const int status = run.wait();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, run.error()};
  }
  std::string standardOutput() const {
    return (folder_.parent_path() / (folder_.filename().string() + ".stdout")).string();
  }

  // Every entry of the folder, of any kind.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  // The text of a symbolic link; empty for anything else.
  static std::string linkText(const std::string& path) {
    std::error_code error;
    return fs::read_symlink(path, error).string();
  }

  static struct stat statusOf(const std::string& path, bool followLinks = true) {
    struct stat status {};
    EXPECT_EQ(followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status), 0) << path;
    return status;
  }

  // The tree the command writes to a new file, to compare with.
  std::string reference(const std::string& format) {
    const std::string path = (folder_.parent_path() / (folder_.filename().string() + ".reference." + format)).string();
    EXPECT_EQ(growInto({"-o", path}).status, 0);
    std::string bytes = testing::readFile(path);
    fs::remove(path);
    return bytes;
  }

  void TearDown() override {
    fs::remove(standardOutput());
    CommandTest::TearDown();
  }
};

// Whether bytes are the tree, told briefly (a tree is too long to print).
::testing::AssertionResult isTree(const std::string& bytes, const std::string& tree) {
  if (bytes == tree) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bytes.size() << " bytes, not the " << tree.size() << " of the tree";
}

TEST_F(OutputTargetsTest, EachKindOfTargetIsWrittenAsItsUserMeansOrRefused) {
  const std::string glb = reference("glb");
  ASSERT_EQ(glb.substr(0, 4), "glTF");
  const std::string oldText(3 * glb.size(), 'x');  // longer than the tree: what is left of it shows
  struct Case {
    const char* name;
    // Makes what lies at the path; returns the command's arguments.
    std::function<std::vector<std::string>()> prepare;
    int status;
    const char* message;  // in the error, when not null
    // What must be left: in the folder and on standard output.
    std::function<void(const std::string& written)> check;
    std::set<std::string> left;
  };
  std::unique_ptr<gc::testing::FifoReader> reader;
  const Case cases[] = {
      {"a new name",
       [&]() { return std::vector<std::string>{"-o", at("new.glb")}; }, 0, nullptr,
       [&](const std::string&) { EXPECT_TRUE(isTree(testing::readFile(at("new.glb")), glb)); },
       {"new.glb"}},
      {"a regular file of mode 0600",
       [&]() {
         write("kept.glb", oldText);
         fs::permissions(at("kept.glb"), fs::perms::owner_read | fs::perms::owner_write);
         return std::vector<std::string>{"-o", at("kept.glb")};
       },
       0, nullptr,
       [&](const std::string&) {
         EXPECT_TRUE(isTree(testing::readFile(at("kept.glb")), glb));
         EXPECT_EQ(statusOf(at("kept.glb")).st_mode & 07777, 0600u);
       },
       {"kept.glb"}},
      {"a symbolic link to a file",
       [&]() {
         write("real.glb", oldText);
         fs::create_symlink("real.glb", at("link.glb"));
         return std::vector<std::string>{"-o", at("link.glb")};
       },
       0, nullptr,
       [&](const std::string&) {
         EXPECT_EQ(linkText(at("link.glb")), "real.glb");
         EXPECT_TRUE(isTree(testing::readFile(at("real.glb")), glb));
       },
       {"link.glb", "real.glb"}},
      {"a symbolic link to nothing yet",
       [&]() {
         fs::create_symlink("later.glb", at("ahead.glb"));
         return std::vector<std::string>{"-o", at("ahead.glb")};
       },
       0, nullptr,
       [&](const std::string&) {
         EXPECT_EQ(linkText(at("ahead.glb")), "later.glb");
         EXPECT_TRUE(isTree(testing::readFile(at("later.glb")), glb));
       },
       {"ahead.glb", "later.glb"}},
      {"a file of two hard links",
       [&]() {
         write("one.glb", oldText);
         fs::create_hard_link(at("one.glb"), at("two.glb"));
         return std::vector<std::string>{"-o", at("one.glb")};
       },
       0, nullptr,
       [&](const std::string&) {
         EXPECT_EQ(statusOf(at("one.glb")).st_ino, statusOf(at("two.glb")).st_ino);
         EXPECT_EQ(statusOf(at("one.glb")).st_nlink, 2u);
         EXPECT_TRUE(isTree(testing::readFile(at("two.glb")), glb));
       },
       {"one.glb", "two.glb"}},
      {"a FIFO with a reader",
       [&]() {
         EXPECT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);
         reader = std::make_unique<gc::testing::FifoReader>(at("pipe"));
         return std::vector<std::string>{"--format", "glb", "-o", at("pipe")};
       },
       0, nullptr,
       [&](const std::string&) {
         EXPECT_TRUE(isTree(reader->finish(), glb));
         EXPECT_TRUE(S_ISFIFO(statusOf(at("pipe")).st_mode));
       },
       {"pipe"}},
      {"a character device (the null device's node)",
       [&]() {
         if (::mknod(at("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return std::vector<std::string>{};
         return std::vector<std::string>{"--format", "glb", "-o", at("null")};
       },
       0, nullptr,
       [&](const std::string&) {
         const struct stat status = statusOf(at("null"));
         EXPECT_TRUE(S_ISCHR(status.st_mode));
         EXPECT_EQ(status.st_rdev, ::makedev(1, 3));
       },
       {"null"}},
      {"a symbolic link to standard output",
       [&]() {
         fs::create_symlink("/dev/stdout", at("out.glb"));
         return std::vector<std::string>{"-o", at("out.glb")};
       },
       0, nullptr,
       [&](const std::string& written) {
         EXPECT_TRUE(isTree(written, glb));
         EXPECT_EQ(linkText(at("out.glb")), "/dev/stdout");
       },
       {"out.glb"}},
      {"- with --format", [&]() { return std::vector<std::string>{"--format", "glb", "-o", "-"}; }, 0,
       nullptr, [&](const std::string& written) { EXPECT_TRUE(isTree(written, glb)); }, {}},
      // An .obj's materials go beside a file only: a stream has no folder.
      {"- as an .obj", [&]() { return std::vector<std::string>{"--format", "obj", "-o", "-"}; }, 0, nullptr,
       [&](const std::string& written) {
         EXPECT_THAT(written, HasSubstr("\nv "));
         EXPECT_THAT(written, Not(HasSubstr("mtllib")));
         EXPECT_FALSE(fs::exists("-.mtl"));
       },
       {}},
      // Nor the pictures of a dressed tree's materials: the faces keep their coordinates.
      {"- as a dressed tree's .obj",
       [&]() {
         return std::vector<std::string>{"--format", "obj", "-o", "-", "--leaves", "broadleaf", "--set",
                                         "renderType=Polygonal"};
       },
       0, nullptr,
       [&](const std::string& written) {
         EXPECT_THAT(written, HasSubstr("\nusemtl GC_leaf\nf "));
         EXPECT_THAT(written, Not(HasSubstr("mtllib")));
         EXPECT_FALSE(fs::exists("-_leaf.png"));
       },
       {}},
      {"a character device as an .obj",
       [&]() {
         if (::mknod(at("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return std::vector<std::string>{};
         return std::vector<std::string>{"--format", "obj", "-o", at("null")};
       },
       0, nullptr, [&](const std::string&) { EXPECT_TRUE(S_ISCHR(statusOf(at("null")).st_mode)); }, {"null"}},
      {"- without --format", [&]() { return std::vector<std::string>{"-o", "-"}; }, 2,
       "grovecraft: -o -: standard output has no extension to tell the output format; add --format glb, obj, lwo "
       "or json\n",
       [&](const std::string& written) { EXPECT_EQ(written, ""); }, {}},
      {"a folder",
       [&]() {
         fs::create_directory(at("folder.glb"));
         return std::vector<std::string>{"-o", at("folder.glb")};
       },
       2, ": is a folder, not a file",
       [&](const std::string&) { EXPECT_TRUE(fs::is_directory(at("folder.glb")) && fs::is_empty(at("folder.glb"))); },
       {"folder.glb"}},
      {"a block device",
       [&]() {
         if (::mknod(at("disk").c_str(), S_IFBLK | 0600, ::makedev(7, 250)) != 0) return std::vector<std::string>{};
         return std::vector<std::string>{"--format", "glb", "-o", at("disk")};
       },
       2, "disk: is a block device; not written (name a file, a character device or a FIFO)",
       [&](const std::string&) { EXPECT_TRUE(S_ISBLK(statusOf(at("disk")).st_mode)); },
       {"disk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const std::vector<std::string> arguments = c.prepare();
    if (arguments.empty()) {
      std::cerr << "[ SKIPPED  ] " << c.name << ": making its node needs root\n";
      continue;
    }
    const TargetRun run = growInto(arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message) {
      EXPECT_THAT(run.err, HasSubstr(c.message));
    } else {
      EXPECT_EQ(run.err, "");
    }
    c.check(testing::readFile(standardOutput()));
    EXPECT_EQ(entries(), c.left);  // no temporaries either
    reader.reset();
  }
}

// The grown paths, the thumbnail and each tree of a batch reach their
// targets the same way as the tree.
TEST_F(OutputTargetsTest, EveryWriterOfTheCommandKeepsLinksAndModes) {
  write("paths-file.json", "old");
  fs::create_symlink("paths-file.json", at("paths-1.json"));
  write("picture-1.png", "old");
  fs::create_hard_link(at("picture-1.png"), at("picture-copy.png"));
  write("t-1.json", "old");
  fs::permissions(at("t-1.json"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("seed-2.json", at("t-2.json"));
  const TargetRun run = growInto({"--seeds", "1-2", "-o", at("t-{seed}.json"), "--paths", at("paths-{seed}.json"),
                                  "--thumbnail", at("picture-{seed}.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(entries(), (std::set<std::string>{"paths-1.json", "paths-2.json", "paths-file.json", "picture-1.png",
                                              "picture-2.png", "picture-copy.png", "seed-2.json", "t-1.json",
                                              "t-2.json"}));
  EXPECT_EQ(linkText(at("paths-1.json")), "paths-file.json");
  EXPECT_EQ(testing::readFile(at("paths-file.json")).substr(0, 1), "{");
  EXPECT_EQ(statusOf(at("picture-1.png")).st_nlink, 2u);
  EXPECT_EQ(testing::readFile(at("picture-copy.png")).substr(1, 3), "PNG");
  EXPECT_EQ(statusOf(at("t-1.json")).st_mode & 07777, 0600u);
  EXPECT_EQ(testing::readFile(at("t-1.json")).substr(0, 1), "{");
  EXPECT_EQ(linkText(at("t-2.json")), "seed-2.json");
  EXPECT_EQ(testing::readFile(at("seed-2.json")).substr(0, 1), "{");
}

// Standard output takes only the tree, and a batch of several trees cannot share it.
TEST_F(OutputTargetsTest, StandardOutputIsForOneTree) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--format", "obj", "-o", at("t.obj"), "--paths", "-"},
       "grovecraft: --paths -: only the tree goes to standard output (-o -); name a file\n"},
      {{"--format", "obj", "-o", "-", "--seeds", "1-2"},
       "grovecraft: -o -: several seeds need {seed} in the name, as in forest/tree-{seed}.glb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const TargetRun run = growInto(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(testing::readFile(standardOutput()), "");
    EXPECT_TRUE(entries().empty());
  }
}

// With standard output closed, the tree has nowhere to go: a failure, not a
// silent success.
TEST_F(OutputTargetsTest, AClosedStandardOutputFailsTheWrite) {
  testing::CommandProcess run("/bin/sh", {"-c", "exec \"$0\" \"$@\" >&-", GC_COMMAND_PATH, "grow",
                                          GC_SOURCE_DIR "/samples/round.obj", "--format", "obj", "-o", "-"});
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(run.error(), "grovecraft: standard output: cannot be written (Bad file descriptor)\n");
}

// Finite doubles that no float holds (the binary formats' coordinates) fail
// the build in every format, named, and leave the old file as it was; one
// just within single precision still grows.
TEST_F(OutputTargetsTest, ValuesBeyondSinglePrecisionFailTheBuildInEveryFormat) {
  const struct {
    const char* set;
    int status;
  } values[] = {
      {"branchCrookedness=1e40", 1},
      {"branchThickness=-1e39", 1},
      {"branchThickness=1e38", 0},
  };
  for (const char* format : {"glb", "lwo", "obj", "json"}) {
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(format) + " " + v.set);
      fs::remove_all(folder_);
      fs::create_directories(folder_);
      const std::string tree = at(std::string("tree.") + format);
      write(std::string("tree.") + format, "old");
      const TargetRun run = growInto({"--set", "renderType=Polygonal", "--set", v.set, "-o", tree});
      EXPECT_EQ(run.status, v.status) << run.err;
      if (v.status == 0) {
        EXPECT_NE(testing::readFile(tree), "old");
        continue;
      }
      EXPECT_THAT(run.err, ::testing::ContainsRegex("grovecraft: build failed: the tool added a number that is not "
                                                   "finite: point [0-9]+ is \\(.*e\\+[0-9]+.*\\), beyond single "
                                                   "precision\n"));
      EXPECT_TRUE(testing::readFile(tree) == "old") << "the old file was replaced";
      EXPECT_EQ(entries(), (std::set<std::string>{std::string("tree.") + format}));
    }
  }
}

#endif

}  // namespace
}  // namespace gc::cli
