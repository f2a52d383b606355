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

class PresetStore;

// How applying a preset went.
struct PresetLoad {
  bool delivered = false;  // a client took the preset and its load callback ran
  std::string problem;     // why it was not delivered, or what the client's reads found wrong
};

// PresetShelf: the "LWShelfFuncs" service.
//
// addPreset asks the client's save callback for its record through a save
// state that keeps each I4 and FP value in order, and keeps a copy of the
// picture. Where the new preset goes is the shelf's choice, as a user naming
// it would make it: by default it stays in memory as "Preset N"; after
// storeNextPresetAs it is written to a PresetStore under that name; after
// captureNextPreset it is only kept as lastAdded(), which is how the host
// gets a tool's picture without making a preset. Either choice holds for one
// addPreset. Loading a preset asks load-ok of the newest client with the
// preset's title and subtitle, then hands its load callback a load state over
// the recorded values: a read of the wrong kind or past the end reads nothing
// more (the values not read are 0), answers the count read, and is reported
// as the load's problem. Handles of unsubscribed clients are ignored. One
// service is active at a time.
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

  // The next added preset is saved in store as name (replacing one of that
  // name only when replace is set) instead of staying in memory.
  void storeNextPresetAs(const PresetStore& store, std::string name, bool replace);
  // The next added preset is kept as lastAdded() only.
  void captureNextPreset();
  // The preset the last addPreset made since the last storeNextPresetAs or
  // captureNextPreset, or none.
  const std::optional<Preset>& lastAdded() const { return lastAdded_; }
  // Why the last addPreset stored nothing (the store refused it); empty otherwise.
  const std::string& lastAddError() const { return lastAddError_; }

  // Applies preset index as a user picking it on the shelf. Returns false when
  // there is no such preset, no client to take it, or load-ok refuses.
  bool load(std::size_t index);
  // Applies preset as a user picking it on the shelf; fileName is what the
  // client's load callback is told the preset's file is.
  PresetLoad load(const Preset& preset, const std::string& fileName);

 private:
  enum class Destination { kMemory, kStore, kCapture };

  static PresetShelf& active();
  ShelfClient* find(GCShelfClient handle) const;
  int addPreset(GCShelfClient handle, GCImageID image);

  const ImageUtility& images_;
  std::vector<std::unique_ptr<ShelfClient>> clients_;
  std::vector<Preset> presets_;
  Destination destination_ = Destination::kMemory;
  const PresetStore* store_ = nullptr;
  std::string storeName_;
  bool storeReplaces_ = false;
  std::optional<Preset> lastAdded_;
  std::string lastAddError_;
};

}  // namespace gc::modeler
