// The bytes of every output format for a few whole builds through the
// plug-in, pinned by digest: the layer store and the writers may change
// inside, the files they write may not.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command_run.h"

namespace gc::cli::testing {
namespace {

#ifdef GC_PLUGIN_PATH

// 64-bit FNV-1a: enough to tell any change of the bytes, with the size beside it.
std::string digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(hash));
  return text;
}

struct BuildCase {
  const char* crown;
  std::vector<std::string> sets;
  // The digests of the .json layer dump, .lwo, .glb, .obj and the paths report.
  const char* expected[5];
  std::vector<std::string> options = {};
};

class OutputBytesTest : public CommandTest {};

TEST_F(OutputBytesTest, EveryFormatOfEveryBuildKeepsItsBytes) {
  const std::vector<std::string> polygonalWithTwigs = {"renderType=Polygonal", "twigType=up", "branches=60"};
  // A SubD tree's patches as they are, unrefined.
  const std::vector<std::string> cage = {"--subdivide", "0"};
  const BuildCase cases[] = {
      {"round.obj", {"renderType=Skeleton", "branches=60"},
       {"92805:079d092393ba3a4d", "15656:1932aec033df5fc1", "14956:ef3bc64388a5f8ae", "49166:5dd8d0a99a56f96e", "202039:17b3cc586f6bd678"}},
      {"round.obj", polygonalWithTwigs,
       {"2190795:cecaf301d5ba95ff", "486534:6093d7e055b923bd", "626076:e46ac1ebe48bbc24", "1059987:accd6a64c398cf03", "202039:17b3cc586f6bd678"}},
      {"round.obj", {"renderType=SubD", "branches=60"},
       {"1094140:376c2ec5dc9b86f6", "242962:dffcec7c2dcb708f", "307172:27ec5683260af5c6", "532065:42d26e8eb8af587b", "202039:17b3cc586f6bd678"},
       cage},
      {"weeping.obj", {"renderType=Skeleton", "branches=60"},
       {"123938:d2bbfa0a199629e7", "20914:d2463ee492b0ec67", "19736:b5a43ecb2b833b1e", "65481:0ac376b7972aa8d0", "261784:a8fa12fa01695bfc"}},
      {"weeping.obj", polygonalWithTwigs,
       {"2617771:24f9db3933f04e94", "578532:feeee7b9683fb935", "738276:f934b1aeefd16049", "1264377:cb6edcc570df7788", "261784:a8fa12fa01695bfc"}},
      {"weeping.obj", {"renderType=SubD", "twigType=random", "branches=60"},
       {"2618952:8314408138c9710f", "578532:ca72a3d8eaa0317c", "738276:faf94c9847e95329", "1264758:655dd6222bfd67b4", "261784:a8fa12fa01695bfc"},
       cage},
  };
  const char* const formats[] = {"json", "lwo", "glb", "obj"};
  for (const BuildCase& c : cases) {
    std::string name = c.crown;
    for (const std::string& set : c.sets) name += " " + set;
    SCOPED_TRACE(name);
    std::vector<std::string> digests;
    for (const char* format : formats) {
      const std::string crown = (std::filesystem::path(GC_SOURCE_DIR) / "samples" / c.crown).string();
      std::vector<std::string> arguments = {"grow", crown, "--module", GC_PLUGIN_PATH};
      arguments.push_back("-o");
      arguments.push_back(at(std::string("tree.") + format));
      for (const std::string& set : c.sets) {
        arguments.push_back("--set");
        arguments.push_back(set);
      }
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      if (format == formats[0]) {
        arguments.push_back("--paths");
        arguments.push_back(at("paths.json"));
      }
      const CommandRun run = runCommand(arguments);
      ASSERT_EQ(run.status, 0) << run.err;
      digests.push_back(digest(readFile(at(std::string("tree.") + format))));
    }
    digests.push_back(digest(readFile(at("paths.json"))));
    for (std::size_t i = 0; i < digests.size(); ++i) {
      EXPECT_EQ(digests[i], c.expected[i]) << (i < 4 ? formats[i] : "paths");
    }
  }
}

#endif

}  // namespace
}  // namespace gc::cli::testing
