/*
 * Looks up translated words in a database that is loaded on first use, and passes meanings for
 * Arabic and Urdu through ArabicFixer before returning them.
 */
#include "game/i18n/LanguageManager.h"

#include <stdexcept>

#include "game/i18n/ArabicFixer.h"
#include "game/i18n/LanguageDatabase.h"
#include "game/i18n/TextCase.h"

namespace game {

const std::shared_ptr<LanguageDatabase>& LanguageManager::Database() {
  if (!database && !loadFailed_) {
    database = LanguageDatabase::Load();
    loadFailed_ = !database;
  }
  if (!database) {
    throw LanguageDatabaseUnavailable(
        "LanguageManager: " + std::string(LanguageDatabase::kAssetName) + " could not be loaded");
  }
  return database;
}

bool LanguageManager::IsRightToLeft(Languages language) {
  return language == Languages::Arabic || language == Languages::Urdu;
}

std::string LanguageManager::GetMeaning(std::string_view text, Languages target) {
  std::string lower = ToLowerText(text);
  for (const Word& word : Database()->GetDB()) {
    // Only the searched text is lower-cased; stored words are compared exactly as they are.
    if (word.word != lower) continue;
    for (const WordTranslation& translation : word.wordTranslation) {
      if (translation.country == target) return ArabicTranslation(translation.meaning, target);
    }
    // The first entry for the word settles the lookup: without a meaning in the target language,
    // later duplicates are not tried and the text goes back unshaped.
    return lower;
  }
  return lower;
}

std::string LanguageManager::ArabicTranslation(std::string_view text, Languages target) {
  if (IsRightToLeft(target)) return ArabicFixer::Fix(text);
  return std::string(text);
}

}  // namespace game
