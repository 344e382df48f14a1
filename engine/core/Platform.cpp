/*
 * Answers process-wide questions about data storage, device identity, hardware and quality, and
 * hands links to the desktop. One static PlatformState backs it all: its mutex guards the cached
 * path and id, the hook and the child processes, while screen, system info and quality values are
 * handed out as unlocked references. The data path is worked out from the environment on each call
 * and its directory created when the path changes. The device id is computed once and cached, and
 * its last fallback depends on the data path. The test setters replace inputs and drop the caches
 * that depend on them.
 */
#include "engine/core/Platform.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/SipHash.h"

// POSIX leaves it to the program to declare this; posix_spawnp below passes it on so the child
// inherits the environment.
extern char** environ;

namespace engine {

namespace {

constexpr const char* kDefaultMachineIdPath = "/etc/machine-id";
constexpr const char* kDeviceIdFile = "device-id";

// Application key for the device id: the same machine gives this game an id that no other
// program derives, and the machine id cannot be recovered from it.
constexpr SipHash::Key kDeviceIdKey = {0x63, 0x6f, 0x72, 0x76, 0x61, 0x6e, 0x74, 0x65,
                                       0x6c, 0x2d, 0x64, 0x65, 0x76, 0x69, 0x63, 0x65};

std::vector<std::string> DefaultQualityNames() {
  return {"Minimal", "Low", "Medium", "High", "Higher", "Maximum"};
}
// Index into DefaultQualityNames, where 2 is "Medium"; reordering the names changes the default.
constexpr int kDefaultQualityLevel = 2;

SystemInfo ReadSystemInfo() {
  SystemInfo info;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for an unknown value, and the size then stays 0. For example, 2097152 pages
  // of 4096 bytes make 8192 MB.
  if (pages > 0 && pageSize > 0) {
    info.systemMemorySize = static_cast<int>(static_cast<long long>(pages) *
                                             static_cast<long long>(pageSize) / (1024LL * 1024LL));
  }
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  info.processorCount = cores > 0 ? static_cast<int>(cores) : 1;
  return info;
}

struct PlatformState {
  std::mutex mutex;
  std::string ensuredPath;  // the data path last created (or tried)
  std::optional<std::string> deviceId;
  std::string machineIdPath = kDefaultMachineIdPath;
  std::function<void(const std::string&)> openUrlHook;
  std::vector<pid_t> openers;  // xdg-open children not yet reaped
  Screen screen;
  SystemInfo systemInfo = ReadSystemInfo();
  int qualityLevel = kDefaultQualityLevel;
  std::vector<std::string> qualityLevelNames = DefaultQualityNames();
  bool dynamicResolution = true;
  float fixedSceneScale = 1.0F;
  float sceneScale = 1.0F;
};

PlatformState& State() {
  static PlatformState state;
  return state;
}

// Treats an unset variable and an empty one alike, so callers need only test for empty.
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeDirectory() {
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  // Covers processes started without HOME by asking the user database; the current directory is
  // the last resort.
  const passwd* entry = ::getpwuid(::getuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return ".";
}

std::string DataPathFromEnvironment() {
  const std::string explicitDir = EnvOrEmpty("CORVANTEL_DATA_DIR");
  if (!explicitDir.empty()) return explicitDir;
  // Relative values are invalid for this variable and are ignored, as desktops do.
  const std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/corvantel";
  return HomeDirectory() + "/.local/share/corvantel";
}

std::string ToHex(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // High half first, so 0x4f becomes "4f" and 16 bytes become 32 digits.
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

// Accepts exactly what ToHex produces for 16 bytes. Uppercase digits or another length fail, and
// StoredRandomDeviceId then makes a new id.
bool IsDeviceIdText(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string Trimmed(std::string text) {
  // Takes unsigned char because std::isspace is undefined for negative char values.
  const auto notSpace = [](unsigned char c) { return std::isspace(c) == 0; };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  // base() points just past the last non-space character, so only the tail is cut. Text that was
  // all spaces is already empty here.
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

std::optional<std::string> MachineId(const std::string& path) {
  const std::optional<std::string> contents = AtomicFile::ReadAll(path);
  if (!contents) return std::nullopt;
  // Trimmed so that the file's trailing newline does not become part of the hashed value.
  std::string id = Trimmed(*contents);
  // An image that was never booted holds "uninitialized" (or nothing): not an identity.
  if (id.empty() || id == "uninitialized") return std::nullopt;
  return id;
}

std::string StoredRandomDeviceId(const std::string& dataPath) {
  const std::string path = dataPath + "/" + kDeviceIdFile;
  if (const std::optional<std::string> stored = AtomicFile::ReadAll(path)) {
    std::string id = Trimmed(*stored);
    if (IsDeviceIdText(id)) return id;
  }
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  // Keeps the low 8 bits of each number drawn.
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(source());
  std::string id = ToHex(bytes);
  try {
    // A failed write is logged but not fatal: the id still serves this run through the cache in
    // deviceUniqueIdentifier.
    AtomicFile::Replace(path, id + "\n");
  } catch (const std::system_error& error) {
    Log::Error("Platform: could not store the device id in " + path + " (" + error.what() +
               "); it will change on the next run");
  }
  return id;
}

bool HasAllowedScheme(std::string_view url) {
  std::string lower(url.substr(0, std::min<std::size_t>(url.size(), 8)));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
    // Something must follow the scheme, so a bare "mailto:" is refused.
    if (lower.starts_with(scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

bool HasControlCharacters(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    // Without this conversion, UTF-8 bytes from 0x80 up would be negative where char is signed and
    // would count as control characters. Space, 0x20, is refused as well.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

void ReapFinishedOpeners(PlatformState& s) {
  std::erase_if(s.openers, [](pid_t pid) {
    int status = 0;
    // With WNOHANG, 0 means still running and keeps the entry. A pid means the child was just
    // reaped and -1 that it cannot be waited for; both drop it. The caller holds the mutex.
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace

std::string Platform::persistentDataPath() {
  const std::string path = DataPathFromEnvironment();
  PlatformState& s = State();
  const std::lock_guard lock(s.mutex);
  if (path == s.ensuredPath) return path;
  // Recorded before the attempt, so a failure is logged once per path and not on every call.
  s.ensuredPath = path;
  std::error_code error;
  // Its return value is false for a directory that already exists, so the error code and
  // is_directory decide instead.
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path)) {
    Log::Error("Platform: cannot create the data directory " + path + " (" +
               (error ? error.message() : std::string("not a directory")) +
               "); saves and preferences stay in memory only");
  }
  return path;
}

std::string Platform::deviceUniqueIdentifier() {
  std::string machineIdPath;
  {
    PlatformState& s = State();
    // Held only for the cache lookup: persistentDataPath below locks the same non-recursive mutex,
    // so keeping it would deadlock.
    const std::lock_guard lock(s.mutex);
    if (s.deviceId) return *s.deviceId;
    machineIdPath = s.machineIdPath;
  }
  std::string id = EnvOrEmpty("CORVANTEL_DEVICE_ID");
  if (id.empty()) {
    if (const std::optional<std::string> machine = MachineId(machineIdPath)) {
      id = ToHex(SipHash::Hash128(kDeviceIdKey, *machine));
    } else {
      id = StoredRandomDeviceId(persistentDataPath());
    }
  }
  PlatformState& s = State();
  const std::lock_guard lock(s.mutex);
  // Another thread may have stored an id meanwhile. The first one stays, so all callers get the
  // same value.
  if (!s.deviceId) s.deviceId = id;
  return *s.deviceId;
}

Screen& Platform::screen() {
  return State().screen;
}

SystemInfo& Platform::systemInfo() {
  return State().systemInfo;
}

int& Platform::qualityLevel() {
  return State().qualityLevel;
}

std::vector<std::string>& Platform::qualityLevelNames() {
  return State().qualityLevelNames;
}

bool& Platform::dynamicResolution() {
  return State().dynamicResolution;
}

float& Platform::fixedSceneScale() {
  return State().fixedSceneScale;
}

float& Platform::sceneScale() {
  return State().sceneScale;
}

void Platform::SetGraphicsDevice(const std::string& renderer, const std::string& version,
                                 int memoryMb) {
  SystemInfo& info = State().systemInfo;
  info.graphicsDeviceName = renderer;
  info.graphicsDeviceVersion = version;
  std::string lower = renderer;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  info.graphicsSoftware = false;
  // Matched as substrings of the lowercased renderer name, so versions and other text around them
  // do not matter.
  for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "software", "swrast"}) {
    if (lower.find(software) != std::string::npos) info.graphicsSoftware = true;
  }
  // "4.5 (Core Profile) Mesa 22.3.6" or "OpenGL ES 3.2 ...": the first major.minor.
  int level = 0;
  // Stops at the first match. "4.5 (Core Profile) Mesa 22.3.6" gives 4 * 10 + 5 = 45 and never
  // reaches the Mesa version.
  for (std::size_t i = 0; i + 2 < version.size() && level == 0; ++i) {
    const auto digit = [&](std::size_t k) {
      return k < version.size() && std::isdigit(static_cast<unsigned char>(version[k])) != 0;
    };
    // The check on the preceding character keeps "14.5" from being read as 4.5.
    if (digit(i) && version[i + 1] == '.' && digit(i + 2) && (i == 0 || !digit(i - 1))) {
      level = (version[i] - '0') * 10 + (version[i + 2] - '0');
    }
  }
  // Overrides whatever memory and version the driver reported.
  if (info.graphicsSoftware) {
    info.graphicsMemorySize = 256;
    info.graphicsShaderLevel = 20;
    return;
  }
  // Values that are not positive leave the earlier setting in place, as does a version without a
  // major.minor pair.
  if (memoryMb > 0) info.graphicsMemorySize = memoryMb;
  if (level > 0) info.graphicsShaderLevel = level;
}

bool Platform::OpenURL(std::string_view url) {
  if (!HasAllowedScheme(url) || HasControlCharacters(url)) {
    Log::Error("Platform: refused to open \"" + std::string(url) +
               "\" (only http, https and mailto links are opened)");
    return false;
  }
  const std::string target(url);
  PlatformState& s = State();
  std::function<void(const std::string&)> hook;
  {
    // The hook is copied and then called without the lock, so it may itself call Platform
    // functions that take it.
    const std::lock_guard lock(s.mutex);
    hook = s.openUrlHook;
  }
  if (hook) {
    hook(target);
    return true;
  }
  // argv needs writable strings, hence the local copies. The URL travels as a single argument, so
  // no shell ever parses it.
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int result = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, which is why errno is not read. Success only
  // means the child started, not that the link opened.
  if (result != 0) {
    Log::Error("Platform: could not start xdg-open for " + target + " (" +
               std::generic_category().message(result) + ")");
    return false;
  }
  const std::lock_guard lock(s.mutex);
  // Each launch collects children that have ended, so they do not pile up as zombies. Nothing here
  // waits for one still running.
  ReapFinishedOpeners(s);
  s.openers.push_back(pid);
  return true;
}

void Platform::SetOpenUrlHookForTests(std::function<void(const std::string&)> hook) {
  PlatformState& s = State();
  const std::lock_guard lock(s.mutex);
  s.openUrlHook = std::move(hook);
}

void Platform::SetMachineIdPathForTests(std::string path) {
  PlatformState& s = State();
  const std::lock_guard lock(s.mutex);
  s.machineIdPath = std::move(path);
  // Without this the id cached from the earlier path would still be returned.
  s.deviceId.reset();
}

void Platform::ResetForTests() {
  PlatformState& s = State();
  const std::lock_guard lock(s.mutex);
  // Openers still running stay listed for a later call to reap.
  ReapFinishedOpeners(s);
  s.ensuredPath.clear();
  s.deviceId.reset();
  s.machineIdPath = kDefaultMachineIdPath;
  s.openUrlHook = nullptr;
  s.screen = Screen{};
  // Reads memory and cores again and puts the graphics values back to their defaults.
  s.systemInfo = ReadSystemInfo();
  s.qualityLevel = kDefaultQualityLevel;
  s.qualityLevelNames = DefaultQualityNames();
  s.dynamicResolution = true;
  s.fixedSceneScale = 1.0F;
  s.sceneScale = 1.0F;
}

}  // namespace engine
