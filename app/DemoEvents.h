#pragma once

namespace app {

struct DemoReport;
class UiDriver;

// The events half of the drive: from wherever the drive left the car, the GPS leads it to each
// of the city's events in turn (the race's start, the drift zone, the delivery's pickup), it
// drives in, plays the event (slides round the drift zone, carries the parcels, races through
// the gates) and closes the result panel, as a player would.
class DemoEvents {
 public:
  DemoEvents(UiDriver& ui, DemoReport& report) : ui_(ui), report_(report) {}
  void Run();
  // Whether $CORVANTEL_DEMO_EVENTS asks for the events (any value but "0"). They take the
  // unoptimised build minutes more than the rest of the drive, so the default session leaves
  // them out.
  static bool Wanted();

  static constexpr double kMaxApproachSeconds = 200.0;  // to an event's marker
  static constexpr const char* kResultClose = "EventResult/Close";

 private:
  UiDriver& ui_;
  DemoReport& report_;
};

}  // namespace app
