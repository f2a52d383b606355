/*
 * Keeps presets as files: a text record per preset and, beside it, a picture whose file name
 * carries a hash of that record's text. Saving turns a Preset into text, hashes it to name the
 * picture, and writes the picture before the record; loading runs the record through LineReader,
 * which stops at the first malformed line with a ModelerError. Saving and removing run under
 * FolderLock and end with sweepFolder, which deletes pictures that no longer match a record.
 * Reading takes no lock and relies on a record being replaced as a whole.
 */
#include "modeler/preset_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "modeler/atomic_file.h"
#include "modeler/modeler_error.h"
#include "modeler/png_writer.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

namespace {

constexpr std::string_view kMark = "grovecraft-preset";
constexpr int kVersion = 1;
constexpr std::string_view kRecordExtension = ".preset";
constexpr std::string_view kPictureExtension = ".png";
// With the longest ending built here, a dot, 16 hash digits and ".png", a name of 200 bytes gives
// a file name of 221, under the 255 that common Linux file systems allow.
constexpr std::size_t kLongestName = 200;
// Far above any record a tool writes; keeps a stray large file from being read whole.
constexpr std::uintmax_t kLargestFile = 1 << 20;
constexpr long long kMostValues = 10000;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and be taken
// for a control character.
bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

std::string inQuotes(std::string_view text) { return "\"" + printableText(text) + "\""; }

// Title and subtitle each take one line of the record, so a '\n' inside one would start a line
// that the parser reads as the next field.
void checkLineText(std::string_view what, const std::string& text) {
  if (std::any_of(text.begin(), text.end(), isControl)) {
    throw ModelerError("the preset's " + std::string(what) + " " + inQuotes(text) +
                       " holds a control character and cannot be stored");
  }
}

// Stores the bit pattern rather than a decimal, so the value comes back exactly. The top four bits
// come first: 1.0f is 0x3f800000, so k = 0 shifts by 28 and gives '3', k = 1 shifts by 24 and
// gives 'f'.
std::string hexBits(float value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto bits = std::bit_cast<std::uint32_t>(value);
  std::string text(8, '0');
  for (int k = 0; k < 8; ++k) text[static_cast<std::size_t>(k)] = kDigits[(bits >> (28 - 4 * k)) & 0xF];
  return text;
}

// Accepts text only when from_chars consumes all of it and the value fits T: "12x", " 12", "+12"
// and an empty text give nothing, and so does "2147483648" for an int32.
template <class T>
std::optional<T> wholeNumber(std::string_view text, int base) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads the lines of one preset file, each checked as it is taken.
class LineReader {
 public:
  // Keeps a view and a reference, so both the text and the file name must outlive the reader; the
  // lines it returns point into that same text.
  LineReader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  bool atEnd() const { return text_.empty(); }
  int number() const { return number_; }

  std::string_view next() {
    const std::size_t end = text_.find('\n');
    // A last line without its '\n' is refused, which is how a file cut off in mid-line is noticed.
    // number_ counts the lines already taken, so the incomplete one is number_ + 1.
    if (end == std::string_view::npos) fail("the file is truncated: line " + std::to_string(number_ + 1) + " is incomplete");
    std::string_view line = text_.substr(0, end);
    // A record passed through a tool that writes CR LF reads the same.
    if (line.ends_with('\r')) line.remove_suffix(1);
    text_.remove_prefix(end + 1);
    ++number_;
    return line;
  }

  // The rest of a line "<keyword> <rest>".
  std::string_view field(std::string_view keyword) {
    if (atEnd()) fail("the file is truncated: it ends before its " + std::string(keyword) + " line");
    const std::string_view line = next();
    // The space after the keyword is required but the rest may be empty: "title " gives an empty
    // title, while "title" and "titles x" are refused.
    if (!line.starts_with(keyword) || line.size() == keyword.size() || line[keyword.size()] != ' ') {
      failAtLine("expected " + inQuotes(std::string(keyword) + " ...") + ", found " + inQuotes(line));
    }
    return line.substr(keyword.size() + 1);
  }

