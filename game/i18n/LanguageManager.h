#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/i18n/Languages.h"
#include "kit/SingleInstance.h"

namespace game {

class LanguageDatabase;

// The language database asset could not be loaded (missing, too large, not a database).
class LanguageDatabaseUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Run-time lookup in the language database, shaped for display for right-to-left languages.
class LanguageManager : public kit::SingleInstance<LanguageManager> {
 public:
  // The database; loaded from the engine's resources on first use when not set. Throws
  // LanguageDatabaseUnavailable when the asset cannot be loaded; a failed load is remembered,
  // so a lookup after it fails at once instead of reading the file again.
  const std::shared_ptr<LanguageDatabase>& Database();
  void SetDatabase(std::shared_ptr<LanguageDatabase> value) {
    database = std::move(value);
    loadFailed_ = false;
  }

  // The stored meaning of the lower-cased text in `target`, or the lower-cased text when the
  // database has none.
  std::string GetMeaning(std::string_view text, Languages target);
  // The text shaped for display when `target` is Arabic or Urdu, else unchanged.
  static std::string ArabicTranslation(std::string_view text, Languages target);
  static bool IsRightToLeft(Languages language);

 private:
  std::shared_ptr<LanguageDatabase> database;
  bool loadFailed_ = false;
};

}  // namespace game
