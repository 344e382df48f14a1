#include "app/DemoDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "app/DemoEvents.h"
#include "app/KeyboardPilot.h"
#include "app/UiDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/ui/Button.h"
#include "game/data/Save.h"
#include "game/gameplay/DayCycle.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/WantedLevel.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/GPS.h"
#include "game/navigation/GpsDestination.h"
#include "game/store/InGameStoreUI.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/TrafficSystem.h"
#include "kit/VehicleController.h"

namespace app {

namespace {

using engine::Vector3;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kBankablePoints = 100.0F;  // a run above this is paid in coins

kit::VehicleController* PlayerCar() {
  game::TargetManager* targets = game::TargetManager::instance();
  return targets == nullptr ? nullptr : targets->target.Get();
}

// Counts score runs as they are banked: a run above the payable points that ends.
class ScoreWatch {
 public:
  void Look(DemoReport& report) {
    game::ScoreSystem* score = game::ScoreSystem::instance();
    if (score == nullptr) return;
    const float now = score->score();
    // An arrest drops the run unpaid: that is not a banked run.
    const game::WantedLevel* wanted = game::WantedLevel::instance();
    const int busted = wanted != nullptr ? wanted->busted() : 0;
    if (now < last_ && last_ > kBankablePoints && busted == busted_) ++report.scoreRunsBanked;
    last_ = now;
    busted_ = busted;
  }