  [[noreturn]] void fail(const std::string& problem) const {
    throw ModelerError(printableText(file_) + ": " + problem);
  }
  [[noreturn]] void failAtLine(const std::string& problem) const {
    fail("line " + std::to_string(number_) + ": " + problem);
  }

 private:
  std::string_view text_;
  const std::string& file_;
  int number_ = 0;
};

PresetValue valueLine(LineReader& lines, std::string_view line) {
  // Throws through failAtLine, so nothing after a bad() call runs and the optionals below are
  // dereferenced only when they hold a value.
  const auto bad = [&] {
    lines.failAtLine(inQuotes(line) + " is not a value (expected \"I4 <integer>\" or \"FP <8 hex digits>\")");
  };
  if (line.size() < 4 || line[2] != ' ') bad();
  const std::string_view kind = line.substr(0, 2);
  const std::string_view number = line.substr(3);
  if (kind == "I4") {
    const auto value = wholeNumber<std::int32_t>(number, 10);
    if (!value) bad();
    return {PresetValue::Kind::kI4, *value, 0.0f};
  }
  if (kind == "FP") {
    const auto bits = wholeNumber<std::uint32_t>(number, 16);
    if (!bits || number.size() != 8) bad();
    return {PresetValue::Kind::kFP, 0, std::bit_cast<float>(*bits)};
  }
  bad();
  return {};
}

// An empty file gives an empty string, not an error: inserting nothing sets failbit on the string
// stream, not badbit on the input. parsePresetFile then reports it as empty, and sweepFolder
// treats it like a missing record.
std::string readWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kLargestFile) throw ModelerError(printableText(path.string()) + ": too large to be a preset file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(printableText(path.string()) + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ModelerError(printableText(path.string()) + ": cannot be read");
  return text.str();
}

// 64-bit FNV-1a of a record's text, as 16 lowercase hex digits: what names
// the picture that belongs to exactly that record.
std::string recordHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    // Without the cast, a byte of 0x80 or more in a signed char would be sign-extended and change
    // the upper bits too, so the hash would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int k = 0; k < 16; ++k) hex[static_cast<std::size_t>(k)] = kDigits[(hash >> (60 - 4 * k)) & 0xF];
  return hex;
}

// The hash covers the record's bytes as they are on disk, so a hand edit or changed line endings
// detach the picture: its name no longer matches, and the next sweep removes it.
std::filesystem::path pictureOfRecord(const std::filesystem::path& folder, std::string_view name,
                                      std::string_view recordText) {
  return folder / (std::string(name) + "." + recordHash(recordText) + std::string(kPictureExtension));
}

