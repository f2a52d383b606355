/*
 * Drives the preset shelf through its C function tables, as a tool would, with a small client that
 * saves three values and reads them back. addPreset calls the client's save and records the values
 * with their kinds; loading finds a subscribed client by the preset's two strings and replays the
 * record through its load. Presets go to memory unless the next one has been directed to a
 * PresetStore or to capture alone. The last test loads hand-made records that do not fit the
 * client's reads.
 */
#include "modeler/preset_shelf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "modeler/preset_store.h"

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A client that saves (7, 0.25f, -3) and loads what it reads back.
struct Client {
  std::vector<std::int32_t> ints;
  std::vector<float> floats;
  std::vector<int> readCounts;
  // Returned by the callback of the same name; 0 makes the client refuse a load.
  int loadOk = 1;
};

int loadOk(void* data) { return static_cast<Client*>(data)->loadOk; }
void save(void*, const GCSaveState* state, const char*) {
  const std::int32_t a = 7, c = -3;
  const float b = 0.25f;
  state->writeI4(state->state, &a, 1);
  state->writeFP(state->state, &b, 1);
  state->writeI4(state->state, &c, 1);
}
// Reads I4, I4, FP, although save writes I4, FP, I4, so the second read meets the wrong kind. Each
// result and count is recorded for the tests to compare.
void load(void* data, const GCLoadState* state, const char*, void*) {
  auto& client = *static_cast<Client*>(data);
  // Neither start value occurs in the saved record, so a read that leaves its output alone would
  // show up as -1.
  std::int32_t i = -1;
  float f = -1.0f;
  client.readCounts.push_back(state->readI4(state->state, &i, 1));
  client.ints.push_back(i);
  client.readCounts.push_back(state->readI4(state->state, &i, 1));  // the next value is an FP
  client.ints.push_back(i);
  client.readCounts.push_back(state->readFP(state->state, &f, 1));
  client.floats.push_back(f);
}

class PresetShelfTest : public ::testing::Test {
 protected:
  // Declared before the shelf, which is constructed from it; members are built in this order and
  // destroyed in reverse.
  ImageUtility images_;
  PresetShelf shelf_{images_};
  const GCShelfFuncs* shelfFuncs_ = shelf_.functions();
  const GCImageFuncs* imageFuncs_ = images_.functions();
  Client client_;
};

TEST_F(PresetShelfTest, AddPresetRecordsTheSavedValuesAndACopyOfThePicture) {
  // The two strings identify the kind of preset; they are matched again when one is loaded.
  GCShelfClient handle = shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &client_, 4, loadOk, load, save);
  EXPECT_EQ(shelfFuncs_->isOpen(handle), 0);
  shelfFuncs_->open(handle);
  EXPECT_EQ(shelfFuncs_->isOpen(handle), 1);

  GCImageID picture = imageFuncs_->create(2, 2, GC_IMAGE_RGB_FLOAT);
  const float green[3] = {0.0f, 0.75f, 0.0f};
  imageFuncs_->setPixel(picture, 1, 1, green);
  imageFuncs_->setPixel(picture, 2, 0, green);  // outside: ignored
  EXPECT_EQ(shelfFuncs_->addPreset(handle, picture, nullptr), 1);
  // The picture is destroyed before the preset is examined, so the pixels checked below can only
  // come from the shelf's own copy.
  imageFuncs_->destroy(picture);
  EXPECT_EQ(images_.liveImages(), 0u);

  ASSERT_EQ(shelf_.presets().size(), 1u);
  const Preset& preset = shelf_.presets()[0];
  ASSERT_EQ(preset.values.size(), 3u);
  EXPECT_EQ(preset.values[0].kind, PresetValue::Kind::kI4);
  EXPECT_EQ(preset.values[0].i4, 7);
  EXPECT_EQ(preset.values[1].kind, PresetValue::Kind::kFP);
  EXPECT_EQ(preset.values[1].fp, 0.25f);
  ASSERT_TRUE(preset.image);
  EXPECT_EQ(preset.image->pixel(1, 1)[1], 0.75f);
  EXPECT_EQ(preset.image->pixel(0, 1)[1], 0.0f);
}

TEST_F(PresetShelfTest, LoadingReadsTheValuesInOrderAndAReadOfTheWrongKindReadsNothing) {
  GCShelfClient handle = shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &client_, 4, loadOk, load, save);
  // A preset may be added without a picture, and without opening the shelf first.
  shelfFuncs_->addPreset(handle, nullptr, nullptr);
  ASSERT_TRUE(shelf_.load(0));
  // The refused second read returns 0 and sets its output to 0, not the earlier 7. It also does
  // not use up the value: the FP read that follows still gets 0.25.
  EXPECT_THAT(client_.readCounts, ElementsAre(1, 0, 1));
  EXPECT_THAT(client_.ints, ElementsAre(7, 0));
  EXPECT_THAT(client_.floats, ElementsAre(0.25f));

  client_.loadOk = 0;
  EXPECT_FALSE(shelf_.load(0));
  EXPECT_FALSE(shelf_.load(1));
}

