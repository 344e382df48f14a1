#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Sprite.h"
#include "game/events/EventMedals.h"

namespace engine {
class GameObject;
}

namespace game {

class CustomCarController;

enum class EventState { kIdle, kRunning };

// How a run of an event ended, for the result panel and the books.
struct EventOutcome {
  std::string id;          // the event's key
  std::string title;       // the event's name
  bool completed = false;  // false: time ran out (or the parcels did) before the end
  float result = 0.0F;     // points or seconds, as the event counts
  Medal medal = Medal::kNone;
  int coins = 0;           // what the medal paid
  std::string resultText;  // the result as the panel shows it
  std::string detail;      // missed gates, lost parcels …
  bool newBest = false;    // the run beat the saved best
  std::string bestText;    // the best after this run, as shown ("" before any)
};

// A thing to do in the city: it waits at its marker (this object's position and heading) until
// the player's car drives in, then runs against the clock and ends with a result that earns a
// medal. The kinds (drift zone, race, delivery) fill in the rules; the coordinator, when the
// scene has one, pays, keeps the best and shows the panels.
class CityEvent : public engine::Component {
 public:
  std::string id;            // key of the saved best; unique in the city
  std::string title;         // shown on the HUD and the result panel
  float timeLimit = 60.0F;   // s a run may last
  float startRadius = 8.0F;  // m on the ground from the marker that starts a run
  EventMedals medals;
  engine::Ref<engine::GameObject> markerVisual;   // the marker's look, hidden during a run
  std::optional<engine::Sprite> mapIcon;          // the event's blip on the minimap
  engine::Event<const EventOutcome&> onFinished;  // raised at the end of every run

  // Starts a run where the car is (no other event may be running). Whether it started.
  bool Begin();
  // Puts the car back on the marker, stopped and facing the marker's way, and starts again.
  bool Retry();
  // Ends a running run without a result (the player left the drive).
  void Abandon();

  EventState state() const { return state_; }
  float elapsed() const { return elapsed_; }  // s of the current or last run
  float timeLeft() const;                     // s, never below 0
  // What the HUD shows under the timer while the run lasts.
  virtual std::string Progress() const = 0;
  // The result in the event's unit, as the panel shows it.
  virtual std::string FormatResult(float result) const = 0;
  // The result so far (the final one once a run has ended).
  virtual float Result() const = 0;
  // The player's car, or null.
  static CustomCarController* PlayerCar();
  // Distance on the ground (x and z), m.
  static float GroundDistance(engine::Vector3 a, engine::Vector3 b);

 protected:
  // Puts the event's blip on the minimap, once, as the places do.
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Whether the car at `position` is in the marker; a drift zone starts in its whole area.
  virtual bool InStart(engine::Vector3 position) const;
  // The kinds' own rules: set up, one frame of the run, the clock running out, clean up.
  virtual void OnBegin(CustomCarController& car) = 0;
  virtual void Tick(CustomCarController& car, float dt) = 0;
  virtual void OnTimeUp() { Finish(false); }
  virtual void OnEnd() {}
  // Missed gates, lost parcels … for the result panel.
  virtual std::string Detail() const { return {}; }

  // Ends the run: `completed` false earns no medal.
  void Finish(bool completed);

 private:
  void Stop();

  EventState state_ = EventState::kIdle;
  float elapsed_ = 0.0F;    // s
  bool wasInside_ = false;  // the car was in the marker at the last look: only driving in starts
};

// m:ss.d, as the HUD's clock and the times of results read.
std::string FormatClock(float seconds);

}  // namespace game
