#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modeler/image_utility.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// One value of a preset record, as the save state received it.
struct PresetValue {
  enum class Kind { kI4, kFP } kind = Kind::kI4;
  std::int32_t i4 = 0;
  float fp = 0.0f;
};

// One preset on the shelf: the record its client saved and its picture.
struct Preset {
  std::string name;
  std::string title;  // of the client that added it
  std::string subtitle;
  std::vector<PresetValue> values;
  std::optional<Image> image;
};

// A client subscribed to the shelf.
struct ShelfClient {
  std::string title;
  std::string subtitle;
  void* userData = nullptr;
  int flags = 0;
  GCShelfLoadOkFunc loadOk = nullptr;
  GCShelfLoadFunc load = nullptr;
  GCShelfSaveFunc save = nullptr;
  bool open = false;
};

// PresetShelf: the "LWShelfFuncs" service, presets kept in memory.
//
// addPreset asks the client's save callback for its record through a save
// state that keeps each I4 and FP value in order, and keeps a copy of the
// picture. Loading a preset asks load-ok of the newest client with the
// preset's title and subtitle, then hands its load callback a load state over
// the recorded values: a read of the wrong kind or past the end reads nothing
// more (the values not read are 0) and answers the count read. Handles of
// unsubscribed clients are ignored. One service is active at a time.
class PresetShelf {
 public:
  explicit PresetShelf(const ImageUtility& images);
  PresetShelf(const PresetShelf&) = delete;
  PresetShelf& operator=(const PresetShelf&) = delete;
  ~PresetShelf();

  const GCShelfFuncs* functions() const;

  const std::vector<Preset>& presets() const { return presets_; }
  std::size_t subscriberCount() const { return clients_.size(); }
  // The newest subscribed client, or null.
  const ShelfClient* newestClient() const { return clients_.empty() ? nullptr : clients_.back().get(); }

  // Applies preset index as a user picking it on the shelf. Returns false when
  // there is no such preset, no client to take it, or load-ok refuses.
  bool load(std::size_t index);

 private:
  static PresetShelf& active();
  ShelfClient* find(GCShelfClient handle) const;
  int addPreset(GCShelfClient handle, GCImageID image);

  const ImageUtility& images_;
  std::vector<std::unique_ptr<ShelfClient>> clients_;
  std::vector<Preset> presets_;
};

}  // namespace gc::modeler
