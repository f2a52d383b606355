// Batches of trees: one per seed, grown by worker processes, named by
// {seed}; failures reported by seed while the others go on.

#include "cli/batch_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_process.h"
#include "cli/command_run.h"

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::readFile;
using testing::runCommand;

#ifdef GC_PLUGIN_PATH

// Batches started through runCommand, so status and messages come back directly; the reference for
// a batch is a single run with the same crown, module and branch count.
class BatchRunnerTest : public testing::CommandTest {
 protected:
  // A small tree over the round sample crown.
  testing::CommandRun grow(std::vector<std::string> arguments) const {
    // The caller's arguments are appended, so a path among them, such as missing.obj below, comes
    // on top of round.obj instead of replacing it.
    std::vector<std::string> all = {"grow", std::string(GC_SOURCE_DIR) + "/samples/round.obj", "--set", "branches=20",
                                    "--module", GC_PLUGIN_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runCommand(all);
  }
};

// The list is out of order on purpose of the check: whatever the number of jobs, the tree named by
// a seed must match, byte for byte, a single run with randomSeed set to it.
TEST_F(BatchRunnerTest, EachSeedGivesTheTreeOfASingleRunWithThatSeed) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    // Without this the second pass could succeed on the files of the first.
    fs::remove_all(folder_ / "forest");
    // Neither forest nor forest/a exists here, so the batch has to make both folders itself.
    const testing::CommandRun batch = grow({"--seeds", "3,1-2", "--jobs", jobs, "-o", at("forest/a/tree-{seed}.json"),
                                            "--paths", at("forest/paths-{seed}.json")});
    ASSERT_EQ(batch.status, kExitOk) << batch.err;
    EXPECT_EQ(batch.err, "grovecraft: 3 trees grown\n");
    // files() sorts its names, so this proves which files exist and that nothing else was left,
    // not the order in which they were grown.
    EXPECT_THAT(files(), ElementsAre("forest/a/tree-1.json", "forest/a/tree-2.json", "forest/a/tree-3.json",
                                     "forest/paths-1.json", "forest/paths-2.json", "forest/paths-3.json"));
    for (const char* seed : {"1", "2", "3"}) {
      SCOPED_TRACE(seed);
      ASSERT_EQ(grow({"--set", std::string("randomSeed=") + seed, "-o", at("single.json")}).status, kExitOk);
      EXPECT_EQ(readFile(folder_ / "forest/a" / (std::string("tree-") + seed + ".json")), readFile(at("single.json")));
    }
    // If the seed were ignored, the comparisons above would still hold, since batch and single run
    // would give one and the same tree; this line rules that out.
    EXPECT_NE(readFile(folder_ / "forest/a/tree-1.json"), readFile(folder_ / "forest/a/tree-2.json"));
    // single.json lies in the folder that files() lists, so leaving it would break the exact list
    // of the next pass.
    fs::remove(at("single.json"));
  }
}

// Three sources set the seed: 99 in the params file, 98 by --set, then 5 from the list. The tree
// of seed 5 has to match a single run with 5, so the list wins.
TEST_F(BatchRunnerTest, TheSeedComesAfterEveryOtherEdit) {
  // The file repeats the branches=20 that grow sets, which leaves the seed as the one difference
  // that could show.
  const fs::path params = write("params.json", R"({"randomSeed": 99, "branches": 20})");
  ASSERT_EQ(grow({"--params", params.string(), "--set", "randomSeed=98", "--seeds", "4-5", "-o", at("t-{seed}.json")})
                .status,
            kExitOk);
  ASSERT_EQ(grow({"--set", "randomSeed=5", "-o", at("single.json")}).status, kExitOk);
  EXPECT_EQ(readFile(at("t-5.json")), readFile(at("single.json")));
}

TEST_F(BatchRunnerTest, AFailedTreeIsReportedWithItsSeedAndTheOthersGoOn) {
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    // Trees of the previous pass are cleared so that the glTF checks below prove this pass wrote
    // them; on the first pass there is nothing to remove, which is no error.
    for (const char* seed : {"1", "3"}) fs::remove(folder_ / (std::string("tree-") + seed + ".glb"));
    // A folder where the tree of seed 2 should go: that tree is refused.
    fs::create_directories(folder_ / "tree-2.glb");
    const testing::CommandRun batch = grow({"--seeds", "1-3", "--jobs", jobs, "-o", at("tree-{seed}.glb")});
    EXPECT_EQ(batch.status, kExitBuildFailed);
    EXPECT_THAT(batch.err, HasSubstr("grovecraft: seed 2: " + at("tree-2.glb") + ": is a folder, not a file"));
    // The summary has to be the last thing written, after the line that gives the reason for seed
    // 2.
    EXPECT_THAT(batch.err, ::testing::EndsWith("grovecraft: 1 of 3 trees failed (seed 2)\n"));
    EXPECT_THAT(batch.err, ::testing::Not(HasSubstr("seed 1:")));
    // A binary glTF file starts with the four bytes glTF, so this shows a tree was written,
    // without comparing its contents.
    EXPECT_EQ(readFile(at("tree-1.glb")).substr(0, 4), "glTF");
    EXPECT_EQ(readFile(at("tree-3.glb")).substr(0, 4), "glTF");
  }
}

