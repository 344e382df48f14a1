#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/i18n/LanguageCodes.h"

namespace game {

class LanguageDatabase;
class ProgressBarController;

// Translates one word into a list of languages through the machine-translation endpoint, one
// GET per target, strictly one request at a time, and files each answer into the database.
class Translate : public engine::Component {
 public:
  std::shared_ptr<LanguageDatabase> db;            // the database to fill
  engine::Ref<ProgressBarController> _controller;  // the progress display
  std::string translatedText;                      // the last translation received

  // Starts translating `word` into `targets`, in order. Refused (logged) while a word is
  // still being translated, so requests never overlap.
  void Translation(LanguageCodes source, std::vector<LanguageCodes> targets, std::string word);
  // Appends the translation to the database's entry of `sourceWord`; throws when it has none.
  void OnTranslatedWord(LanguageCodes target, const std::string& translated,
                        const std::string& sourceWord);
  // A request failed: the run stops at this word.
  void InternetNotWorking();
  // A word is being translated (requests in flight or still to send).
  bool IsTranslating() const { return translating_; }

  // The request for one target, with the word escaped as a query value.
  static std::string RequestUrl(LanguageCodes source, LanguageCodes target, std::string_view word);
  // answer[0][0][0] of the service's JSON answer; throws when the body does not have it.
  static std::string ReadAnswer(const std::string& body);

 private:
  struct Job {
    LanguageCodes source = LanguageCodes::en;
    std::vector<LanguageCodes> targets;
    std::string word;
  };

  engine::Routine Process(Job job);
  // One word's requests and answers; false when the run stops at this word.

  bool translating_ = false;
  // The database hands the next word back from inside Process; it waits here so that a long
  // stretch of words without targets loops instead of nesting one call deeper per word.
  bool handingOver_ = false;
  std::optional<Job> next_;
};

}  // namespace game