TEST_F(PresetShelfTest, APresetGoesToTheNewestClientOfItsKindAndNoneAfterUnsubscribing) {
  GCShelfClient first = shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &client_, 4, loadOk, load, save);
  shelfFuncs_->addPreset(first, nullptr, nullptr);
  shelfFuncs_->unsubscribe(first);
  // The preset is still on the shelf, but no client is left to take it.
  EXPECT_FALSE(shelf_.load(0));
  EXPECT_EQ(shelfFuncs_->addPreset(first, nullptr, nullptr), 0);

  Client second;
  shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &second, 4, loadOk, load, save);
  // The new client never saved anything; it gets the first one's preset because both strings
  // match.
  EXPECT_TRUE(shelf_.load(0));
  EXPECT_THAT(second.ints, ElementsAre(7, 0));
  EXPECT_TRUE(client_.ints.empty());
}

TEST_F(PresetShelfTest, TheNextPresetGoesToTheStoreOrIsOnlyCapturedAndThenToMemoryAgain) {
  // The process id keeps runs at the same time apart, and removing the folder first clears
  // leftovers that would make "oak" exist already.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gc-shelf-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const PresetStore store(folder);
  GCShelfClient handle = shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &client_, 4, loadOk, load, save);
  GCImageID picture = imageFuncs_->create(2, 2, GC_IMAGE_RGB_FLOAT);

  // Applies to the next addPreset alone, so it is called again before the second attempt below.
  shelf_.storeNextPresetAs(store, "oak", false);
  EXPECT_EQ(shelfFuncs_->addPreset(handle, picture, nullptr), 1);
  EXPECT_TRUE(shelf_.presets().empty());
  ASSERT_TRUE(shelf_.lastAdded());
  EXPECT_EQ(shelf_.lastAdded()->name, "oak");
  EXPECT_EQ(store.names(), std::vector<std::string>{"oak"});
  EXPECT_EQ(store.load("oak").values.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(store.picturePath("oak")));

  // The store refuses a second "oak": nothing is added and the shelf says why.
  shelf_.storeNextPresetAs(store, "oak", false);
  EXPECT_EQ(shelfFuncs_->addPreset(handle, picture, nullptr), 0);
  // A failed add also clears the last added preset, so the first "oak" is not mistaken for the
  // result.
  EXPECT_FALSE(shelf_.lastAdded());
  EXPECT_THAT(shelf_.lastAddError(), HasSubstr("already exists"));

  // Capturing leaves the preset in lastAdded, picture included, and changes neither the memory
  // list nor the store.
  shelf_.captureNextPreset();
  EXPECT_EQ(shelfFuncs_->addPreset(handle, picture, nullptr), 1);
  ASSERT_TRUE(shelf_.lastAdded());
  EXPECT_TRUE(shelf_.lastAdded()->image);
  EXPECT_TRUE(shelf_.presets().empty());
  EXPECT_EQ(store.names(), std::vector<std::string>{"oak"});

  // With the capture used up and nothing else requested, the preset goes to memory.
  EXPECT_EQ(shelfFuncs_->addPreset(handle, picture, nullptr), 1);
  EXPECT_EQ(shelf_.presets().size(), 1u);
  imageFuncs_->destroy(picture);
  std::filesystem::remove_all(folder);
}

TEST_F(PresetShelfTest, ALoadReportsReadsTheRecordCannotServe) {
  shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &client_, 4, loadOk, load, save);
  Preset preset;
  preset.title = "MasterHandler";
  preset.subtitle = "Grovecraft 1.5";
  preset.values = {{PresetValue::Kind::kI4, 7, 0.0f}, {PresetValue::Kind::kI4, 8, 0.0f}};
  // The client reads I4, I4, FP: the third read runs past the end.
  PresetLoad result = shelf_.load(preset, "/p/short.preset");
  // A mismatch is reported but does not undo the delivery: the client's load has already run.
  EXPECT_TRUE(result.delivered);
  EXPECT_EQ(result.problem, "the tool read more values than the record's 2");

  // Both I4 reads fail on this single FP value, and the final FP read succeeds. The message counts
  // values from 1.
  preset.values = {{PresetValue::Kind::kFP, 0, 1.0f}};
  result = shelf_.load(preset, "f");
  EXPECT_EQ(result.problem, "the tool read value 1 as I4 but the record holds FP there");

  // The title still matches, so the subtitle alone is enough to rule the client out.
  preset.subtitle = "Another tool";
  result = shelf_.load(preset, "f");
  EXPECT_FALSE(result.delivered);
  EXPECT_THAT(result.problem, HasSubstr("no tool on the shelf takes presets of"));
}

}  // namespace
}  // namespace gc::modeler