// The whole error text is compared, so the lines of seed 7 must stand together before those of
// seed 8, and the summary must list both.
TEST_F(BatchRunnerTest, EveryLineOfAFailedWorkerCarriesItsSeed) {
  const fs::path empty = write("empty.obj", "# nothing\n");
  // Called without grow, which would put round.obj in as the crown.
  const testing::CommandRun batch = runCommand(
      {"grow", empty.string(), "--seeds", "7-8", "-o", at("t-{seed}.json"), "--module", GC_PLUGIN_PATH});
  EXPECT_EQ(batch.status, kExitBuildFailed);
  const std::string nothing = ": no faces of three or more points (nothing: no points, no polygons)\n";
  EXPECT_EQ(batch.err,
            "grovecraft: seed 7: Need some polygons in the background layer.\n"
            "grovecraft: seed 7: SubD needs to be converted to polygons.\n"
            "grovecraft: seed 7: build failed: Need something in BG Layer\n"
            "grovecraft: seed 7: " + empty.string() + nothing +
            "grovecraft: seed 8: Need some polygons in the background layer.\n"
            "grovecraft: seed 8: SubD needs to be converted to polygons.\n"
            "grovecraft: seed 8: build failed: Need something in BG Layer\n"
            "grovecraft: seed 8: " + empty.string() + nothing +
            "grovecraft: 2 of 2 trees failed (seeds 7, 8)\n");
  // An exact match: the crown written above may remain, but no tree and no partial file.
  EXPECT_TRUE(files() == std::vector<std::string>{"empty.obj"});
}

// Here both seeds fail on the module file and the status is kExitBadInput, whereas the failed
// builds and refused output above end in kExitBuildFailed.
TEST_F(BatchRunnerTest, WhenEveryTreeFailsOnBadInputTheBatchDoesToo) {
  const fs::path notAModule = write("not-a-module.p", "plain text\n");
  const testing::CommandRun batch =
      runCommand({"grow", std::string(GC_SOURCE_DIR) + "/samples/round.obj", "--seeds", "1,2", "-o",
                  at("t-{seed}.json"), "--module", notAModule.string()});
  EXPECT_EQ(batch.status, kExitBadInput);
  EXPECT_THAT(batch.err, HasSubstr("grovecraft: seed 1: " + notAModule.string()));
  EXPECT_THAT(batch.err, HasSubstr("2 of 2 trees failed"));
}

TEST_F(BatchRunnerTest, QuietBatchesTellOnlyFailures) {
  EXPECT_EQ(grow({"--seeds", "1-2", "--quiet", "-o", at("t-{seed}.json")}).err, "");
  // A folder in the place of the second tree makes seed 2 fail while seed 1 succeeds.
  fs::create_directories(folder_ / "u-2.json");
  const testing::CommandRun failed = grow({"--seeds", "1-2", "--quiet", "-o", at("u-{seed}.json")});
  EXPECT_EQ(failed.status, kExitBuildFailed);
  // Nothing may come before the failure, so a progress or success line printed despite --quiet
  // would be caught.
  EXPECT_THAT(failed.err, ::testing::StartsWith("grovecraft: seed 2: "));
  EXPECT_THAT(failed.err, HasSubstr("1 of 2 trees failed (seed 2)"));
}

// With one seed no two trees can claim the same file, so a name without {seed} is accepted; the
// first row of the refused batches below shows the same kind of name turned down for 1-3.
TEST_F(BatchRunnerTest, OneSeedIsGrownHereAndMayKeepItsPlainName) {
  ASSERT_EQ(grow({"--seeds", "7", "-o", at("tree-{seed}.json")}).status, kExitOk);
  ASSERT_EQ(grow({"--seeds", "7", "-o", at("plain.json")}).status, kExitOk);
  ASSERT_EQ(grow({"--set", "randomSeed=7", "-o", at("single.json")}).status, kExitOk);
  EXPECT_EQ(readFile(at("tree-7.json")), readFile(at("single.json")));
  EXPECT_EQ(readFile(at("plain.json")), readFile(at("single.json")));
}

