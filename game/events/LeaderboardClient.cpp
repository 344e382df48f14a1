/*
 * Runs the exchange with the leaderboard service after each watched event ends. Finished() resets
 * the state, builds the entry while the end-of-run state is still current, and starts the Run()
 * coroutine, which posts the entry if there is one and then fetches the table. Each finished run
 * takes a new serial_, and a coroutine holding an older one may still save a player key but no
 * longer touches the phase, the reason or the panel. Failures end in Fail(), which puts a short
 * text on the panel.
 */
#include "game/events/LeaderboardClient.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/net/Http.h"
#include "game/events/CityEvent.h"
#include "game/events/LeaderboardPanel.h"
#include "game/net/ServiceEndpoint.h"
#include "game/replay/EventEntry.h"
#include "game/replay/ReplayRecorder.h"
#include "game/social/LoginTypes.h"
#include "game/social/UserLogin.h"
#include "game/store/GameStoreScriptable.h"

namespace game {

namespace {

// The service words its reasons in lower case, as part of a sentence; the panel shows one alone.
std::string Sentence(std::string reason) {
  // Only ASCII a to z is raised; a reason starting with an accented letter, a digit or a capital
  // stays as it is.
  if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z')
    reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
  return reason;
}

}  // namespace

void LeaderboardClient::OnCreate() {
  try {
    keys_ = keySave_.Load();
  } catch (const std::exception& error) {
    // No key to unscramble with (a short device id): entries go without a player key.
    engine::Log::Error(std::string("Failed to load\n") + error.what());
  }
  // A makeEntry set beforehand is kept. Without a running engine or a recorder it stays empty,
  // which makes Finished() stop early.
  if (makeEntry || !engine::Engine::HasCurrent() ||
      engine::Engine::Current().FindModule<ReplayRecorder>() == nullptr) {
    return;
  }
  makeEntry = [this](const CityEvent& event,
                     const EventOutcome& outcome) -> std::optional<std::string> {
    // Looked up again at each run's end, so no recorder pointer is held between runs.
    ReplayRecorder* recorder = engine::Engine::HasCurrent()
                                   ? engine::Engine::Current().FindModule<ReplayRecorder>()
                                   : nullptr;
    if (recorder == nullptr) return std::nullopt;
    const std::optional<EventEntry> entry =
        MakeEventEntry(outcome, EventKindOf(event), EntrantName(), CarName(), *recorder);
    if (!entry) return std::nullopt;
    return entry->Encode();
  };
}

std::string LeaderboardClient::CarName() const {
  if (!store || store->cars.empty()) return {};
  // The saved index may not fit the current catalog, so it goes through SafeIndex() before
  // indexing cars.
  const int index = store->SafeIndex(engine::Prefs::GetInt("SelectedCar", 0), "SelectedCar");
  return store->cars[static_cast<std::size_t>(index)].name;
}

void LeaderboardClient::Watch(CityEvent& event) {
  // The listener holds a Ref rather than the reference itself, so an event that is gone by then
  // reads as null and is ignored.
  engine::Ref<CityEvent> watched(event);
  event.onFinished.AddListener(*this, [this, watched](const EventOutcome& outcome) {
    if (CityEvent* finished = watched.Get()) Finished(*finished, outcome);
  });
}

std::string LeaderboardClient::EntrantName() {
  const std::shared_ptr<LoginInfo>& login = UserLogin::data;
  // An empty name means "don't enter": Finished() then builds no entry, and Run() uses it to pick
  // the guest note.
  if (!login || login->type == LoginTypes::Guest || login->type == LoginTypes::Undefined) return {};
  return login->user.name;
}

std::string LeaderboardClient::AskingName() {
  return UserLogin::data ? UserLogin::data->user.name : std::string();
}

void LeaderboardClient::Finished(CityEvent& event, const EventOutcome& outcome) {
  // Raised before any early return, so answers still under way for the previous run are outdated
  // even if this one sends nothing.
  ++serial_;
  board_.reset();
  reason_.clear();
  phase_ = Phase::kIdle;
  // Not a recorded drive (a replay being checked, a test scene): no entry, no table.
  if (!makeEntry) return;
  std::string base;
  try {
    base = ServiceEndpoint::Base(kSettingsKey, kHostVariable);
  } catch (const std::exception& error) {
    // No service configured: the panel keeps to the player's own best.
    engine::Log::Warning(std::string("Leaderboard off: ") + error.what());
    return;
  }
  const std::string entrant = EntrantName();
  std::optional<std::string> entry;
  // Taken now, in the event's onFinished: the replay and the state hash as the run ended.
  if (outcome.completed && !entrant.empty()) entry = makeEntry(event, outcome);
  // An unfinished run, a guest or a makeEntry that gives nothing skips the post and goes straight
  // to the table.
  phase_ = entry ? Phase::kSubmitting : Phase::kFetching;
  // The entry's own name is reused, so the key lookup, the post and the table query all concern
  // the same player.
  std::string name = entry ? entrant : AskingName();
  if (LeaderboardPanel* view = panel.Get()) view->ShowWaiting();
  // Everything is passed by value or as a Ref, because the coroutine outlives this call and its
  // locals.
  StartRoutine(Run(serial_, engine::Ref<CityEvent>(event), std::move(base), std::move(entry),
                   std::move(name)));
}

void LeaderboardClient::Fail(int serial, std::string reason) {
  // A newer run owns the panel now, so the older failure is dropped.
  if (serial != serial_) return;
  phase_ = Phase::kFailed;
  reason_ = std::move(reason);
  if (LeaderboardPanel* view = panel.Get()) view->ShowProblem(reason_);
}

engine::Routine LeaderboardClient::Run(int serial, engine::Ref<CityEvent> event, std::string base,
                                       std::optional<std::string> entry, std::string name) {
  // Copied before the first wait, since the event may be gone by the time an answer arrives.
  const std::string id = event.Get() != nullptr ? event.Get()->id : std::string();
  std::string note;
  if (entry) {
    std::vector<std::string> headers{"Content-Type: application/octet-stream"};
    const std::string key = keys_.Find(name);
    // A name with no usable stored key is posted without the header; an accepted answer may then
    // bring one back.
    if (IsSendableKey(key)) headers.push_back(std::string(kKeyHeader) + ": " + key);
    const std::shared_ptr<engine::HttpRequest> post = engine::Http::Post(
        base + std::string(kSubmitPath), std::move(*entry), std::move(headers), kSubmitSeconds);
    // Suspends until the request ends, so frames go on meanwhile. Another run may finish during
    // the wait, which is why serial is compared again afterwards.
    co_await post;
    const SubmitAnswer answer =
        SubmitAnswer::From(post->statusCode() != 0, post->statusCode(), post->body());
    // Kept whichever run the panel shows now: the name is claimed with it.
    if (answer.status == SubmitAnswer::Status::kAccepted && !answer.key.empty()) {
      keys_.Set(name, answer.key);
      keySave_.Store(keys_);
    }
    switch (answer.status) {
      case SubmitAnswer::Status::kAccepted:
        engine::Log::Info("Leaderboard: " + id + " entry accepted, rank " +
                          std::to_string(answer.rank));
        break;
      case SubmitAnswer::Status::kRefused:
        engine::Log::Warning("Leaderboard: " + id + " entry refused: " + answer.reason);
        Fail(serial, answer.reason.empty() ? kRefusedText : Sentence(answer.reason));
        // A failed submission ends here without fetching the table, so the reason stays on the
        // panel.
        co_return;
      case SubmitAnswer::Status::kNameTaken:
        Fail(serial, kNameTakenText);
        co_return;
      case SubmitAnswer::Status::kBusy:
        Fail(serial, kBusyText);
        co_return;
      case SubmitAnswer::Status::kFailed:
        engine::Log::Warning("Leaderboard: " + id + " entry not sent: " + post->error());
        // Status 0 means no HTTP answer came, shown as offline; any other code means the service
        // was reached but gave nothing usable.
        Fail(serial, post->statusCode() == 0 ? kOfflineText : kUnavailableText);
        co_return;
    }
  } else if (EntrantName().empty()) {
    note = kGuestText;
  }
  // Placed after the key is saved, so an outdated run still keeps its key but starts no fetch.
  if (serial != serial_) co_return;
  phase_ = Phase::kFetching;
  std::string url = base + std::string(kBoardPath) + "?event=" + engine::Http::EscapeQueryValue(id);
  // Without a name the query asks for the table alone. Both values are escaped because they may
  // hold characters with a meaning in a URL.
  if (!name.empty()) url += "&player=" + engine::Http::EscapeQueryValue(name);
  const std::shared_ptr<engine::HttpRequest> get = engine::Http::Get(std::move(url));
  co_await get;
  // Checked again because this wait, too, can span the end of another run.
  if (serial != serial_) co_return;
  if (!get->success()) {
    Fail(serial, get->statusCode() == 0 ? kOfflineText : kUnavailableText);
    co_return;
  }
  std::string problem;
  std::optional<LeaderboardBoard> board = LeaderboardBoard::Parse(get->body(), problem);
  CityEvent* shown = event.Get();
  // The event is needed as well as the table, since it formats the results in its own unit.
  if (!board || shown == nullptr) {
    if (!board) engine::Log::Warning("Leaderboard: " + problem);
    Fail(serial, kUnavailableText);
    co_return;
  }
  board_ = std::move(board);
  phase_ = Phase::kShown;
  if (LeaderboardPanel* view = panel.Get()) view->ShowBoard(*board_, *shown, name, note);
}

}  // namespace game
