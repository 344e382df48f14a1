#pragma once

#include "engine/core/Ref.h"
#include "game/data/EventBests.h"
#include "game/data/EventSave.h"
#include "kit/SingleInstance.h"

namespace game {

class AnimatedCoinsUI;
class CityEvent;
class EventHud;
struct EventOutcome;

// The scene's events, reached through `CityEvents::instance()`: one runs at a time; a finished
// run pays its medal's coins through the coin counter, is offered to the player's bests (saved
// in their own file) and shown on the result panel.
class CityEvents : public kit::SingleInstance<CityEvents> {
 public:
  engine::Ref<EventHud> hud;                   // the timer and the result panel
  engine::Ref<AnimatedCoinsUI> animatedCoins;  // pays the medals

  // No other event is running.
  bool MayStart(const CityEvent& event) const;
  // Called by the events themselves.
  void Started(CityEvent& event);
  void Finished(CityEvent& event, EventOutcome& outcome);
  void Abandoned(CityEvent& event);

  // The event running now, or null.
  CityEvent* running() const { return running_.Get(); }
  const EventBests& bests() const { return bests_; }
  // Runs finished with a medal since the scene began.
  int medalsWon() const { return medalsWon_; }
  // Runs finished (completed or not) since the scene began.
  int runsFinished() const { return runsFinished_; }

 protected:
  void OnCreate() override;
  void LateUpdate() override;

 private:
  EventSave save_;
  EventBests bests_;
  engine::Ref<CityEvent> running_;
  int medalsWon_ = 0;
  int runsFinished_ = 0;
};

}  // namespace game
