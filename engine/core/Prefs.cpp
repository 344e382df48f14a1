/*
 * Holds typed preferences in memory and mirrors them to a JSON file in the data directory. The
 * first access loads the file, getters and setters then work on the map, and the map reaches the
 * disk only through Save or FlushIfDirty. Public calls that touch the state take its mutex, and
 * the helpers below them rely on it being held. Change counters tell the flush whether there is
 * anything new to write. A file that exists but cannot be read is settled before the first write
 * over it.
 */
#include "engine/core/Prefs.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <variant>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Record.h"

namespace engine {

namespace {

constexpr const char* kFileName = "prefs.json";

// One section per type, so a value keeps the type it was stored with:
//   {"int":{"quality":3},"float":{"volume":0.5},"string":{"name":"Ana"}}
// JSON has no infinities or NaN; those floats are kept as the strings below.
constexpr const char* kIntSection = "int";
constexpr const char* kFloatSection = "float";
constexpr const char* kStringSection = "string";
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

using Value = std::variant<int, float, std::string>;

// The counters decide when to write: `changes` equal to `savedChanges` means the file is current,
// and equal to `failedChanges` means this same content already failed to save.
struct PrefsState {
  std::mutex mutex;
  bool loaded = false;
  std::string path;
  // The transparent comparator lets find() take a string_view without building a string.
  std::map<std::string, Value, std::less<>> values;
  std::uint64_t changes = 0;        // bumped by every effective change
  std::uint64_t savedChanges = 0;   // `changes` at the last successful write
  std::uint64_t failedChanges = 0;  // `changes` at the last failed write
  bool failureLogged = false;       // one error per run of failures, not one per frame
  // The file was there but could not be read (EMFILE, EIO, ...): it must not be overwritten
  // by a store that never saw its values.
  bool unreadable = false;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

Json FloatToJson(float value) {
  if (std::isnan(value)) return kNaN;
  if (std::isinf(value)) return value > 0 ? kInfinity : kMinusInfinity;
  return record_detail::WriteFloat(value);
}

// Accepts numbers and the three special spellings. Any other string, or a number ReadFloat
// refuses, gives nullopt, which the loader counts as a malformed entry.
std::optional<float> FloatFromJson(const Json& json) {
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == kNaN) return std::numeric_limits<float>::quiet_NaN();
    if (text == kInfinity) return std::numeric_limits<float>::infinity();
    if (text == kMinusInfinity) return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  float value = 0.0F;
  try {
    if (!record_detail::ReadFloat(json, value)) return std::nullopt;
  } catch (const record_detail::ReadError&) {
    return std::nullopt;
  }
  return value;
}

std::optional<Value> ValueFromJson(std::string_view section, const Json& json) {
  if (section == kIntSection) {
    // A number written with a fraction, such as 3.0, is not an integer in JSON terms and is
    // refused in this section.
    if (!json.is_number_integer()) return std::nullopt;
    if (json.is_number_unsigned()) {
      // Unsigned values are compared as such first, because one above the int64 range would not
      // survive the signed read below. For example, 3000000000 exceeds 2147483647 and is refused
      // instead of wrapping.
      if (json.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
      return Value(static_cast<int>(json.get<std::uint64_t>()));
    }
    const auto value = json.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      return std::nullopt;
    return Value(static_cast<int>(value));
  }
  if (section == kFloatSection) {
    const std::optional<float> value = FloatFromJson(json);
    if (!value) return std::nullopt;
    return Value(*value);
  }
  if (section == kStringSection && json.is_string()) return Value(json.get<std::string>());
  return std::nullopt;
}

// Each value lands in the section of its type. All three sections are written even when empty, so
// an empty store gives three empty objects.
std::string Serialize(const PrefsState& s) {
  Json ints = Json::object();
  Json floats = Json::object();
  Json strings = Json::object();
  for (const auto& [key, value] : s.values) {
    if (const int* i = std::get_if<int>(&value)) ints[key] = *i;
    if (const float* f = std::get_if<float>(&value)) floats[key] = FloatToJson(*f);
    if (const std::string* text = std::get_if<std::string>(&value)) strings[key] = *text;
  }
  Json root = Json::object();
  root[kIntSection] = std::move(ints);
  root[kFloatSection] = std::move(floats);
  root[kStringSection] = std::move(strings);
  return DumpJsonText(root);
}

enum class LoadResult { kLoaded, kMissing, kUnreadable };

// Reads the file into `values` (entries already there are overwritten).
LoadResult LoadInto(std::map<std::string, Value, std::less<>>& values, const std::string& path) {
  // Cleared first, so an errno left by an earlier call is not taken for the reason this read
  // failed.
  errno = 0;
  const std::optional<std::string> text = AtomicFile::ReadAll(path);
  if (!text) {
    // No file (or no directory, already reported by Platform) is a first start.
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::kMissing;
    Log::Error("Prefs: cannot read " + path + " (" + std::strerror(errno) +
               "); starting with empty preferences, and the file is kept");
    return LoadResult::kUnreadable;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, checked next.
  const Json root = Json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    Log::Error("Prefs: " + path + " is corrupt; starting with empty preferences");
    return LoadResult::kLoaded;
  }
  int skipped = 0;
  for (const char* section : {kIntSection, kFloatSection, kStringSection}) {
    const auto it = root.find(section);
    if (it == root.end()) continue;
    if (!it->is_object()) {
      // The section's contents cannot be used, so its elements count as skipped: an array of 4
      // adds 4, a lone number adds 1.
      skipped += static_cast<int>(it->size());
      continue;
    }
    for (const auto& [key, json] : it->items()) {
      if (std::optional<Value> value = ValueFromJson(section, json)) {
        values.insert_or_assign(key, std::move(*value));
      } else {
        ++skipped;
      }
    }
  }
  if (skipped > 0) {
    Log::Warning("Prefs: skipped " + std::to_string(skipped) + " malformed entries in " + path);
  }
  return LoadResult::kLoaded;
}

// Before the first write over a file that could not be read: read it once more and keep its
// values under the ones set since, or else move it aside so it is never lost. False when
// neither worked, and nothing may be written.
bool SettleUnreadableFile(PrefsState& s) {
  std::map<std::string, Value, std::less<>> stored;
  const LoadResult retried = LoadInto(stored, s.path);
  if (retried != LoadResult::kUnreadable) {
    s.unreadable = false;
    if (retried == LoadResult::kLoaded) {
      // merge() moves over only the keys missing from the target, so with volume 0.5 set in memory
      // and 0.8 in the file, 0.5 stays.
      s.values.merge(stored);  // keys set since the failed read win
      Log::Warning("Prefs: read " + s.path + " on a second try; its values are kept");
    }
    return true;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // The time in the name keeps a file set aside now from replacing one set aside in an earlier
  // second.
  const std::string aside = s.path + ".unreadable-" + std::to_string(seconds);
  if (::rename(s.path.c_str(), aside.c_str()) != 0) {
    if (!s.failureLogged) {
      Log::Error("Prefs: cannot move the unreadable " + s.path + " aside (" + std::strerror(errno) +
                 "); preferences are kept in memory only");
      s.failureLogged = true;
    }
    return false;
  }
  s.unreadable = false;
  Log::Error("Prefs: " + s.path + " could not be read; kept it as " + aside);
  return true;
}

// Loads on first use; the caller must hold the mutex. The path is fixed at that moment, so a later
// change of the data directory has no effect until ResetForTests.
PrefsState& Loaded() {
  PrefsState& s = State();
  if (!s.loaded) {
    s.loaded = true;
    s.path = Prefs::FilePath();
    s.unreadable = LoadInto(s.values, s.path) == LoadResult::kUnreadable;
  }
  return s;
}

void Store(std::string_view key, Value value) {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  Loaded();
  const auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(key, std::move(value));
  } else if (it->second == value) {
    return;
  } else {
    it->second = std::move(value);
  }
  ++s.changes;
}

template <class T>
std::optional<T> Fetch(std::string_view key) {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  Loaded();
  const auto it = s.values.find(key);
  if (it == s.values.end()) return std::nullopt;
  const T* value = std::get_if<T>(&it->second);
  // The key exists with another type. There is no conversion, so GetInt on a stored float returns
  // the caller's default.
  if (value == nullptr) return std::nullopt;
  return *value;
}

// Writes the whole store with the mutex already held. On failure the values stay in memory, and
// the failed change count is noted so that FlushIfDirty does not repeat the attempt each time.
bool SaveLocked(PrefsState& s) {
  Loaded();
  const std::uint64_t writing = s.changes;
  if (s.unreadable && !SettleUnreadableFile(s)) {
    s.failedChanges = writing;
    return false;
  }
  try {
    AtomicFile::Replace(s.path, Serialize(s));
  } catch (const std::system_error& error) {
    s.failedChanges = writing;
    if (!s.failureLogged) {
      Log::Error("Prefs: cannot save " + s.path + " (" + error.what() +
                 "); preferences are kept in memory only");
      s.failureLogged = true;
    }
    return false;
  }
  s.savedChanges = writing;
  // A success ends the run of failures, so the next one is logged again.
  s.failureLogged = false;
  return true;
}

}  // namespace

void Prefs::SetInt(std::string_view key, int value) {
  Store(key, Value(value));
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
  return Fetch<int>(key).value_or(defaultValue);
}

void Prefs::SetFloat(std::string_view key, float value) {
  Store(key, Value(value));
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  return Fetch<float>(key).value_or(defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Store(key, Value(std::string(value)));
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::optional<std::string> value = Fetch<std::string>(key);
  return value ? std::move(*value) : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  // Either side may be evaluated first: loading only inserts into the map, which leaves its end
  // iterator valid.
  return Loaded().values.find(key) != s.values.end();
}

void Prefs::DeleteKey(std::string_view key) {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  Loaded();
  const auto it = s.values.find(key);
  // Deleting an absent key leaves the counter alone, so it triggers no write.
  if (it == s.values.end()) return;
  s.values.erase(it);
  ++s.changes;
}

void Prefs::DeleteAll() {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  Loaded();
  s.values.clear();
  ++s.changes;
}

// Writes even when nothing changed, and retries content that failed before; FlushIfDirty does
// neither.
bool Prefs::Save() {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  return SaveLocked(s);
}

void Prefs::FlushIfDirty() {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  // Nothing is loaded just to be flushed. If saving failed at change 5, calls are skipped until
  // change 6 arrives or an explicit Save succeeds.
  if (!s.loaded || s.changes == s.savedChanges || s.changes == s.failedChanges) return;
  SaveLocked(s);
}

std::string Prefs::FilePath() {
  return Platform::persistentDataPath() + "/" + kFileName;
}

void Prefs::ResetForTests() {
  PrefsState& s = State();
  const std::lock_guard lock(s.mutex);
  // The next access resolves the path again and rereads the file; unsaved changes are dropped.
  s.loaded = false;
  s.path.clear();
  s.values.clear();
  s.changes = 0;
  s.savedChanges = 0;
  s.failedChanges = 0;
  s.failureLogged = false;
  s.unreadable = false;
}

}  // namespace engine
