#include "modeler/preset_shelf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;

// A client that saves (7, 0.25f, -3) and loads what it reads back.
struct Client {
  std::vector<std::int32_t> ints;
  std::vector<float> floats;
  std::vector<int> readCounts;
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
void load(void* data, const GCLoadState* state, const char*, void*) {
  auto& client = *static_cast<Client*>(data);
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
  ImageUtility images_;
  PresetShelf shelf_{images_};
  const GCShelfFuncs* shelfFuncs_ = shelf_.functions();
  const GCImageFuncs* imageFuncs_ = images_.functions();
  Client client_;
};

TEST_F(PresetShelfTest, AddPresetRecordsTheSavedValuesAndACopyOfThePicture) {
  GCShelfClient handle = shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &client_, 4, loadOk, load, save);
  EXPECT_EQ(shelfFuncs_->isOpen(handle), 0);
  shelfFuncs_->open(handle);
  EXPECT_EQ(shelfFuncs_->isOpen(handle), 1);

  GCImageID picture = imageFuncs_->create(2, 2, GC_IMAGE_RGB_FLOAT);
  const float green[3] = {0.0f, 0.75f, 0.0f};
  imageFuncs_->setPixel(picture, 1, 1, green);
  imageFuncs_->setPixel(picture, 2, 0, green);  // outside: ignored
  EXPECT_EQ(shelfFuncs_->addPreset(handle, picture, nullptr), 1);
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
  shelfFuncs_->addPreset(handle, nullptr, nullptr);
  ASSERT_TRUE(shelf_.load(0));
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
  EXPECT_FALSE(shelf_.load(0));
  EXPECT_EQ(shelfFuncs_->addPreset(first, nullptr, nullptr), 0);

  Client second;
  shelfFuncs_->subscribe("MasterHandler", "Grovecraft 1.5", &second, 4, loadOk, load, save);
  EXPECT_TRUE(shelf_.load(0));
  EXPECT_THAT(second.ints, ElementsAre(7, 0));
  EXPECT_TRUE(client_.ints.empty());
}

}  // namespace
}  // namespace gc::modeler