TEST_F(BatchRunnerTest, BadBatchesAreRefusedBeforeAnyTree) {
  const std::string missing = at("missing.obj");
  // The rows cover names, seed lists, formats, settings, crowns and job counts; the message is a
  // whole line where the wording matters and a mere fragment where naming the culprit is enough.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--seeds", "1-3", "-o", at("tree.glb")},
       "grovecraft: -o " + at("tree.glb") + ": several seeds need {seed} in the name, as in forest/tree-{seed}.glb\n"},
      {{"--seeds", "1,2", "-o", at("t-{seed}.glb"), "--paths", at("paths.json")}, "--paths " + at("paths.json")},
      {{"--seeds", "1,2", "--thumbnail", at("tree.png")}, "--thumbnail " + at("tree.png")},
      {{"--seeds", "5-1", "-o", at("t-{seed}.glb")}, "grovecraft: --seeds: '5-1': a range runs upwards, as in 1-5\n"},
      {{"--seeds", "", "-o", at("t-{seed}.glb")}, "grovecraft: --seeds: the list is empty\n"},
      {{"--seeds", "1-2", "-o", at("t-{seed}.fbx")}, "unsupported output format '.fbx'"},
      {{"--seeds", "1-2", "-o", at("t-{seed}.glb"), "--set", "branches=many"}, "branches"},
      {{"--seeds", "1-2", "-o", at("t-{seed}.glb"), missing}, "missing.obj"},
      {{"--jobs", "2", "-o", at("t.glb")}, "--jobs requires --seeds"},
      {{"-o", at("t-{seed}.glb")}, "grovecraft: {seed} in a file name needs --seeds (as in --seeds 1-10)\n"},
      {{"--seeds", "1-2", "--jobs", "0", "-o", at("t-{seed}.glb")}, "--jobs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const testing::CommandRun r = grow(c.arguments);
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("seed 1:")));  // no worker ran
    // The test writes no input into its folder, so a single regular file found here means that
    // something was written before the refusal.
    EXPECT_TRUE(files().empty());
  }
}

#endif

#ifdef GC_COMMAND_PATH

// Batches of the command itself, stopped by signals.
class StoppedBatchTest : public testing::CommandTest {
 protected:
  // Waits (up to a minute) for the file to appear.
  bool appears(const std::string& name) const {
    // At most 600 naps of 100 ms, which makes 60 s; the loop ends early once the name exists.
    for (int i = 0; i < 600 && !fs::exists(at(name)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loop also ends when its time is up, so the answer comes from a fresh look.
    return fs::exists(at(name));
  }
};

// Stopped while the tree of seed 2 grows: the tree of seed 1 stays, nothing
// of the others is left, and the batch tells so and ends with the signal's
// status.
TEST_F(StoppedBatchTest, AStoppedBatchTellsWhichSeedsWereWritten) {
  const struct {
    int signal;
    const char* name;
  } signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};
  for (const auto& s : signals) {
    SCOPED_TRACE(s.name);
    // Both signals share one folder. A t-1.json left by the SIGINT pass would let appears() return
    // at once in the SIGTERM pass, and the signal would then arrive during seed 1.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // One job at a time fixes the order: the tree of seed 1 is finished before that of seed 2
    // begins, so its file tells the test when to strike.
    testing::CommandProcess batch(GC_COMMAND_PATH, {"grow", GC_SOURCE_DIR "/samples/round.obj", "--set",
                                                    "branches=60000", "--seeds", "1-3", "--jobs", "1", "-o",
                                                    at("t-{seed}.json")});
    ASSERT_TRUE(batch.started());
    ASSERT_TRUE(appears("t-1.json"));
    // Into the tree of seed 2, which takes several times as long.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    batch.signal(s.signal);
    const int status = batch.wait();
    // The command has to catch the signal and exit by itself; dying of it would leave no exit
    // status to check.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // SIGINT is 2 and SIGTERM is 15, so the statuses are 130 and 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + s.signal);
    EXPECT_EQ(batch.error(), std::string("grovecraft: seed 2: stopped\n") + "grovecraft: stopped by " + s.name +
                                 ": 1 of 3 trees written (seed 1)\n");
    EXPECT_THAT(files(), ElementsAre("t-1.json"));
  }
}

// The batch killed outright: its workers go with it, before they write
// anything (the command's standard error, which they share, reaches its end
// only once every one of them has ended).
TEST_F(StoppedBatchTest, WorkersDieWithTheirBatch) {
  // Two jobs for two seeds put a worker on each tree at the time of the kill.
  testing::CommandProcess batch(GC_COMMAND_PATH, {"grow", GC_SOURCE_DIR "/samples/round.obj", "--set",
                                                  "branches=100000", "--seeds", "1-2", "--jobs", "2", "-o",
                                                  at("t-{seed}.json")});
  ASSERT_TRUE(batch.started());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // SIGKILL cannot be caught, so the batch gets no chance to stop its workers itself.
  batch.signal(SIGKILL);
  batch.wait();
  EXPECT_TRUE(files().empty());
}

#endif

}  // namespace
}  // namespace gc::cli
