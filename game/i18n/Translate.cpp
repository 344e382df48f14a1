/*
 * Translates words in a coroutine: Translation starts Process, which awaits one request per
 * target, files each answer in the database and then reports the word as done through
 * OnTranslated. The database answers by calling Translation again with the next word, from inside
 * that report; the word is parked in next_ and picked up by the loop in Process. The run ends when
 * no word is parked, a request fails or an exception is caught.
 */
#include "game/i18n/Translate.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "game/i18n/LanguageDatabase.h"
#include "game/i18n/ProgressBarController.h"
#include "game/i18n/TranslateEndpoint.h"

namespace game {

void Translate::Translation(LanguageCodes source, std::vector<LanguageCodes> targets,
                            std::string word) {
  if (translating_) {
    engine::Log::Error("Translate: \"" + word + "\" refused, a word is still being translated");
    return;
  }
  // Set for a parked word too, so that a second call during the same hand-over is refused instead
  // of overwriting it.
  translating_ = true;
  Job job{source, std::move(targets), std::move(word)};
  if (handingOver_) {
    next_ = std::move(job);
    return;
  }
  StartRoutine(Process(std::move(job)));
}

void Translate::OnTranslatedWord(LanguageCodes target, const std::string& translated,
                                 const std::string& sourceWord) {
  if (!db) throw std::runtime_error("Translate: no database set");
  for (Word& entry : db->GetDB()) {
    if (entry.word == sourceWord) {
      entry.wordTranslation.push_back(WordTranslation{ToLanguage(target), translated});
      return;
    }
  }
  throw std::runtime_error("Translate: the database has no entry for \"" + sourceWord + "\"");
}

void Translate::InternetNotWorking() {}

std::string Translate::RequestUrl(LanguageCodes source, LanguageCodes target,
                                  std::string_view word) {
  return TranslateEndpoint::Base() +
         "/translate_a/single?client=gtx&sl=" + std::string(LanguageCodeName(source)) +
         "&tl=" + TargetCode(target) + "&dt=t&q=" + engine::Http::EscapeQueryValue(word);
}

std::string Translate::ReadAnswer(const std::string& body) {
  const nlohmann::json answer = nlohmann::json::parse(body);
  // A body of [[["maison","house"]]] gives "maison". Invalid JSON or a missing level throws a
  // library exception, which Process catches as a std::exception.
  const nlohmann::json& text = answer.at(0).at(0).at(0);
  if (text.is_string()) return text.get<std::string>();
  // A number or boolean is taken as its JSON text, so 12 gives "12"; null, arrays and objects end
  // in the error below.
  if (text.is_primitive() && !text.is_null()) return text.dump();
  throw std::runtime_error("Translate: the answer has no text at [0][0][0]");
}

// The job is taken by value so that it lives in the coroutine's frame across each co_await.
engine::Routine Translate::Process(Job job) {
  while (true) {
    try {
      if (!db) throw std::runtime_error("Translate: no database set");
      engine::Log::Info("Word : " + job.word);
      for (const LanguageCodes target : job.targets) {
        const std::shared_ptr<engine::HttpRequest> request =
            engine::Http::Get(RequestUrl(job.source, target, job.word));
        co_await request;
        if (!request->success()) {
          // Frees the component for another call. OnTranslated is not reached, so the database
          // counter stays on this word and the next run starts it again.
          translating_ = false;
          InternetNotWorking();
          co_return;
        }
        translatedText = ReadAnswer(request->body());
        engine::Log::Info(std::string(LanguageCodeName(target)) + " : " + translatedText);
        OnTranslatedWord(target, translatedText, job.word);
      }
      // Must be cleared before OnTranslated, or Translation would refuse the next word.
      translating_ = false;
      // The current word already has its entry, so with 2 earlier entries and 8 words in the list
      // the bar shows 3 / 8, or 37.5%.
      _controller->ValueChange(static_cast<float>(db->GetDB().size()),
                               static_cast<float>(db->GetList().size()));
      handingOver_ = true;
      db->OnTranslated();
      handingOver_ = false;
    } catch (const std::exception& error) {
      // Resets the whole hand-over state, as the exception may come from any step, including one
      // after the next word was parked.
      translating_ = false;
      handingOver_ = false;
      next_.reset();
      engine::Log::Exception(error);
      co_return;
    }
    if (!next_) co_return;
    job = std::move(*next_);
    // Moving the job out leaves the optional engaged; without the reset the loop would never see
    // it empty.
    next_.reset();
  }
}

}  // namespace game
