/*
 * Keeps text records in scrambled files, with a background writer between the caller and the disk.
 * Writing queues a job that scrambles the text later; checking or reading a file first waits for
 * writes pending on its path, so a caller sees its own latest write. Both directions share one
 * static key, which must be generated before any text is scrambled.
 */
#include "game/data/Files.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Platform.h"
#include "game/data/SaveWriter.h"
#include "game/data/SaveWriterModule.h"
#include "game/data/Utf16.h"

namespace game {
namespace {

constexpr std::size_t kKeywordLength = 5;

}  // namespace

std::u16string Files::keyword_;

void Files::GenerateKeyword() {
  // A non-empty key doubles as the "already done" flag. The length check comes before the
  // assignment, so after a failure a later call tries again.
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
  std::error_code error;
  // This overload reports a failed query as false instead of throwing.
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
}

void Files::WriteText(std::string path, std::string json) {
  // The engine joins the writer when it shuts down, so no write outlives the run.
  if (engine::Engine::HasCurrent()) engine::Engine::Current().Module<SaveWriterModule>();
  // The job owns copies of the text and the key because it can run on the writer thread after this
  // call has returned.
  SaveWriter::Shared().Enqueue(
      path, [json = std::move(json), key = keyword_] { return Scramble(json, key); });
}

std::string Files::ReadText(const std::string& path) {
  SaveWriter::Shared().WaitFor(path);
  const std::optional<std::string> bytes = engine::AtomicFile::ReadAll(path);
  if (!bytes) {
    throw std::runtime_error("Cannot open " + path + " (" + std::generic_category().message(errno) +
                             ")");
  }
  return Scramble(*bytes, keyword_);
}

std::string Files::Scramble(std::string_view data, std::u16string_view key) {
  // With an empty key the modulo below would divide by zero.
  if (key.empty()) throw std::logic_error("Scrambling needs a key");
  std::u16string units = Utf16::FromUtf8(data);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The key repeats along the text: with 5 units, i = 7 uses key[2].
    units[i] = static_cast<char16_t>(units[i] ^ key[i % key.size()]);
  }
  return Utf16::ToUtf8(units);
}

}  // namespace game
