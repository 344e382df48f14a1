#pragma once

#include <string>

#include "engine/core/Component.h"

namespace content {

// Scripted moments of the city's events for pictures, chosen by name in
// $CORVANTEL_EVENTS_SCRIPT:
// "drift"  starts the drift zone 1 s in and slides round it, handbrake turns at full lock;
// "race"   starts the race 1 s in and drives off down the lane towards the first gates;
// "result" starts the race and goes through its gates one a frame, so its result panel shows;
// "board"  the same as the player "Rita", whose run goes to the leaderboard ($CORVANTEL_WEB_URL,
//          e.g. scripts/leaderboard-standin) and whose table the panel then shows.
// While a script drives, the car takes its controls from here, not from the player.
class EventsScript : public engine::Component {
 public:
  std::string script;

  // The script named in $CORVANTEL_EVENTS_SCRIPT, empty when unset or unknown.
  static std::string FromEnvironment();

 protected:
  void Update() override;

 private:
  bool started_ = false;
  int gate_ = 0;  // "result": the next gate to go through
};

}  // namespace content
