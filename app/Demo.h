#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// What the scripted session did, fact by fact, for its summary.
struct DemoReport {
  int coinsBefore = 0;
  int coinsAfter = 0;
  int dailyRewardCoins = 0;
  std::string redeemedCode;
  int redeemedCoins = 0;
  std::string carBought;
  int carPrice = 0;
  bool carSelected = false;
  bool carPainted = false;
  std::string paint;  // the body's colour, red green blue 0..1
  int scoreRunsBanked = 0;
  int scoreCoins = 0;
  int policeNoticed = 0;
  int policeTotal = 0;
  int trafficMet = 0;   // civilian cars that came near the player's
  int busted = 0;       // arrests
  int escaped = 0;      // chases got away from
  int escapeCoins = 0;  // paid for them
  // The game clock as the drive ended.
  std::string timeOfDay = "--:--";
  bool gpsArrived = false;
  double gpsArrivalSeconds = 0.0;  // game time from the drive's start
  int tutorialPages = 0;           // pages of the first drive's tutorial tapped through
  bool carShopEntered = false;
  bool backInMenu = false;
  int adsClosed = 0;                      // full-screen ads of the stand-in the player closed
  int eventsCompleted = 0;                // city events finished within their rules
  int eventCoins = 0;                     // their medals paid
  std::vector<std::string> eventResults;  // each event's result and medal, as played
  int errorsLogged = 0;
  std::string failure;  // the step that stopped the session and why; empty when it ran through
  int stopSignal = 0;   // SIGINT or SIGTERM when one ended the session early, else 0
  std::uint64_t stateHash = 0;
  std::uint64_t driveStateHash = 0;  // the drive's own, as its replay ends at; 0: no drive
  // Where the drive left the cars, rounded; hashed, not printed.
  std::vector<std::string> positions;

  // One fact a line, the state hash last.
  std::vector<std::string> SummaryLines() const;
  // The city events' lines of the summary.
  void AddEventLines(std::vector<std::string>& lines) const;
};

struct DemoOptions {
  int seed = 12345;
  std::string audioOut;   // WAV file the session's sound is mixed into; empty: none
  std::string replayOut;  // where the drive's replay is also written; empty: only replays/
};

// Plays a new player's first session without a window: guest login, the daily reward, a
// redeem code against a web service the demo serves itself, buying, selecting and painting a
// car, the drive with its score runs, police and GPS, the car shop, one of each of the city's
// events, and back to the menu. It runs in a fresh temporary data directory and leaves nothing
// behind.
class Demo {
 public:
  explicit Demo(DemoOptions options) : options_(options) {}
  DemoReport Run();

  // The code the demo's web service knows, and what it pays.
  static constexpr const char* kCode = "CORVANTEL-DEMO";
  static constexpr int kCodeCoins = 2500;

 private:
  DemoOptions options_;
};

}  // namespace app
