#include "app/DemoEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "app/KeyboardPilot.h"
#include "app/UiDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/data/Save.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvent.h"
#include "game/events/CityEvents.h"
#include "game/events/DeliveryRun.h"
#include "game/events/DriftZone.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/WantedLevel.h"
#include "game/navigation/GPS.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/TrafficSystem.h"
#include "kit/VehicleController.h"

namespace app {

namespace {

using engine::Vector3;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kBankablePoints = 100.0F;  // a score run above this is paid
// Within this of the drift zone's middle, with it this nearly straight ahead, the drift pilot
// takes the car in: it comes in quicker than the route's pilot would.
constexpr float kDriftRunUp = 60.0F;       // m
constexpr float kDriftRunUpAngle = 25.0F;  // degrees

kit::VehicleController* PlayerCar() {
  game::TargetManager* targets = game::TargetManager::instance();
  return targets == nullptr ? nullptr : targets->target.Get();
}

// With $CORVANTEL_DEMO_TRACE set, where the car is every two seconds of an event.
void Trace(const char* what, int frame, const kit::VehicleController& car,
           const game::CityEvent& event) {
  static const bool on = std::getenv("CORVANTEL_DEMO_TRACE") != nullptr;
  if (!on || frame % 120 != 0) return;
  const Vector3 p = car.transform().position();
  std::fprintf(stderr, "%s %5.0f s  at %6.0f %6.0f  %4.0f km/h  %s\n", what, frame / 60.0, p.x, p.z,
               car.speedPerHour(), event.Progress().c_str());
}

// Whether the pilot can head straight for `point` from the car: near and nearly ahead.
bool StraightAhead(const kit::VehicleController& car, Vector3 point) {
  const Vector3 at = car.transform().position();
  Vector3 to = point - at;
  to.y = 0.0F;
  Vector3 forward = car.transform().forward();
  forward.y = 0.0F;
  const float distance = to.magnitude();
  if (distance > kDriftRunUp) return false;
  if (distance < 1.0F) return true;
  const float cosine =
      Vector3::Dot(to, forward) / (distance * std::max(forward.magnitude(), 1e-3F));
  return cosine > std::cos(kDriftRunUpAngle * engine::kDeg2Rad);
}

}  // namespace

bool DemoEvents::Wanted() {
  const char* value = std::getenv("CORVANTEL_DEMO_EVENTS");
  return value == nullptr || std::string(value) != "0";
}

void DemoEvents::Run() {
  game::CityEvents* events = game::CityEvents::instance();
  game::GPS* gps = engine::FindObjectOfType<game::GPS>();
  if (events == nullptr || gps == nullptr) throw DemoError("the city has no events");
  auto* drift = engine::FindObjectOfType<game::DriftZone>();
  auto* delivery = engine::FindObjectOfType<game::DeliveryRun>();
  auto* race = engine::FindObjectOfType<game::CheckpointRace>();
  if (drift == nullptr || delivery == nullptr || race == nullptr) {
    throw DemoError("the city lacks one of its events");
  }
  KeyboardPilot pilot;
  const int coinsAtStart = game::Save::coins();
  // Score runs the events' driving banks count with the drive's.
  float lastScore = 0.0F;
  const auto watch = [&] {
    const game::ScoreSystem* score = game::ScoreSystem::instance();
    if (score == nullptr) return;
    if (score->score() < lastScore && lastScore > kBankablePoints) ++report_.scoreRunsBanked;
    lastScore = score->score();
  };
  int medalCoins = 0;
  const auto play = [&](game::CityEvent& event, const char* what) {
    // The event's pin routes the GPS to its marker, as a tap on the map would.
    gps->LigarGPS(engine::Ref<engine::GameObject>(PlayerCar()->gameObject()),
                  engine::Ref<engine::GameObject>(event.gameObject()));
    const Vector3 marker = event.transform().position();
    const int approach = static_cast<int>(kMaxApproachSeconds / kFrameSeconds);
    // The drift zone's own pilot, fresh for its run: it takes over on the last straight.
    KeyboardPilot drifter;
    bool runUp = false;
    for (int i = 0; i < approach && event.state() != game::EventState::kRunning; ++i) {
      kit::VehicleController* car = PlayerCar();
      if (car == nullptr) throw DemoError("the player's car went away");
      runUp = runUp || (&event == drift && StraightAhead(*car, marker));
      if (runUp) {
        drifter.Drift(*car, marker);
      } else {
        pilot.Drive(*car, gps->route, marker);
      }
      ui_.Frames(1);
      watch();
    }
    if (event.state() != game::EventState::kRunning) {
      KeyboardPilot::Release();
      throw DemoError(std::string(what) + " was not reached in time");
    }
    int outcomes = 0;
    game::EventOutcome last;
    // What the wallet gained in the frame the run ended: the medal's coins, paid at once.
    int coinsBeforeFrame = game::Save::coins();
    int paid = 0;
    const engine::ListenerId listener = event.onFinished.AddUnownedListener(
        [&outcomes, &last, &paid, &coinsBeforeFrame](const game::EventOutcome& outcome) {
          ++outcomes;
          last = outcome;
          paid = game::Save::coins() - coinsBeforeFrame;
        });
    const int frames = static_cast<int>((event.timeLimit + 2.0F) / kFrameSeconds);
    for (int i = 0; i < frames && outcomes == 0; ++i) {
      kit::VehicleController* car = PlayerCar();
      if (car == nullptr) throw DemoError("the player's car went away");
      coinsBeforeFrame = game::Save::coins();
      if (&event == drift) {
        drifter.Drift(*car, marker);
      } else {
        const game::DeliveryRun* run = &event == delivery ? delivery : nullptr;
        const engine::Transform* address = run != nullptr ? run->nextAddress() : nullptr;
        const Vector3 goal = address != nullptr               ? address->position()
                             : &event == race && race->finish ? race->finish->position()
                                                              : marker;
        pilot.Drive(*car, gps->route, goal);
      }
      Trace(what, i, *car, event);
      ui_.Frames(1);
      watch();
    }
    KeyboardPilot::Release();
    event.onFinished.RemoveListener(listener);
    if (outcomes == 0) throw DemoError(std::string(what) + " did not end");
    if (last.completed) ++report_.eventsCompleted;
    medalCoins += paid;
    report_.eventCoins = medalCoins;
    report_.eventResults.push_back(std::string(what) + ": " + last.resultText + ", " +
                                   game::MedalName(last.medal) + " (" + std::to_string(last.coins) +
                                   " coins), paid +" + std::to_string(paid) + " coins");
    ui_.Seconds(1.0);  // the car rolls to a stop under the result panel
    ui_.Click(kResultClose);
    ui_.Seconds(0.5);
  };
  // In the order they lie from the drive's end in the south-east.
  play(*race, "the race");
  play(*drift, "the drift zone");
  play(*delivery, "the delivery");

  // Let the last score run end and be paid, and keep the books: what the events' own driving
  // scored and escaped is the score's and the chase's, the medals are the events'.
  for (int i = 0; i < static_cast<int>((game::ScoreSystem::kTimeoutSeconds + 3.0) / kFrameSeconds);
       ++i) {
    ui_.Frames(1);
    watch();
  }
  const int escapeBefore = report_.escapeCoins;
  if (const game::WantedLevel* wanted = game::WantedLevel::instance()) {
    report_.busted = wanted->busted();
    report_.escaped = wanted->escaped();
    report_.escapeCoins = wanted->bonusPaid();
  }
  report_.scoreCoins +=
      game::Save::coins() - coinsAtStart - medalCoins - (report_.escapeCoins - escapeBefore);
}

}  // namespace app
