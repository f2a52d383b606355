#include "modeler/preset_shelf.h"

#include <algorithm>
#include <type_traits>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

PresetShelf* activeService = nullptr;

struct Reader {
  const std::vector<PresetValue>* values;
  std::size_t next = 0;

  template <class T>
  int read(T* out, int count, PresetValue::Kind kind) {
    int read = 0;
    for (; read < count; ++read) {
      if (next >= values->size() || (*values)[next].kind != kind) break;
      const PresetValue& value = (*values)[next++];
      if constexpr (std::is_same_v<T, float>) {
        out[read] = value.fp;
      } else {
        out[read] = value.i4;
      }
    }
    for (int k = read; k < count; ++k) out[k] = T{};
    return read;
  }
};

}  // namespace

PresetShelf::PresetShelf(const ImageUtility& images) : images_(images) {
  if (activeService) throw ModelerError("a shelf service is already active");
  activeService = this;
}

PresetShelf::~PresetShelf() {
  if (activeService == this) activeService = nullptr;
}

PresetShelf& PresetShelf::active() { return *activeService; }

ShelfClient* PresetShelf::find(GCShelfClient handle) const {
  for (const auto& client : clients_) {
    if (client.get() == handle) return client.get();
  }
  return nullptr;
}

int PresetShelf::addPreset(GCShelfClient handle, GCImageID image) {
  ShelfClient* client = find(handle);
  if (!client) return 0;
  Preset preset;
  preset.name = "Preset " + std::to_string(presets_.size() + 1);
  preset.title = client->title;
  preset.subtitle = client->subtitle;
  if (const Image* picture = images_.find(image)) preset.image = *picture;
  if (client->save) {
    GCSaveState save{};
    save.state = &preset.values;
    save.writeI4 = [](void* state, const std::int32_t* values, int count) {
      auto& out = *static_cast<std::vector<PresetValue>*>(state);
      for (int k = 0; values && k < count; ++k) out.push_back({PresetValue::Kind::kI4, values[k], 0.0f});
      return values ? std::max(count, 0) : 0;
    };
    save.writeFP = [](void* state, const float* values, int count) {
      auto& out = *static_cast<std::vector<PresetValue>*>(state);
      for (int k = 0; values && k < count; ++k) out.push_back({PresetValue::Kind::kFP, 0, values[k]});
      return values ? std::max(count, 0) : 0;
    };
    client->save(client->userData, &save, preset.name.c_str());
  }
  presets_.push_back(std::move(preset));
  return 1;
}

bool PresetShelf::load(std::size_t index) {
  if (index >= presets_.size()) return false;
  const Preset& preset = presets_[index];
  ShelfClient* client = nullptr;
  for (auto it = clients_.rbegin(); it != clients_.rend() && !client; ++it) {
    if ((*it)->title == preset.title && (*it)->subtitle == preset.subtitle) client = it->get();
  }
  if (!client || !client->load) return false;
  if (client->loadOk && client->loadOk(client->userData) == 0) return false;
  Reader reader{&preset.values};
  GCLoadState loadState{};
  loadState.state = &reader;
  loadState.readI4 = [](void* state, std::int32_t* values, int count) {
    return values ? static_cast<Reader*>(state)->read(values, count, PresetValue::Kind::kI4) : 0;
  };
  loadState.readFP = [](void* state, float* values, int count) {
    return values ? static_cast<Reader*>(state)->read(values, count, PresetValue::Kind::kFP) : 0;
  };
  client->load(client->userData, &loadState, preset.name.c_str(), nullptr);
  return true;
}

const GCShelfFuncs* PresetShelf::functions() const {
  static const GCShelfFuncs table = {
      [](const char* title, const char* subtitle, void* userData, int flags, GCShelfLoadOkFunc loadOk,
         GCShelfLoadFunc loadFunc, GCShelfSaveFunc save) -> GCShelfClient {
        auto client = std::make_unique<ShelfClient>(
            ShelfClient{title ? title : "", subtitle ? subtitle : "", userData, flags, loadOk, loadFunc, save, false});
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
