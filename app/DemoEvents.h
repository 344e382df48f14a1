#pragma once

namespace app {

struct DemoReport;
class UiDriver;

// The events half of the drive: from wherever the drive left the car, the GPS leads it to each
// of the city's events in turn (the race's start, the drift zone, the delivery's pickup), it
// drives in, plays the event (races through the gates, drifts doughnuts in the zone, carries
// the parcels) and closes the result panel, as a player would.
class DemoEvents {
 public:
  DemoEvents(UiDriver& ui, DemoReport& report) : ui_(ui), report_(report) {}
  void Run();
  // False when $CORVANTEL_DEMO_EVENTS is "0": a session without the events, minutes shorter in
  // the unoptimised build, for tests that need the rest of the drive only.
  static bool Wanted();

  static constexpr double kMaxApproachSeconds = 200.0;  // to an event's marker
  static constexpr const char* kResultClose = "EventResult/Close";

 private:
  UiDriver& ui_;
  DemoReport& report_;
};

}  // namespace app