 private:
  float last_ = 0.0F;
  int busted_ = 0;
};

// With $CORVANTEL_DEMO_TRACE set, where the car is every two seconds, for tuning the pilot.
void Trace(const char* leg, int frame, const kit::VehicleController& car, Vector3 goal,
           const game::GPS& gps) {
  static const bool on = std::getenv("CORVANTEL_DEMO_TRACE") != nullptr;
  if (!on || frame % 120 != 0) return;
  const Vector3 p = car.transform().position();
  const Vector3 up = car.transform().rotation() * Vector3::Up();
  std::fprintf(stderr,
               "%s %5.0f s  at %6.0f %6.0f  up %.2f  %4.0f km/h  %5.0f m to go  route %zu%s\n", leg,
               frame / 60.0, p.x, p.z, up.y, car.speedPerHour(), Vector3::Distance(p, goal),
               gps.route.size(), gps.gpsAtivado ? "" : "  (GPS off)");
}

std::string Rounded(const char* what, Vector3 p) {
  // Decimetres: far coarser than any build's rounding of the same arithmetic.
  char text[96];
  std::snprintf(text, sizeof text, "%s %.1f %.1f %.1f", what, std::round(p.x * 10.0F) / 10.0F,
                std::round(p.y * 10.0F) / 10.0F, std::round(p.z * 10.0F) / 10.0F);
  return text;
}

// The police car nearest `at` that the roads reach, one within the 30 m a police car always
// notices from of a road waypoint (a chase can leave one among the buildings, where driving at
// it gets nowhere); the nearest of all when none is.
const game::PursuitAIControl* ReachableCop(game::GPS& gps,
                                           const std::vector<game::PursuitAIControl*>& police,
                                           Vector3 at) {
  const game::PursuitAIControl* best = nullptr;
  bool bestReachable = false;
  float bestDistance = 1e30F;
  for (const game::PursuitAIControl* cop : police) {
    const Vector3 p = cop->transform().position();
    const bool reachable = Vector3::Distance(gps.FindNearestPoint(p).posicao, p) < 24.0F;
    const float d = Vector3::Distance(p, at);
    if ((reachable && !bestReachable) || (reachable == bestReachable && d < bestDistance)) {
      best = cop;
      bestReachable = reachable;
      bestDistance = d;
    }
  }
  return best;
}

// Drives up to a police car until it notices the car (within its 30 m it always does), then,
// with `stand`, stands beside it until it makes the arrest; else drives away, far from it,
// until every police car has lost the car for long enough: an escape.
void MeetThePolice(UiDriver& ui, game::GPS& gps, const std::vector<game::PursuitAIControl*>& police,
                   KeyboardPilot& pilot, const std::function<void()>& look, bool stand) {
  const game::WantedLevel* wanted = game::WantedLevel::instance();
  auto* chosen = engine::FindObjectOfType<game::GpsDestination>();
  if (wanted == nullptr || chosen == nullptr) throw DemoError("the city has no wanted level");
  const int busted = wanted->busted();
  const int escaped = wanted->escaped();
  const auto done = [&] { return wanted->busted() != busted || wanted->escaped() != escaped; };
  const int frames = static_cast<int>(DemoDrive::kMaxPoliceSeconds / kFrameSeconds);
  kit::VehicleController* start = PlayerCar();
  if (start == nullptr) throw DemoError("the player's car went away");
  const game::PursuitAIControl* cop = ReachableCop(gps, police, start->transform().position());
  if (cop == nullptr) throw DemoError("the city has no police");
  gps.LigarGPS(engine::Ref<engine::GameObject>(start->gameObject()),
               engine::Ref<engine::GameObject>(cop->gameObject()));
  bool fleeing = false;
  pilot.avoidArrest = !stand;
  for (int i = 0; i < frames && !done(); ++i) {
    kit::VehicleController* car = PlayerCar();
    if (car == nullptr) throw DemoError("the player's car went away");
    const Vector3 at = car->transform().position();
    if (!wanted->ChaseOn()) {
      fleeing = false;
      // Off to the nearest police car the roads reach.
      if (const game::PursuitAIControl* nearest = ReachableCop(gps, police, at); nearest != cop) {
        cop = nearest;
        gps.LigarGPS(engine::Ref<engine::GameObject>(car->gameObject()),
                     engine::Ref<engine::GameObject>(cop->gameObject()));
      }
    } else if (!stand && (!fleeing || !gps.gpsAtivado)) {
      // Seen: away across the city, 700 m from here on the side away from the police.
      fleeing = true;
      Vector3 away = at - cop->transform().position();
      away.y = 0.0F;
      Vector3 target = at + away.normalized() * 700.0F;
      target.x = std::clamp(target.x, -850.0F, 850.0F);
      target.z = std::clamp(target.z, -850.0F, 850.0F);
      chosen->Choose(target);
    }
    const Vector3 goal = gps.gpsAtivado && gps.destinoT ? gps.destinoT->position() : at;
    if (stand && Vector3::Distance(cop->transform().position(), at) < DemoDrive::kStandDistance) {
      KeyboardPilot::Stand();
    } else {
      pilot.Drive(*car, gps.route, goal);
    }
    Trace(stand ? "stand" : "flee ", i, *car, goal, gps);
    ui.Frames(1);
    look();
  }
  KeyboardPilot::Release();
  if (!done()) throw DemoError(stand ? "the police never made the arrest" : "no escape in time");
  // "Preso!" or "Escapou!" shows.
  ui.Seconds(3.0);
  look();
}

}  // namespace

void DemoDrive::Run() {
  if (!ui_.WaitFor([] { return PlayerCar() != nullptr; }, 10.0)) {
    throw DemoError("the city gave the player no car");
  }
  // A first drive opens with the tutorial: tap through its pages.
  report_.tutorialPages = 0;
  for (int page = 0; page < kMaxTutorialPages && UiDriver::Find(kTutorial) != nullptr; ++page) {
    ui_.Click(kTutorial);
    ++report_.tutorialPages;
    ui_.Seconds(0.6);
  }
  if (UiDriver::Find(kTutorial) != nullptr) throw DemoError("the tutorial would not close");
  const std::vector<game::PursuitAIControl*> police =
      engine::FindObjectsOfType<game::PursuitAIControl>();
  report_.policeTotal = static_cast<int>(police.size());
  std::set<const game::PursuitAIControl*> noticed;
  ScoreWatch scores;
  const int coinsAtStart = game::Save::coins();
  // The facts are kept current, so a drive that stops early still reports what happened.
  const auto look = [&] {
    scores.Look(report_);
    for (game::PursuitAIControl* cop : police) {
      if (cop->InPursuit) noticed.insert(cop);
    }
    report_.policeNoticed = static_cast<int>(noticed.size());
    if (const game::TrafficSystem* traffic = game::TrafficSystem::instance())
      report_.trafficMet = traffic->carsMet();
    if (const game::WantedLevel* wanted = game::WantedLevel::instance()) {
      report_.busted = wanted->busted();
      report_.escaped = wanted->escaped();
      report_.escapeCoins = wanted->bonusPaid();
    }
    report_.scoreCoins = game::Save::coins() - coinsAtStart - report_.escapeCoins;
    if (const game::DayCycle* clock = game::DayCycle::instance()) {
      report_.timeOfDay = clock->ClockText();
    }
  };

  // The GPS comes on a few seconds after the car is in the city.
  game::GPS* gps = engine::FindObjectOfType<game::GPS>();
  if (gps == nullptr) throw DemoError("the city has no GPS");
  if (!ui_.WaitFor([gps] { return gps->gpsAtivado; }, 10.0)) {
    throw DemoError("the GPS never turned on");
  }
  // The GPS's own destination, kept for after the car shop.
  const engine::Ref<engine::Transform> destination = gps->destinoT;
  if (!destination) throw DemoError("the GPS has no destination");
  KeyboardPilot pilot;
  for (const game::PursuitAIControl* cop : police)
    pilot.police.push_back(cop);

  // First the car shop, a few blocks from the start: the player opens the full map and taps
  // the shop's pin, which routes the GPS there; the car drives into its zone and the blip
  // button opens the shop.
  game::BlipsBehaviour* blips = game::BlipsBehaviour::instance();
  game::BlipPoint* shop = blips == nullptr ? nullptr : blips->carShopBlip.Get();
  if (shop == nullptr) throw DemoError("the city has no car shop");
  ui_.Click(kMapButton);
  ui_.Seconds(2.0);  // the map eases out to its resting zoom
  ui_.Click(kShopPin);
  ui_.Click(kMapClose);
  if (!gps->gpsAtivado || !gps->destinoT ||
      gps->destinoT->gameObject().name != kChosenDestination) {
    throw DemoError("the shop's pin did not route the GPS");
  }
  const Vector3 shopAt = shop->transform().position();
  const int shopFrames = static_cast<int>(kMaxShopSeconds / kFrameSeconds);
  for (int i = 0; i < shopFrames && !shop->collided; ++i) {
    kit::VehicleController* car = PlayerCar();
    if (car == nullptr) throw DemoError("the player's car went away");
    pilot.Drive(*car, gps->route, shopAt);
    Trace("shop ", i, *car, shopAt, *gps);
    ui_.Frames(1);
    look();
  }
  KeyboardPilot::Release();
  if (!shop->collided) throw DemoError("the car shop's lot was not reached in time");
  ui_.Seconds(1.0);  // the car rolls to a stop
  look();
  game::BlipInteractionButton* enter = shop->actionEnter.Get();
  if (enter == nullptr || enter->button.Get() == nullptr) {
    throw DemoError("the car shop offers no way in");
  }
  ui_.ClickObject("the car shop's blip button", enter->button->gameObject());
  ui_.Seconds(1.0);
  auto* store = engine::FindObjectOfType<game::InGameStoreUI>();
  report_.carShopEntered = store != nullptr;
  if (!report_.carShopEntered) throw DemoError("the blip button did not open the car shop");
  ui_.ClickObject("the car shop's next button", store->nextBtn->gameObject());
  ui_.Seconds(0.5);
  if (engine::Button* exit = shop->actionExit.Get()) {
    ui_.ClickObject("the car shop's exit", exit->gameObject());
  }
  // Leaving the place shows an interstitial once it is filled.
  ui_.Seconds(2.0);
  if (ui_.CloseAd()) ++report_.adsClosed;

  // Then the GPS's destination across the city, speeding and drifting with the police after
  // the car; the GPS turns itself off on arrival.
  gps->LigarGPS(engine::Ref<engine::GameObject>(PlayerCar()->gameObject()),
                engine::Ref<engine::GameObject>(destination->gameObject()));
  const Vector3 goal = destination->position();
  const double start = engine::Time::timeAsDouble();
  const int frames = static_cast<int>(kMaxDriveSeconds / kFrameSeconds);
  const game::WantedLevel* wanted = game::WantedLevel::instance();
  if (wanted == nullptr) throw DemoError("the city has no wanted level");
  double standing = 0.0;  // s stood waiting for the police
  for (int i = 0; i < frames && !report_.gpsArrived; ++i) {
    kit::VehicleController* car = PlayerCar();
    if (car == nullptr) throw DemoError("the player's car went away");
    // The first chase ends in an arrest: the car stands where the police notice it and waits
    // for them (for a while: one stuck among the buildings never comes). After that the pilot
    // keeps clear of them.
    const int arrests = wanted != nullptr ? wanted->busted() : 1;
    pilot.avoidArrest = arrests > 0;
    if (arrests == 0 && wanted->ChaseOn() && standing < kMaxStandSeconds) {
      standing += kFrameSeconds;
      KeyboardPilot::Stand();
    } else {
      pilot.Drive(*car, gps->route, goal);
    }
    Trace("drive", i, *car, goal, *gps);
    ui_.Frames(1);
    look();
    if (arrests == 0 && wanted->busted() > 0 && wanted->escaped() == 0) {
      // Put down at a spawn point near where the police now stand back: once they notice
      // again, a getaway. Then on to the destination.
      ui_.Seconds(kPoliceCalmSeconds);
      MeetThePolice(ui_, *gps, police, pilot, look, false);
      gps->LigarGPS(engine::Ref<engine::GameObject>(PlayerCar()->gameObject()),
                    engine::Ref<engine::GameObject>(destination->gameObject()));
    }
    if (!gps->gpsAtivado) {
      report_.gpsArrived = true;
      report_.gpsArrivalSeconds = engine::Time::timeAsDouble() - start;
    }
  }
  KeyboardPilot::Release();
  if (!report_.gpsArrived) throw DemoError("the GPS destination was not reached in time");

  // Let the last score run end and be paid before the events.
  ui_.Seconds(game::ScoreSystem::kTimeoutSeconds + 3.0);
  look();

  // A chase that the drive did not end both ways yet ends the missing way now: the car meets
  // a police car and stands for the arrest, or gets away from it.
  if (wanted != nullptr && wanted->busted() == 0)
    MeetThePolice(ui_, *gps, police, pilot, look, true);
  if (wanted != nullptr && wanted->escaped() == 0)
    MeetThePolice(ui_, *gps, police, pilot, look, false);
  if (DemoEvents::Wanted()) DemoEvents(ui_, report_).Run();
  report_.positions.push_back(Rounded("player", PlayerCar()->transform().position()));
  for (const game::PursuitAIControl* cop : police) {
    report_.positions.push_back(Rounded("police", cop->transform().position()));
  }

  auto* pause = engine::FindObjectOfType<game::PauseUI>(true);
  if (pause == nullptr) throw DemoError("the city has no pause screen");
  ui_.Click(kPauseButton);
  ui_.Seconds(1.5);
  ui_.Click(kPauseMenuButton);
}

}  // namespace app
