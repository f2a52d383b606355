#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/preset_shelf.h"

namespace gc::modeler {

// The presets folder a user has by default: $XDG_DATA_HOME/grovecraft/presets
// when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/grovecraft/presets. Throws ModelerError when neither
// variable gives a folder.
std::filesystem::path defaultPresetsFolder(const char* xdgDataHome, const char* home);

// The same, from this process's environment.
std::filesystem::path defaultPresetsFolder();

// Checks that name can name a preset: a plain file name of at most 200 bytes,
// not empty, without '/', '\\', "..", control characters or a leading '.',
// so that its files always lie inside the presets folder. Throws
// ModelerError saying what is wrong with the name.
void checkPresetName(std::string_view name);

// The text of a preset file, the shelf's save-state encoding of one preset:
//
//   grovecraft-preset 1
//   title MasterHandler
//   subtitle Grovecraft VERSION
//   values 50
//   I4 150
//   FP 3e4ccccd
//   ...
//
// Every line ends in '\n'. The first line is the format's mark and version;
// title and subtitle name the shelf client that saved the preset; "values"
// gives the count of value lines that follow, each "I4 <decimal int32>" or
// "FP <the float's 32 bits as 8 lowercase hex digits>", in the order the
// client wrote them. Throws ModelerError when the title or subtitle holds a
// control character.
std::string presetFileText(const Preset& preset);

// Reads the text of a preset file into a preset (without name or picture).
// Refuses anything the format does not allow: another mark or version, a
// missing or malformed line, fewer or more values than announced, a last
// line without its '\n' (a truncated file). Throws ModelerError
// "<file>: <problem>", with the line number where one is at fault.
Preset parsePresetFile(std::string_view text, const std::string& file);

// PresetStore: presets kept as files in one folder.
//
// A preset NAME is the record NAME.preset (presetFileText) and, when it has
// a picture, NAME.<hash>.png (an 8-bit RGB PNG), where <hash> is 16 hex
// digits of a hash of the record's text: a picture belongs to exactly one
// record text, so a record never shows another one's picture. A save writes
// the picture, then the record, each atomically; the record is what makes
// the preset exist, and an interruption at any point leaves the old preset
// or the new one whole. Saves and removals hold an exclusive lock on the
// folder, so an add that must not replace is refused when a racing add got
// there first, and under the lock the temporaries and pictures a killed
// writer left are swept. A picture saved as NAME.png by an older store is
// still found, and renamed to its hashed name by the next save of NAME.
// Names are checked by checkPresetName before any path is made from them.
// Failures throw ModelerError naming the file or the folder.
class PresetStore {
 public:
  explicit PresetStore(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path recordPath(std::string_view name) const;
  // The picture file of the stored preset name (it may not exist).
  std::filesystem::path picturePath(std::string_view name) const;

  // The names of the stored presets, sorted; none when the folder is missing.
  std::vector<std::string> names() const;
  bool contains(std::string_view name) const;

  // Stores preset under preset.name, creating the folder when needed. An
  // existing preset of that name is replaced only when replace is set.
  void save(const Preset& preset, bool replace) const;

  // The preset stored under name, with its name; the picture is not read.
  Preset load(std::string_view name) const;

  // Removes the preset's record and picture.
  void remove(std::string_view name) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace gc::modeler
