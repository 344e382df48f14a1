/*
 * Turns records' JSON into scrambled files and back. Writes are queued on the shared SaveWriter
 * with their own copy of the key, while reads, existence checks and KeepAside first wait for that
 * path's pending writes, so they see the latest data. The key must be set before any scrambling,
 * which is why WriteFile, ReadFile and EncryptDecrypt call GenerateKeyword first.
 */
#include "game/data/Files.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "game/data/SaveWriter.h"
#include "game/data/SaveWriterModule.h"
#include "game/data/Utf16.h"

namespace game {
namespace {

constexpr std::size_t kKeywordLength = 5;

}  // namespace

std::u16string Files::keyword_;
int Files::keepAsideFault_ = 0;

void Files::GenerateKeyword() {
  // A key already set is kept, even if the identifier changes, until ResetForTests clears it.
  if (!keyword_.empty()) return;
  const std::u16string id = Utf16::FromUtf8(engine::Platform::deviceUniqueIdentifier());
  if (id.size() < kKeywordLength) {
    throw std::runtime_error("The device identifier is shorter than 5 characters");
  }
  keyword_ = id.substr(0, kKeywordLength);
}

bool Files::Exits(const std::string& filename) {
  const std::string path = GetPath(filename);
  SaveWriter::Shared().WaitFor(path);
  // With an error code the check does not throw; a failed query reads as "not there".
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::string Files::GetPath(const std::string& filename) {
  return engine::Platform::persistentDataPath() + "/" + filename;
}

std::string Files::EncryptDecrypt(std::string_view data) {
  GenerateKeyword();
  return Scramble(data, keyword_);
}

const std::u16string& Files::keyword() {
  return keyword_;
}

void Files::Flush() {
  SaveWriter::Shared().Flush();
}

void Files::Shutdown() {
  SaveWriter::Shared().Shutdown();
}

void Files::ResetForTests() {
  Flush();
  keyword_.clear();
  keepAsideFault_ = 0;
}

std::optional<std::string> Files::KeepAside(const std::string& filename) {
  const std::string path = GetPath(filename);
  SaveWriter::Shared().WaitFor(path);
  std::error_code error;
  // Looks at the link itself, so a dangling symbolic link still counts as a file to move.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string base = path + ".unreadable-" + std::to_string(seconds);
  std::string aside = base;
  // Two damaged loads within a second must not put the second copy over the first.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  // A test fault short-circuits the rename, so the file stays where it was.
  const bool moved = keepAsideFault_ == 0 && ::rename(path.c_str(), aside.c_str()) == 0;
  if (!moved) {
    // Taken before logging, which could change errno.
    const int why = keepAsideFault_ != 0 ? keepAsideFault_ : errno;
    engine::Log::Error("Cannot keep the unreadable " + path + " aside (" +
                       std::generic_category().message(why) + ")");
    return std::nullopt;
  }
  engine::Log::Warning(path + " could not be read; kept it as " + aside);
  return aside;
}

void Files::FailKeepAsideForTests(int error) {
  keepAsideFault_ = error;
}

void Files::WriteText(std::string path, std::string json) {
  // The engine joins the writer when it shuts down, so no write outlives the run.
  if (engine::Engine::HasCurrent()) engine::Engine::Current().Module<SaveWriterModule>();
  // The key is copied into the task, so clearing keyword_ later cannot affect a queued write.
  SaveWriter::Shared().Enqueue(
      path, [json = std::move(json), key = keyword_] { return Scramble(json, key); });
}

std::string Files::ReadText(const std::string& path) {
  SaveWriter::Shared().WaitFor(path);
  // Cleared so an EFBIG left by an earlier call is not taken for this read's failure.
  errno = 0;
  const std::optional<std::string> bytes = engine::AtomicFile::ReadAll(path, kMaxFileBytes);
  if (!bytes && errno == EFBIG) {
    throw std::runtime_error("Cannot read " + path + ": it is larger than " +
                             std::to_string(kMaxFileBytes / (std::size_t{1024} * 1024)) + " MB");
  }
  if (!bytes) {
    throw std::runtime_error("Cannot open " + path + " (" + std::generic_category().message(errno) +
                             ")");
  }
  return Scramble(*bytes, keyword_);
}

// Positions count UTF-16 units, not bytes: with a 5-unit key, unit 7 uses key[2]. For example 'A'
// (0x41) with key unit '1' (0x31) gives 0x70, and a second pass gives 0x41 again.
std::string Files::Scramble(std::string_view data, std::u16string_view key) {
  if (key.empty()) throw std::logic_error("Scrambling needs a key");
  std::u16string units = Utf16::FromUtf8(data);
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(units[i] ^ key[i % key.size()]);
  }
  return Utf16::ToUtf8(units);
}

}  // namespace game
