/*
 * Coordinates the events of a scene and settles their results. An event asks MayStart, reports
 * Started, and later reports either Finished or Abandoned, which frees the slot in running_.
 * Finished also completes the caller's outcome with the best result before showing it, while
 * LateUpdate feeds the HUD during a run.
 */
#include "game/events/CityEvents.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "game/events/CityEvent.h"
#include "game/events/EventHud.h"
#include "game/store/AnimatedCoinsUI.h"

namespace game {

void CityEvents::OnCreate() {
  SingleInstance::OnCreate();
  // With the other saves: the scene's save component reads its files in this step too.
  try {
    bests_ = save_.Load();
  } catch (const std::exception& error) {
    // No key (a short device id): the run goes on with no bests, as the other saves do.
    engine::Log::Error(std::string("Failed to load\n") + error.what());
  }
}

bool CityEvents::MayStart(const CityEvent& event) const {
  const CityEvent* current = running_.Get();
  // The event already holding the slot is let through; only a different one is refused.
  return current == nullptr || current == &event;
}

void CityEvents::Started(CityEvent& event) {
  running_.Reset(&event);
  if (EventHud* panel = hud.Get()) panel->ShowRun(event);
}

void CityEvents::Abandoned(CityEvent& event) {
  if (running_.Get() == &event) running_.Reset();
  if (EventHud* panel = hud.Get()) panel->HideRun();
}

void CityEvents::Finished(CityEvent& event, EventOutcome& outcome) {
  if (running_.Get() == &event) running_.Reset();
  ++runsFinished_;
  if (outcome.completed) {
    // Runs that were not completed are not offered, and the file is written only for a new best.
    outcome.newBest = bests_.Offer(outcome.id, outcome.result, static_cast<int>(outcome.medal),
                                   event.medals.higherIsBetter);
    if (outcome.newBest) save_.Store(bests_);
  }
  // Looked up after the offer, so the text already includes this run if it set the best.
  if (const EventBest* best = bests_.Find(outcome.id)) {
    outcome.bestText = event.FormatResult(best->result);
  }
  if (outcome.medal != Medal::kNone) ++medalsWon_;
  if (outcome.coins > 0) {
    if (AnimatedCoinsUI* coins = animatedCoins.Get()) coins->OnAddCons(outcome.coins);
  }
  if (EventHud* panel = hud.Get()) {
    panel->HideRun();
    panel->ShowResult(outcome, event);
  }
}

void CityEvents::LateUpdate() {
  const CityEvent* event = running_.Get();
  EventHud* panel = hud.Get();
  if (event == nullptr || panel == nullptr) return;
  panel->Tick(event->timeLeft(), event->Progress());
}

}  // namespace game
