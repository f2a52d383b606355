/*
 * Checks the module's descriptor field by field: its identifying words, its startup and shutdown
 * functions, and the server record with its tags. The tests also fix the entry that closes each
 * list, which is a server record of null pointers and a tag with code 0 and an empty string.
 */
#include "shell/module_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ModuleDescriptorTest, DescribesOneMeshEditTool) {
  EXPECT_EQ(_mod_descrip.syncWord, 0x04121994u);
  EXPECT_EQ(_mod_descrip.systemVersion, 3u);
  EXPECT_EQ(_mod_descrip.machineType, 0x300u);
  EXPECT_EQ(_mod_descrip.startup(), reinterpret_cast<void*>(std::uintptr_t{4}));
  // Passes the value that startup returned; the call only has to come back.
  _mod_descrip.shutdown(reinterpret_cast<void*>(std::uintptr_t{4}));

  const GCServerRecord& server = _mod_descrip.servers[0];
  EXPECT_EQ(std::string(server.className), "MeshEditTool");
  EXPECT_EQ(std::string(server.name), "Grovecraft 1.5");
  EXPECT_NE(server.activate, nullptr);

  const GCServerRecord& end = _mod_descrip.servers[1];
  EXPECT_EQ(end.className, nullptr);
  EXPECT_EQ(end.name, nullptr);
  EXPECT_EQ(end.activate, nullptr);
  EXPECT_EQ(end.tags, nullptr);
}

TEST(ModuleDescriptorTest, ServerTagsInOrder) {
  const struct {
    std::uint32_t code;
    const char* text;
  } expected[] = {
      {0x00000409u, "Grovecraft 1.5"},
      {0x00020000u, "create"},
      {0x00030000u, "objects"},
      {0x00010000u, "Grovecraft"},
      {0u, ""},
  };
  const GCServerTag* tags = _mod_descrip.servers[0].tags;
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tags[i].code, expected[i].code);
    // Stops before a std::string is built from a null pointer, which is undefined. The closing tag
    // needs a real empty string too.
    ASSERT_NE(tags[i].string, nullptr);
    EXPECT_EQ(std::string(tags[i].string), expected[i].text);
  }
}

}  // namespace
