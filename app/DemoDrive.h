#pragma once

namespace app {

struct DemoReport;
class UiDriver;

// The drive half of the demo, in the city after the loading screen: the car is driven with
// the keyboard of the scripted input backend along GPS routes, speeding on the straights and
// drifting through the corners. It goes first to the car shop a few blocks away, enters it by
// its blip button and leaves again, then across the city to the GPS's destination with the
// police after it, and returns to the menu through the pause screen.
class DemoDrive {
 public:
  DemoDrive(UiDriver& ui, DemoReport& report) : ui_(ui), report_(report) {}
  void Run();

  static constexpr double kMaxShopSeconds = 120.0;    // from the start to the car shop
  static constexpr double kMaxDriveSeconds = 400.0;   // from there to the GPS destination
  static constexpr double kMaxPoliceSeconds = 200.0;  // then to an arrest or escape not had
  static constexpr double kMaxStandSeconds = 40.0;    // waiting for the police to come
  static constexpr double kPoliceCalmSeconds = 12.0;  // after an arrest, before the getaway
  static constexpr float kStandDistance = 27.0F;      // m from a standing police car, likewise
  // The driving interface's map button, the car shop's pin on the full map, its "Fechar",
  // and the name of the destination a pin or a tap sets.
  static constexpr const char* kMapButton = "MapButton";
  static constexpr const char* kShopPin = "CarShopPin";
  static constexpr const char* kMapClose = "FullMapCanvas/BelowBanner/Close";
  static constexpr const char* kChosenDestination = "GpsDestination";
  static constexpr const char* kTutorial = "TutorialCanvas/Tutorial";
  static constexpr int kMaxTutorialPages = 12;
  // The pause button of the driving interface and the pause panel's way to the menu.
  static constexpr const char* kPauseButton = "PauseButton";
  static constexpr const char* kPauseMenuButton = "PausePanel/Menu";

 private:
  UiDriver& ui_;
  DemoReport& report_;
};

}  // namespace app
