/*
 * Subscribes to the city events whose id matches, stores each finish with the drive's hash and
 * frame number over the one before, and formats the stored one as text.
 */
#include "app/VerifyEvent.h"

#include "engine/core/Objects.h"
#include "game/events/CityEvent.h"
#include "game/replay/DriveState.h"
#include "game/replay/EventEntry.h"

namespace app {

void EventVerifier::Attach() {
  // Searches again on each call until an event matches, then stops, so no event gets a second
  // listener.
  if (!listened_.empty()) return;
  for (game::CityEvent* event : engine::FindObjectsOfType<game::CityEvent>()) {
    if (event->id != eventId_) continue;
    listened_.emplace_back(event);
    // The verifier outlives the engine the event lives in, so the capture stays good.
    event->onFinished.AddUnownedListener([this, event](const game::EventOutcome& outcome) {
      // Reads frame_ as the run finishes, so BeginFrame must precede the step.
      result_ = Result{game::EventKindOf(*event), outcome.completed, outcome.result,
                       game::DriveState::Hash(), frame_};
    });
  }
}

std::string EventVerifier::Line() const {
  if (!result_) return "event result: none";
  return game::EventResultLine(eventId_, result_->kind, result_->completed, result_->result,
                               result_->hash, result_->frame);
}

}  // namespace app