// The preset a picture file "NAME.<16 hex>.png" belongs to, and its hash.
std::optional<std::pair<std::string, std::string>> hashedPicture(const std::string& file) {
  constexpr std::size_t kHashLength = 16;
  if (!file.ends_with(kPictureExtension)) return std::nullopt;
  const std::string stem = file.substr(0, file.size() - kPictureExtension.size());
  // The shortest stem is one character of name, the dot and 16 digits, 18 in all; testing the
  // length first keeps the index of the dot in range.
  if (stem.size() < kHashLength + 2 || stem[stem.size() - kHashLength - 1] != '.') return std::nullopt;
  const std::string hash = stem.substr(stem.size() - kHashLength);
  if (hash.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  return std::pair{stem.substr(0, stem.size() - kHashLength - 1), hash};
}

// Holds an exclusive lock on the presets folder itself while a save or a
// removal runs, so that two of them never interleave; the kernel drops it
// when its holder dies, however it dies.
class FolderLock {
 public:
  // flock ties the lock to this open of the folder, so a second FolderLock on it waits even within
  // one process. Code that holds the lock must not take it again; contains, adoptLegacyPicture and
  // sweepFolder, which save calls under it, take none.
  explicit FolderLock(const std::filesystem::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      throw ModelerError(printableText(folder.string()) + ": cannot be opened (" + std::strerror(errno) + ")");
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the value is kept for the message. The destructor does not run
      // when the constructor throws, hence the close here.
      const int error = errno;
      ::close(fd_);
      throw ModelerError(printableText(folder.string()) + ": cannot be locked (" + std::strerror(error) + ")");
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { ::close(fd_); }

 private:
  int fd_ = -1;
};

// A picture saved as "NAME.png" is renamed to the name its record's text
// gives, so that a replacement never leaves it beside the new record.
void adoptLegacyPicture(const std::filesystem::path& folder, std::string_view name) {
  const std::filesystem::path legacy = folder / (std::string(name) + std::string(kPictureExtension));
  const std::filesystem::path record = folder / (std::string(name) + std::string(kRecordExtension));
  std::error_code error;
  if (!std::filesystem::is_regular_file(legacy, error)) return;
  if (!std::filesystem::is_regular_file(record, error)) {
    std::filesystem::remove(legacy, error);  // a picture without its record
    return;
  }
  // Hashes the record still on disk, so this must run before the new record is written: the
  // picture then belongs to the old text, and sweepFolder drops it once the text has changed. An
  // unreadable record throws and stops the save before the preset's files are touched.
  std::filesystem::rename(legacy, pictureOfRecord(folder, name, readWholeFile(record)), error);
  if (error) throw ModelerError(printableText(legacy.string()) + ": cannot be renamed (" + error.message() + ")");
}

// Under the folder's lock no writer of ours is at work, so every temporary of
// a preset file is left from one that was killed; and a picture whose record
// is gone or names another picture was left the same way.
void sweepFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  // Paths are collected first and removed after the loop, because whether an iterator sees changes
  // made to its folder meanwhile is unspecified.
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : entries) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with('.')) {
      if (file.find(std::string(kRecordExtension) + ".tmp-") != std::string::npos ||
          file.find(std::string(kPictureExtension) + ".tmp-") != std::string::npos) {
        stale.push_back(entry.path());
      }
      continue;
    }
    const auto picture = hashedPicture(file);
    if (!picture) continue;
    const auto& [name, hash] = *picture;
    // "a.0123456789abcdef.png" may be the picture of preset "a.0123456789abcdef" saved as NAME.png.
    if (std::filesystem::exists(folder / (name + "." + hash + std::string(kRecordExtension)), error)) continue;
    const std::filesystem::path record = folder / (name + std::string(kRecordExtension));
    std::string text;
    try {
      if (std::filesystem::is_regular_file(record, error)) text = readWholeFile(record);
    } catch (const ModelerError&) {
      continue;  // an unreadable record: leave its pictures alone
    }
    if (text.empty() || recordHash(text) != hash) stale.push_back(entry.path());
  }
  // Failures are passed over: a file that cannot be removed now is found again by the next sweep.
  for (const std::filesystem::path& path : stale) std::filesystem::remove(path, error);
}

}  // namespace

// An empty variable counts as unset. With XDG_DATA_HOME=/data the result is
// /data/grovecraft/presets; with "data", which is relative, the HOME branch is used.
std::filesystem::path defaultPresetsFolder(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / "grovecraft" / "presets";
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "grovecraft" / "presets";
  throw ModelerError("no presets folder: neither XDG_DATA_HOME nor HOME is set (give --presets DIR)");
}

