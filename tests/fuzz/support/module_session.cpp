/*
 * Drives the built-in module's shelf callbacks from memory, so that a fuzz target can save a
 * preset record, alter it and load it back without a file. Saving collects the values the module
 * writes, each tagged as integer or real; loading plays such a list back through RecordReader.
 * Both go through the client the module subscribed to the shelf, and the panel's values are then
 * read through the session.
 */
#include "fuzz/support/module_session.h"

#include "cli/parameter_table.h"
#include "fuzz/support/fuzz_input.h"

extern "C" GCModuleDescriptor _mod_descrip;

namespace gc::fuzz {

namespace {

struct RecordReader {
  const std::vector<modeler::PresetValue>* values;
  std::size_t next = 0;
  // Once set, it stays set: later reads of either kind give zeros and return 0.
  bool stopped = false;

  template <class T>
  int read(T* out, int count, modeler::PresetValue::Kind kind) {
    int read = 0;
    for (; read < count && !stopped; ++read) {
      // A value of the wrong kind is not consumed, so the reader never skips ahead to one that
      // fits.
      if (next >= values->size() || (*values)[next].kind != kind) {
        stopped = true;
        break;
      }
      const modeler::PresetValue& value = (*values)[next++];
      if constexpr (std::is_same_v<T, float>) {
        out[read] = value.fp;
      } else {
        out[read] = value.i4;
      }
    }
    // A short read still fills the whole array: asked for 3 with 1 left, it gives that value, two
    // zeros and a return of 1.
    for (int k = read; k < count; ++k) out[k] = T{};
    return read;
  }
};

}  // namespace

// Entry i names value i of a saved record.
const std::vector<std::string> kPresetFields = [] {
  std::vector<std::string> names;
  for (const cli::ParameterField* field : cli::presetFields()) names.emplace_back(field->name);
  return names;
}();

ModuleSession::ModuleSession()
    : host_({&messages_, &messages_, false}),
      module_(modeler::LoadedModule::attach(&_mod_descrip, "the built-in module")),
      session_(host_, module_) {
  session_.event(GC_EVENT_RESET);
}

const modeler::ShelfClient& ModuleSession::client() {
  const modeler::ShelfClient* client = host_.shelf().newestClient();
  if (!client || !client->load || !client->save) fault("the module did not subscribe to the shelf");
  return *client;
}

std::vector<modeler::PresetValue> ModuleSession::savedRecord() {
  std::vector<modeler::PresetValue> values;
  GCSaveState save{};
  save.state = &values;
  save.writeI4 = [](void* state, const std::int32_t* v, int count) {
    for (int k = 0; k < count; ++k) {
      static_cast<std::vector<modeler::PresetValue>*>(state)->push_back({modeler::PresetValue::Kind::kI4, v[k], 0});
    }
    return count;
  };
  save.writeFP = [](void* state, const float* v, int count) {
    for (int k = 0; k < count; ++k) {
      static_cast<std::vector<modeler::PresetValue>*>(state)->push_back({modeler::PresetValue::Kind::kFP, 0, v[k]});
    }
    return count;
  };
  client().save(client().userData, &save, "fuzz.preset");
  // Targets index kPresetFields by position in this record, so another length would run past the
  // names or leave some unused.
  if (values.size() != kPresetFields.size()) fault("the module saved a record of another length");
  return values;
}

void ModuleSession::load(const std::vector<modeler::PresetValue>& values) {
  RecordReader reader{&values};
  GCLoadState load{};
  load.state = &reader;
  load.readI4 = [](void* state, std::int32_t* v, int count) {
    return static_cast<RecordReader*>(state)->read(v, count, modeler::PresetValue::Kind::kI4);
  };
  load.readFP = [](void* state, float* v, int count) {
    return static_cast<RecordReader*>(state)->read(v, count, modeler::PresetValue::Kind::kFP);
  };
  const modeler::ShelfClient& shelfClient = client();
  // A record rejected inside the load callback is not reported here; a caller can tell from the
  // host's messages.
  if (shelfClient.loadOk && shelfClient.loadOk(shelfClient.userData) == 0) fault("the module refused to load");
  shelfClient.load(shelfClient.userData, &load, "fuzz.preset", nullptr);
}

modeler::PanelNumber ModuleSession::field(const std::string& name) {
  const cli::ParameterField* parameter = cli::findParameter(name);
  if (!parameter) fault("no panel control for " + name);
  const auto value = session_.value(parameter->controlId);
  if (!value) fault("the panel gives no value for " + name);
  return *value;
}

}  // namespace gc::fuzz
