/*
 * Turns named values into edits of the tool's record and pushes them in through the presets shelf.
 * Each value passes through a recordEdit overload, which parses it and range-checks it, giving a
 * RecordEdit that points at its field. applyRecordEdits then has the newest shelf client save the
 * record into a RecordingSave, overwrites the edited slots and loads the result back. Panel reals
 * are noted before that load and restored after it, so the order of those steps matters.
 */
#include "cli/record_fields.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "cli/json_summary.h"
#include "cli/parameter_table.h"
#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;
using modeler::PresetValue;

// The finite test comes first because NaN would slip through the real-number range comparison. The
// limit of 3.4e38 lies just under the largest float, so narrowing a real later cannot overflow.
// For the other kinds 3.0 and -2147483648 pass, while 3.5 and 2147483648 are refused.
RecordEdit checked(const ParameterField& field, double value) {
  if (!std::isfinite(value)) throw ModelerError(std::string(field.name) + ": expects a finite number");
  if (isRealKind(field.kind)) {
    if (std::abs(value) > 3.4e38) throw ModelerError(std::string(field.name) + ": value is out of range");
  } else if (std::trunc(value) != value || value < -2147483648.0 || value > 2147483647.0) {
    throw ModelerError(std::string(field.name) + ": expects a whole number");
  }
  return {&field, value};
}

// A save state that keeps every value the tool writes, in order.
struct RecordingSave {
  // The position in this list is what presetSlot counts from 1, so both callbacks append to the
  // one list and tag each entry with its kind.
  std::vector<PresetValue> values;

  static int writeI4(void* state, const std::int32_t* v, int count) {
    auto& self = *static_cast<RecordingSave*>(state);
    for (int i = 0; i < count; ++i) self.values.push_back({PresetValue::Kind::kI4, v[i], 0.0f});
    return count;
  }
  static int writeFP(void* state, const float* v, int count) {
    auto& self = *static_cast<RecordingSave*>(state);
    for (int i = 0; i < count; ++i) self.values.push_back({PresetValue::Kind::kFP, 0, v[i]});
    return count;
  }
};

}  // namespace

const ParameterField* findRecordField(std::string_view name) {
  for (const ParameterField& field : recordFields()) {
    if (field.name == name && field.controlId == 0 && field.presetSlot > 0) return &field;
  }
  return nullptr;
}

// A JSON string such as "5" or a boolean is refused here rather than converted.
RecordEdit recordEdit(const ParameterField& field, const nlohmann::json& value) {
  if (!value.is_number()) throw ModelerError(std::string(field.name) + ": expects a number, not " + jsonSummary(value));
  return checked(field, value.get<double>());
}

RecordEdit recordEdit(const ParameterField& field, const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  // The whole text must be consumed: "1e3" gives 1000, while "12x", an empty text or a leading
  // space is refused. "inf" and "nan" do parse, and checked turns them away.
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end) {
    throw ModelerError(std::string(field.name) + ": expects a number, not \"" + text + "\"");
  }
  return checked(field, value);
}

void applyRecordEdits(modeler::Host& host, modeler::ToolSession& session, std::span<const RecordEdit> edits) {
  if (edits.empty()) return;
  modeler::PresetShelf& shelf = host.shelf();
  const modeler::ShelfClient* client = shelf.newestClient();
  if (!client || !client->save) throw ModelerError("the tool has no presets shelf client to take record values");

  RecordingSave saved;
  const GCSaveState state{&saved, RecordingSave::writeI4, RecordingSave::writeFP};
  client->save(client->userData, &state, nullptr);

  modeler::Preset preset;
  preset.title = client->title;
  preset.subtitle = client->subtitle;
  preset.values = saved.values;
  for (const RecordEdit& edit : edits) {
    // Slot 1 is values[0]. When two edits name the same field, the later one wins.
    const auto index = static_cast<std::size_t>(edit.field->presetSlot - 1);
    if (index >= preset.values.size()) throw ModelerError(std::string(edit.field->name) + ": the tool's record is too short");
    PresetValue& value = preset.values[index];
    // The kind the tool saved decides how the number is stored, not the field's declared kind, so
    // the record keeps its layout when it is loaded back. A real is rounded to single precision
    // here.
    if (value.kind == PresetValue::Kind::kFP) {
      value.fp = static_cast<float>(edit.value);
    } else {
      value.i4 = static_cast<std::int32_t>(edit.value);
    }
  }

  // The record carries reals in single precision: note the panel's own
  // values first so that they can be given back in full.
  std::vector<std::pair<unsigned long, modeler::PanelNumber>> reals;
  for (const ParameterField& field : parameterFields()) {
    if (!isRealKind(field.kind)) continue;
    if (const std::optional<modeler::PanelNumber> value = session.value(field.controlId)) {
      reals.emplace_back(field.controlId, *value);
    }
  }

  const modeler::PresetLoad load = shelf.load(preset, "record values of the command line");
  if (!load.delivered || !load.problem.empty()) {
    throw ModelerError("the tool refused the record values: " + (load.problem.empty() ? "not delivered" : load.problem));
  }
  // Only values the load changed are set again. A panel value of 0.1 comes back as about
  // 0.1000000015, differs from the noted one and is restored; 0.5 survives exactly and is left
  // alone.
  for (const auto& [id, value] : reals) {
    if (session.value(id) != value) session.set(id, value);
  }
}

}  // namespace gc::cli