std::filesystem::path defaultPresetsFolder() {
  return defaultPresetsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

void checkPresetName(std::string_view name) {
  // Throws, so each test below can rely on the ones before it: front() is reached only for a name
  // that is not empty.
  const auto refuse = [&](const std::string& why) {
    throw ModelerError("bad preset name " + inQuotes(name) + ": " + why);
  };
  if (name.empty()) refuse("a name cannot be empty");
  if (name.size() > kLongestName) refuse("longer than " + std::to_string(kLongestName) + " bytes");
  if (name.front() == '.') refuse("a name cannot start with '.'");
  if (name.find_first_of("/\\") != std::string_view::npos) refuse("a name cannot hold '/' or '\\'");
  if (name.find("..") != std::string_view::npos) refuse("a name cannot hold \"..\"");
  if (std::any_of(name.begin(), name.end(), isControl)) refuse("a name cannot hold control characters");
}

// The same preset gives the same bytes, and save both hashes and writes this one string, so the
// picture's name fits the record on disk.
std::string presetFileText(const Preset& preset) {
  checkLineText("title", preset.title);
  checkLineText("subtitle", preset.subtitle);
  std::string text = std::string(kMark) + " " + std::to_string(kVersion) + "\n";
  text += "title " + preset.title + "\n";
  text += "subtitle " + preset.subtitle + "\n";
  text += "values " + std::to_string(preset.values.size()) + "\n";
  for (const PresetValue& value : preset.values) {
    text += value.kind == PresetValue::Kind::kI4 ? "I4 " + std::to_string(value.i4) : "FP " + hexBits(value.fp);
    text += '\n';
  }
  return text;
}

Preset parsePresetFile(std::string_view text, const std::string& file) {
  LineReader lines(text, file);
  if (lines.atEnd()) lines.fail("the file is empty");
  const std::string_view first = lines.next();
  if (!first.starts_with(std::string(kMark) + " ")) lines.fail("not a grovecraft preset file");
  const std::string_view version = first.substr(kMark.size() + 1);
  if (version != std::to_string(kVersion)) {
    lines.fail("preset file version " + inQuotes(version) + " is not supported (this grovecraft reads version " +
               std::to_string(kVersion) + ")");
  }
  Preset preset;
  preset.title = std::string(lines.field("title"));
  preset.subtitle = std::string(lines.field("subtitle"));
  const std::string_view countText = lines.field("values");
  const auto count = wholeNumber<long long>(countText, 10);
  if (!count || *count < 0 || *count > kMostValues) {
    lines.failAtLine(inQuotes(countText) + " is not a value count (0 to " + std::to_string(kMostValues) + ")");
  }
  for (long long k = 0; k < *count; ++k) {
    // Tested here so that a file ending after whole lines is reported with its count, such as 12
    // of its 50 values; one ending inside a line fails in next().
    if (lines.atEnd()) {
      lines.fail("the file is truncated: it holds " + std::to_string(k) + " of its " + std::to_string(*count) +
                 " values");
    }
    preset.values.push_back(valueLine(lines, lines.next()));
  }
  if (!lines.atEnd()) {
    lines.fail("line " + std::to_string(lines.number() + 1) + ": more lines than the " + std::to_string(*count) +
               " values the file announces");
  }
  return preset;
}

PresetStore::PresetStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path PresetStore::recordPath(std::string_view name) const {
  checkPresetName(name);
  return folder_ / (std::string(name) + std::string(kRecordExtension));
}

// Reads the record to derive the hashed name. The plain NAME.png is the answer when there is no
// readable record to hash, or when it is the only one of the two that exists; if neither exists,
// the hashed name is returned. It renames nothing.
std::filesystem::path PresetStore::picturePath(std::string_view name) const {
  const std::filesystem::path record = recordPath(name);
  const std::filesystem::path legacy = folder_ / (std::string(name) + std::string(kPictureExtension));
  std::error_code error;
  if (!std::filesystem::is_regular_file(record, error)) return legacy;
  std::string text;
  try {
    text = readWholeFile(record);
  } catch (const ModelerError&) {
    return legacy;
  }
  const std::filesystem::path current = pictureOfRecord(folder_, name, text);
  if (!std::filesystem::exists(current, error) && std::filesystem::exists(legacy, error)) return legacy;
  return current;
}

std::vector<std::string> PresetStore::names() const {
  std::vector<std::string> found;
  std::error_code error;
  if (!std::filesystem::is_directory(folder_, error)) return found;
  std::filesystem::directory_iterator entries(folder_, error);
  if (error) throw ModelerError(printableText(folder_.string()) + ": cannot be read (" + error.message() + ")");
  for (const auto& entry : entries) {
    const std::filesystem::path& path = entry.path();
    // Only the last extension is cut: "oak.v2.preset" lists as "oak.v2", while a file named just
    // ".preset" has no extension and is skipped.
    if (path.extension() != kRecordExtension || !entry.is_regular_file(error)) continue;
    const std::string name = path.stem().string();
    try {
      checkPresetName(name);
    } catch (const ModelerError&) {
      continue;  // not a file this store wrote
    }
    found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool PresetStore::contains(std::string_view name) const {
  std::error_code error;
  return std::filesystem::is_regular_file(recordPath(name), error);
}

void PresetStore::save(const Preset& preset, bool replace) const {
  // Path, text and picture bytes are made before the folder is touched, so a preset refused at
  // this stage leaves the disk as it was.
  const std::filesystem::path record = recordPath(preset.name);
  const std::string text = presetFileText(preset);
  const std::string png = preset.image ? pngBytes(*preset.image) : std::string();
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) throw ModelerError(printableText(folder_.string()) + ": cannot be created (" + error.message() + ")");

  const FolderLock lock(folder_);
  // Asked under the lock, so no other save can add the name between this test and the write.
  if (!replace && contains(preset.name)) {
    throw ModelerError(printableText(folder_.string()) + ": a preset named " + inQuotes(preset.name) +
                       " already exists");
  }
  adoptLegacyPicture(folder_, preset.name);
  const std::filesystem::path picture = pictureOfRecord(folder_, preset.name, text);
  // The picture can already exist when the same record text is saved again; the old record still
  // needs it if the write below fails.
  const bool hadPicture = std::filesystem::exists(picture, error);
  // The picture goes first under the new record's name, so the record, the
  // one file that changes at once, brings its own picture along.
  if (preset.image) {
    writeFileAtomically(picture, png);
  } else {
    // A record saved again with unchanged text would otherwise go on showing the earlier save's
    // picture.
    std::filesystem::remove(picture, error);
  }
  try {
    writeFileAtomically(record, text);
  } catch (const ModelerError&) {
    // A picture without its record is no preset: take back the one just written.
    if (preset.image && !hadPicture) std::filesystem::remove(picture, error);
    throw;
  }
  // Replacing a text with hash H1 by one with hash H2 leaves NAME.H1.png behind. It is removed
  // only now, since it was the old preset's picture until the record was replaced.
  sweepFolder(folder_);
}

Preset PresetStore::load(std::string_view name) const {
  const std::filesystem::path record = recordPath(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(record, error)) {
    throw ModelerError("no preset named " + inQuotes(name) + " in " + printableText(folder_.string()));
  }
  Preset preset = parsePresetFile(readWholeFile(record), record.string());
  preset.name = std::string(name);
  return preset;
}

void PresetStore::remove(std::string_view name) const {
  const std::filesystem::path record = recordPath(name);
  std::error_code error;
  // Tested before the lock is taken, so a missing folder is reported as no such preset and not as
  // a folder that cannot be opened.
  if (!std::filesystem::is_regular_file(record, error)) {
    throw ModelerError("no preset named " + inQuotes(name) + " in " + printableText(folder_.string()));
  }
  const FolderLock lock(folder_);
  // The record goes first, since it is what makes the preset exist; the hashed picture is then
  // left without a record, and sweepFolder removes it.
  if (!std::filesystem::remove(record, error)) {
    throw ModelerError(printableText(record.string()) + ": cannot be removed (" + error.message() + ")");
  }
  const std::filesystem::path legacy = folder_ / (std::string(name) + std::string(kPictureExtension));
  std::filesystem::remove(legacy, error);
  if (error) throw ModelerError(printableText(legacy.string()) + ": cannot be removed (" + error.message() + ")");
  sweepFolder(folder_);
}

}  // namespace gc::modeler
