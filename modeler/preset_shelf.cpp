/*
 * Plays the host's preset shelf for tools that register through a table of C functions. A tool's
 * save callback writes values into a recorded list, and its load callback later reads them back in
 * the same order and kinds. Where an added preset goes (memory, a store, or lastAdded_ alone) is
 * chosen beforehand with storeNextPresetAs or captureNextPreset and holds for one add. The table's
 * functions reach the one living PresetShelf through a file-wide pointer that its constructor sets
 * and its destructor clears.
 */
#include "modeler/preset_shelf.h"

#include <algorithm>
#include <type_traits>

#include "modeler/modeler_error.h"
#include "modeler/preset_store.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

namespace {

PresetShelf* activeShelf = nullptr;

const char* kindName(PresetValue::Kind kind) { return kind == PresetValue::Kind::kI4 ? "I4" : "FP"; }

// A load state over a recorded preset; the first read that cannot be served
// is kept as the problem.
struct Reader {
  // Points into the preset being loaded, which must outlive the Reader.
  const std::vector<PresetValue>* values;
  std::size_t next = 0;
  std::string problem;

  template <class T>
  int read(T* out, int count, PresetValue::Kind kind) {
    int read = 0;
    for (; read < count; ++read) {
      if (next >= values->size()) {
        noteProblem("the tool read more values than the record's " + std::to_string(values->size()));
        break;
      }
      // A value of the wrong kind is not consumed: next stays on it, so a later read of the right
      // kind can still take it. With a record of I4, FP, a read of two I4 values serves one, stops
      // at the FP and returns 1.
      if ((*values)[next].kind != kind) {
        noteProblem("the tool read value " + std::to_string(next + 1) + " as " + kindName(kind) +
                    " but the record holds " + kindName((*values)[next].kind) + " there");
        break;
      }
      const PresetValue& value = (*values)[next++];
      if constexpr (std::is_same_v<T, float>) {
        out[read] = value.fp;
      } else {
        out[read] = value.i4;
      }
    }
    // The part that could not be served is zeroed, so the tool finds no leftovers in its buffer;
    // the returned count covers only the values served.
    for (int k = read; k < count; ++k) out[k] = T{};
    return read;
  }

  void noteProblem(std::string text) {
    if (problem.empty()) problem = std::move(text);
  }
};

}  // namespace

PresetShelf::PresetShelf(const ImageUtility& images) : images_(images) {
  if (activeShelf) throw ModelerError("a shelf service is already active");
  activeShelf = this;
}

PresetShelf::~PresetShelf() {
  if (activeShelf == this) activeShelf = nullptr;
}

PresetShelf& PresetShelf::active() { return *activeShelf; }

ShelfClient* PresetShelf::find(GCShelfClient handle) const {
  for (const auto& client : clients_) {
    if (client.get() == handle) return client.get();
  }
  return nullptr;
}

void PresetShelf::storeNextPresetAs(const PresetStore& store, std::string name, bool replace) {
  destination_ = Destination::kStore;
  // Only the address is kept, so the store must live until the preset is added.
  store_ = &store;
  storeName_ = std::move(name);
  storeReplaces_ = replace;
  lastAdded_.reset();
  lastAddError_.clear();
}

void PresetShelf::captureNextPreset() {
  destination_ = Destination::kCapture;
  lastAdded_.reset();
  lastAddError_.clear();
}

