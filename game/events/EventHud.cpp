/*
 * Fills and toggles two panels: one for the run in progress, one for its result. Starting a run
 * hides the old result, ticks refresh the clock and progress, and the finished outcome is turned
 * into texts and a medal colour. The event last shown is remembered so that the retry button can
 * restart it. Widgets whose reference yields null are skipped, so a partly wired HUD still works.
 */
#include "game/events/EventHud.h"

#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/events/CityEvent.h"
#include "game/events/LeaderboardPanel.h"

namespace game {

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->text() = text;
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

engine::Color MedalColour(Medal medal) {
  switch (medal) {
    case Medal::kGold:
      return {1.0F, 0.8F, 0.2F, 1.0F};
    case Medal::kSilver:
      return {0.78F, 0.8F, 0.85F, 1.0F};
    case Medal::kBronze:
      return {0.8F, 0.5F, 0.25F, 1.0F};
    case Medal::kNone:
      break;
  }
  // No medal gets a dull grey, so the badge never keeps the colour of an earlier result.
  return {0.3F, 0.32F, 0.38F, 1.0F};
}

}  // namespace

void EventHud::Start() {
  if (engine::Button* retry = retryButton.Get()) {
    retry->onClick().AddListener(*this, [this] { Retry(); });
  }
  if (engine::Button* close = closeButton.Get()) {
    close->onClick().AddListener(*this, [this] { HideResult(); });
  }
}

void EventHud::ShowRun(const CityEvent& event) {
  HideResult();
  SetText(runTitle, event.title);
  // Fills the clock and progress before the panel appears, so the last run's values don't show.
  Tick(event.timeLeft(), event.Progress());
  SetShown(runPanel, true);
}

void EventHud::Tick(float timeLeft, const std::string& progressText) {
  SetText(timer, FormatClock(timeLeft));
  SetText(progress, progressText);
}

void EventHud::HideRun() {
  SetShown(runPanel, false);
}

void EventHud::ShowResult(const EventOutcome& outcome, CityEvent& event) {
  // Stays set after the panel is hidden; Retry() reads it from here.
  shown_.Reset(&event);
  SetText(resultTitle, outcome.title);
  SetText(resultText, outcome.resultText);
  SetText(detailText, outcome.detail);
  std::string medal = MedalName(outcome.medal);
  // Coins are named only when some were paid: 500 for gold reads "Ouro  +500 moedas".
  if (outcome.coins > 0) medal += "  +" + std::to_string(outcome.coins) + " moedas";
  SetText(medalText, medal);
  if (engine::Image* badge = medalBadge.Get()) badge->color() = MedalColour(outcome.medal);
  std::string best = outcome.bestText.empty() ? "Melhor: —" : "Melhor: " + outcome.bestText;
  if (outcome.newBest) best += "  (novo recorde!)";
  SetText(bestText, best);
  // Empty until the leaderboard client, when there is one, says what it has.
  if (LeaderboardPanel* table = board.Get()) table->Hide();
  SetShown(resultPanel, true);
}

void EventHud::HideResult() {
  SetShown(resultPanel, false);
}

void EventHud::Retry() {
  CityEvent* event = shown_.Get();
  // Null before any result was shown or once the event no longer exists.
  if (event == nullptr) return;
  // Hidden first, so the panel is already down when the event restarts.
  HideResult();
  event->Retry();
}

}  // namespace game
