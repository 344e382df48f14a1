#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Record.h"

namespace game {

// One record per file in the persistent data path: JSON text scrambled with a key taken
// from the device identifier, written by the background save writer. Main thread only.
class Files {
 public:
  // Sets the key from the first 5 UTF-16 units of the device identifier, once per run.
  // Throws std::runtime_error when the identifier is shorter; the key then stays empty.
  static void GenerateKeyword();
  // Whether `filename` exists, once any pending write of it has landed.
  static bool Exits(const std::string& filename);
  // The persistent data path + "/" + `filename`.
  static std::string GetPath(const std::string& filename);

  // Serialises `content` now and returns; scrambling and the disk happen in the background.
  template <class T>
  static void WriteFile(const std::string& filename, const T& content) {
    GenerateKeyword();
    std::string path = GetPath(filename);
    WriteText(std::move(path), engine::ToJsonText(content));
  }

  // Reads, unscrambles and parses `filename` (defaults first, then the keys present).
  // Waits for pending writes of the file; throws on a missing or undecodable file.
  template <class T>
  static T ReadFile(const std::string& filename) {
    GenerateKeyword();
    return engine::FromJsonText<T>(ReadText(GetPath(filename)));
  }

  // Moves the file of `filename` aside as "<name>.unreadable-<unix seconds>" (a later number
  // appended when that name is taken), untouched, once its pending writes have landed. The
  // new name, or nothing when there was no file or it could not be moved (logged).
  static std::optional<std::string> KeepAside(const std::string& filename);

  // Makes KeepAside fail with `error` (0 turns it off again): a folder that refuses the rename
  // cannot be had on demand, and not at all when the tests run with every right.
  static void FailKeepAsideForTests(int error);

  // A save file is one small record; anything larger is refused before it is read.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;

  // XOR of each UTF-16 unit with the key unit at its position mod 5; its own inverse.
  static std::string EncryptDecrypt(std::string_view data);

  // The current key (empty until the first read or write).
  static const std::u16string& keyword();

  // Waits until every queued write is on the disk.
  static void Flush();
  // Flushes and joins the writer thread (engine shutdown).
  static void Shutdown();
  // Flushes and forgets the key, as a new run would (tests switch device identifiers).
  static void ResetForTests();

 private:
  static void WriteText(std::string path, std::string json);
  static std::string ReadText(const std::string& path);
  static std::string Scramble(std::string_view data, std::u16string_view key);

  static std::u16string keyword_;
  static int keepAsideFault_;
};

}  // namespace game