int PresetShelf::addPreset(GCShelfClient handle, GCImageID image) {
  ShelfClient* client = find(handle);
  if (!client) return 0;
  // The choice is taken and reset before the save callback or the store runs, so it is used up
  // even when storing fails. An unknown handle returns earlier and leaves it pending.
  const Destination destination = destination_;
  destination_ = Destination::kMemory;
  lastAdded_.reset();
  lastAddError_.clear();

  Preset preset;
  // Numbered after the presets in memory: with two held, the next is "Preset 3". Captured presets
  // do not raise that count, so their names can repeat.
  preset.name = destination == Destination::kStore ? storeName_ : "Preset " + std::to_string(presets_.size() + 1);
  preset.title = client->title;
  preset.subtitle = client->subtitle;
  if (const Image* picture = images_.find(image)) preset.image = *picture;
  if (client->save) {
    GCSaveState save{};
    save.state = &preset.values;
    save.writeI4 = [](void* state, const std::int32_t* values, int count) {
      auto& out = *static_cast<std::vector<PresetValue>*>(state);
      // A null array or a count of 0 or less adds nothing and answers 0. Each value is stored with
      // its kind, which Reader checks on loading.
      for (int k = 0; values && k < count; ++k) out.push_back({PresetValue::Kind::kI4, values[k], 0.0f});
      return values ? std::max(count, 0) : 0;
    };
    save.writeFP = [](void* state, const float* values, int count) {
      auto& out = *static_cast<std::vector<PresetValue>*>(state);
      for (int k = 0; values && k < count; ++k) out.push_back({PresetValue::Kind::kFP, 0, values[k]});
      return values ? std::max(count, 0) : 0;
    };
    // The tool fills preset.values during this call, so it must come before the preset is stored
    // or copied.
    client->save(client->userData, &save, preset.name.c_str());
  }
  if (destination == Destination::kStore) {
    try {
      store_->save(preset, storeReplaces_);
    } catch (const std::exception& e) {
      // The module called in through C: the failure is reported, not thrown back.
      lastAddError_ = e.what();
      // lastAdded_ stays empty here; the tool sees only the 0, while the reason waits in
      // lastAddError_.
      return 0;
    }
  }
  // Copied into memory first, because the next line moves the preset away.
  if (destination == Destination::kMemory) presets_.push_back(preset);
  lastAdded_ = std::move(preset);
  return 1;
}

bool PresetShelf::load(std::size_t index) {
  if (index >= presets_.size()) return false;
  const Preset& preset = presets_[index];
  return load(preset, preset.name).delivered;
}

PresetLoad PresetShelf::load(const Preset& preset, const std::string& fileName) {
  ShelfClient* client = nullptr;
  // Searched from the newest registration back, so when several tools share a title and subtitle,
  // the latest one gets the preset.
  for (auto it = clients_.rbegin(); it != clients_.rend() && !client; ++it) {
    if ((*it)->title == preset.title && (*it)->subtitle == preset.subtitle) client = it->get();
  }
  if (!client || !client->load) {
    return {false, "no tool on the shelf takes presets of \"" + printableText(preset.title) + "\", \"" +
                       printableText(preset.subtitle) + "\""};
  }
  // A tool without a loadOk callback is taken to accept; one that answers 0 stops the load before
  // any value is read.
  if (client->loadOk && client->loadOk(client->userData) == 0) return {false, "the tool refused to load a preset"};
  Reader reader{&preset.values, 0, {}};
  GCLoadState loadState{};
  loadState.state = &reader;
  loadState.readI4 = [](void* state, std::int32_t* values, int count) {
    return values ? static_cast<Reader*>(state)->read(values, count, PresetValue::Kind::kI4) : 0;
  };
  loadState.readFP = [](void* state, float* values, int count) {
    return values ? static_cast<Reader*>(state)->read(values, count, PresetValue::Kind::kFP) : 0;
  };
  client->load(client->userData, &loadState, fileName.c_str(), nullptr);
  // Delivered means the load callback was called, even if a read went wrong, so callers must look
  // at the problem text too. Values the tool leaves unread are not reported.
  return {true, reader.problem};
}

const GCShelfFuncs* PresetShelf::functions() const {
  static const GCShelfFuncs table = {
      [](const char* title, const char* subtitle, void* userData, int flags, GCShelfLoadOkFunc loadOk,
         GCShelfLoadFunc loadFunc, GCShelfSaveFunc save) -> GCShelfClient {
        auto client = std::make_unique<ShelfClient>(
            ShelfClient{title ? title : "", subtitle ? subtitle : "", userData, flags, loadOk, loadFunc, save, false});
        // The client is held by pointer, so the handle stays valid when clients_ grows.
        return active().clients_.emplace_back(std::move(client)).get();
      },
      [](GCShelfClient handle) {
        std::erase_if(active().clients_, [handle](const std::unique_ptr<ShelfClient>& c) { return c.get() == handle; });
      },
      [](GCShelfClient handle) {
        if (ShelfClient* client = active().find(handle)) client->open = true;
      },
      [](GCShelfClient handle) {
        const ShelfClient* client = active().find(handle);
        return client && client->open ? 1 : 0;
      },
      [](GCShelfClient handle) {
        if (ShelfClient* client = active().find(handle)) client->open = false;
      },
      [](GCShelfClient handle, GCImageID image, const char**) { return active().addPreset(handle, image); },
  };
  return &table;
}

}  // namespace gc::modeler
