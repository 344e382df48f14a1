#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"
#include "game/i18n/LanguageData.h"
#include "game/i18n/Languages.h"
#include "game/i18n/Word.h"

namespace game {

// The stored language database: the words to translate, the translations obtained so far and
// how far the translation run has come. Shared by whoever loaded it (a std::shared_ptr), the
// way one asset is shared by every component that references it.
class LanguageDatabase {
 public:
  // The asset's resource name.
  static constexpr std::string_view kAssetName = "LanguageDB/LanguageDatabase";

  std::vector<LanguageData> data;          // the words to translate, in the order of translation
  std::vector<Word> database;              // the translations obtained, one entry per word
  std::int32_t successfullDownloaded = 0;  // entries of `data` whose run has finished
  Languages sourceLanguage = Languages::English;  // the language the words are written in

  // Loads the asset through the engine's resources; null (logged) when it is missing or bad.
  static std::shared_ptr<LanguageDatabase> Load(std::string_view assetName = kAssetName);
  // Reads a stored database. A missing or null list empties both lists and logs "data is
  // Null"; a value of the wrong type throws engine::RecordError.
  static LanguageDatabase FromJson(const engine::Json& json);

  // Drops every entry with the same word, then appends the entry at the end.
  void Add(LanguageData entry);
  // Removes the entry at `index` from `data` and from `database` (positions correspond).
  // Throws std::out_of_range for a negative index.
  void Remove(int index);
  std::vector<LanguageData>& GetList() { return data; }
  std::vector<Word>& GetDB() { return database; }
  // Starts or continues a translation run; `onComplete` is called only when nothing is left.
  void Translate(const std::function<void()>& onComplete = {});
  // Hands `word` to the scene's translator with the languages of the bit set as targets.
  void GetTargetLanguage(std::int64_t translatedTo, const std::string& word);
  // The translator finished every target of the current word.
  void OnTranslated();

  static constexpr auto Fields() {
    return std::tuple{
        engine::Field("data", &LanguageDatabase::data),
        engine::Field("database", &LanguageDatabase::database),
        engine::Field("successfullDownloaded", &LanguageDatabase::successfullDownloaded),
        engine::Field("sourceLanguage", &LanguageDatabase::sourceLanguage)};
  }
};

}  // namespace game
