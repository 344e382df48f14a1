/*
 * Reads the stored lists and drives the translation run one word at a time. Translate picks the
 * word at index successfullDownloaded, gives it a fresh entry in `database` and passes it to the
 * scene's translator. When that word's targets are done, the translator calls OnTranslated, which
 * moves the counter on and calls Translate again. The counter is thus both the progress and the
 * index of the next word, and as it is one of the stored fields, a run can resume where it
 * stopped.
 */
#include "game/i18n/LanguageDatabase.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Resources.h"
#include "game/i18n/LanguageCodes.h"
#include "game/i18n/Translate.h"

namespace game {

namespace {

bool HasList(const engine::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && !it->is_null();
}

}  // namespace

std::shared_ptr<LanguageDatabase> LanguageDatabase::Load(std::string_view assetName) {
  const std::optional<engine::Json> json = engine::Resources::LoadJson(assetName);
  if (!json) return nullptr;
  try {
    return std::make_shared<LanguageDatabase>(FromJson(*json));
  } catch (const engine::RecordError& error) {
    engine::Log::Error(std::string(assetName) + ": " + error.what());
    return nullptr;
  }
}

LanguageDatabase LanguageDatabase::FromJson(const engine::Json& json) {
  // Works on a copy because null lists are erased before reading, and the caller's JSON is const.
  engine::Json stored = json;
  const bool complete =
      stored.is_object() && HasList(stored, "data") && HasList(stored, "database");
  if (stored.is_object()) {
    // A null list reads as missing, so the check below decides what happens to it.
    if (!HasList(stored, "data")) stored.erase("data");
    if (!HasList(stored, "database")) stored.erase("database");
  }
  LanguageDatabase db;
  // Runs even when a list is missing, so a wrongly typed value elsewhere in the record still
  // throws instead of passing as an empty database.
  engine::FromJson(stored, db);
  if (!complete) {
    db.data.clear();
    db.database.clear();
    engine::Log::Info("data is Null");
  }
  return db;
}

void LanguageDatabase::Add(LanguageData entry) {
  // Words are compared exactly, so "Car" and "car" stay two entries; a repeated word moves to the
  // end with its new language bits.
  std::erase_if(data, [&](const LanguageData& d) { return d.word == entry.word; });
  data.push_back(std::move(entry));
}

void LanguageDatabase::Remove(int index) {
  engine::Log::Info(std::to_string(index));
  if (index < 0) throw std::out_of_range("Remove: negative index " + std::to_string(index));
  const auto at = static_cast<std::size_t>(index);
  if (at < data.size()) {
    data.erase(data.begin() + index);
    if (data.size() == 1) {
      database.clear();
      successfullDownloaded = 0;
    }
  }
  // Has its own bounds check because words not yet reached have no entry in `database`, which can
  // be shorter than `data`.
  if (at < database.size()) {
    database.erase(database.begin() + index);
    // A word whose run failed has its entry but no count: the counter never goes below 0,
    // or the next run would read before the start of `data`.
    successfullDownloaded = std::max(0, successfullDownloaded - 1);
  }
}

void LanguageDatabase::Translate(const std::function<void()>& onComplete) {
  if (successfullDownloaded < 0) {
    throw std::out_of_range("successfullDownloaded is negative: " +
                            std::to_string(successfullDownloaded));
  }
  if (static_cast<std::size_t>(successfullDownloaded) < data.size()) {
    const LanguageData entry = data.at(static_cast<std::size_t>(successfullDownloaded));
    // Discards what an earlier attempt left for this word, so starting it again does not file its
    // translations twice.
    std::erase_if(database, [&](const Word& w) { return w.word == entry.word; });
    // Must come before the translator is called: OnTranslatedWord looks the entry up by its word
    // and throws when there is none.
    database.push_back(Word{entry.word, {}});
    GetTargetLanguage(entry.translatedTo, entry.word);
    return;
  }
  if (onComplete) onComplete();
}

void LanguageDatabase::GetTargetLanguage(std::int64_t translatedTo, const std::string& word) {
  std::vector<LanguageCodes> targets;
  for (int i = 0; i < kLanguageCount; ++i) {
    // A value of 10 has bits 1 and 3 set and gives zh_CN, then en. Bits from 16 up are ignored,
    // and 0 gives an empty list, which the translator finishes without a request.
    if (((translatedTo >> i) & 1) != 0) targets.push_back(static_cast<LanguageCodes>(i));
  }
  auto* translator = engine::FindObjectOfType<game::Translate>();
  if (translator == nullptr) throw std::runtime_error("no Translate component in the scene");
  translator->Translation(ToLanguageCode(sourceLanguage), std::move(targets), word);
}

void LanguageDatabase::OnTranslated() {
  // Has to happen before Translate, which would otherwise pick the same word again.
  ++successfullDownloaded;
  engine::Log::Info("---------------------------------------------------------");
  Translate();
}

}  // namespace game
