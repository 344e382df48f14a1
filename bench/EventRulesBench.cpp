// What the city's events cost a frame: the drive as `corvantel --headless --scene Gameplay`
// runs it (the game's city, traffic, police, HUD; the lowest quality level, as the
// leaderboard's runs), the player's car on the demo's keyboard pilot.
// BM_EventFrame/<kind> times whole frames while a run of that kind is going (the zone with the
// pilot drifting in it, the race with its gates and route line, the delivery with its parcels)
// against BM_EventFrame/none, the same drive with no event running. A frame of the whole scene
// is milliseconds and the rules are microseconds, so each frame also times the running event's
// own per-frame hook and the coordinator's (its HUD's timer and progress) once more: rules_us
// is that, per frame. The extra call adds a frame to the run's clock (the rest of its rules
// repeat harmlessly: a gate or an address is passed once), so the run's time limit is lifted
// for the measured frames.
// BM_IdleEvents times every event of the city waiting at its marker, each checking the car:
// idle_us per frame, for all of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/KeyboardPilot.h"
#include "bench/support/BenchCity.h"
#include "bench/support/FrameTimes.h"
#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/net/Http.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvent.h"
#include "game/events/CityEvents.h"
#include "game/events/DeliveryRun.h"
#include "game/events/DriftZone.h"
#include "game/flow/GameOptions.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "kit/VehicleController.h"

namespace {

constexpr int kSettleFrames = 240;  // the spawner places the car, the traffic gets going
constexpr int kFrames = 3000;       // 50 s of drive at 60 frames a second, each case

// The per-frame hooks are the engine's to call; a benchmark reaches them the way a subclass
// may, through a pointer to the member named in the derived class.
struct EventHook : game::CityEvent {
  static void Call(game::CityEvent& event) { (event.*&EventHook::Update)(); }
};
struct EventsHook : game::CityEvents {
  static void Call(game::CityEvents& events) { (events.*&EventsHook::LateUpdate)(); }
};

kit::VehicleController* PlayerCar() {
  game::TargetManager* targets = game::TargetManager::instance();
  return targets == nullptr ? nullptr : targets->target.Get();
}

// Runs `hooks` once and returns what it took, in µs.
template <class Hooks>
double TimeHooks(Hooks&& hooks) {
  const auto start = std::chrono::steady_clock::now();
  hooks();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

enum class Kind { kNone, kDrift, kRace, kDelivery, kIdle };

void RunDrive(benchmark::State& state, Kind kind) {
  bench::QuietDataDirectory("corvantel-bench-events");
  engine::Engine engine;
  content::RegisterBuildList();
  engine::Prefs::SetInt("TutorialSeen", 1);  // the drive starts at once
  game::GameOptions::StoreQuality(0);
  engine.LoadFirstScene("Gameplay");
  for (int i = 0; i < kSettleFrames; ++i) {
    app::KeyboardPilot::Stand();
    engine.Step();
  }
  auto* zone = engine::FindObjectOfType<game::DriftZone>();
  auto* race = engine::FindObjectOfType<game::CheckpointRace>();
  auto* delivery = engine::FindObjectOfType<game::DeliveryRun>();
  auto* gps = engine::FindObjectOfType<game::GPS>();
  game::CityEvents* events = game::CityEvents::instance();
  kit::VehicleController* car = PlayerCar();
  if (zone == nullptr || race == nullptr || delivery == nullptr || gps == nullptr ||
      events == nullptr || car == nullptr) {
    state.SkipWithError("the drive has no events, GPS or car");
    return;
  }
  const std::vector<game::CityEvent*> all = engine::FindObjectsOfType<game::CityEvent>();
  app::KeyboardPilot pilot;
  for (const game::PursuitDriver* cop : engine::FindObjectsOfType<game::PursuitDriver>())
    pilot.police.push_back(cop);
  pilot.avoidArrest = true;

  game::CityEvent* event = nullptr;
  if (kind == Kind::kDrift) {
    // The run starts in the area, as driving into it does.
    car->transform().SetPosition(zone->transform().position() + engine::Vector3{0, 1, 0});
    event = zone;
  }
  if (kind == Kind::kRace) event = race;
  if (kind == Kind::kDelivery) event = delivery;
  if (event != nullptr) event->timeLimit = 1e6F;
  if (event != nullptr && !event->Begin()) {
    state.SkipWithError("the event did not start");
    return;
  }
  // Without an event the pilot drives the race's way, the same streets a race takes.
  if (event == nullptr) {
    gps->LigarGPS(engine::Ref<engine::GameObject>(car->gameObject()),
                  engine::Ref<engine::GameObject>(race->gameObject()));
  }
  const engine::Vector3 finish =
      race->finish ? race->finish->position() : car->transform().position();

  std::vector<double> rules;
  int runFrames = 0;  // frames the event was running in
  bench::TimeFrames(state, [&] {
    if (event == zone && event != nullptr) {
      pilot.Drift(*car, zone->transform().position());
    } else {
      const engine::Transform* address = event == delivery ? delivery->nextAddress() : nullptr;
      pilot.Drive(*car, gps->route,
                  address != nullptr ? address->position()
                  : event == race    ? finish
                                     : race->transform().position());
    }
    engine.Step();
    if (kind == Kind::kIdle) {
      if (events->running() == nullptr) {
        rules.push_back(TimeHooks([&] {
          for (game::CityEvent* idle : all)
            EventHook::Call(*idle);
        }));
      }
    } else if (event != nullptr && event->state() == game::EventState::kRunning) {
      ++runFrames;
      rules.push_back(TimeHooks([&] {
        EventHook::Call(*event);
        EventsHook::Call(*events);
      }));
    }
  });
  app::KeyboardPilot::Release();
  if (kind == Kind::kNone || kind == Kind::kIdle) {
    // A drive that strays into a marker runs an event: it is not a frame without one.
    if (events->running() != nullptr) state.SkipWithError("an event started on the way");
  }
  if (kind == Kind::kIdle) {
    state.counters["events"] = static_cast<double>(all.size());
    state.counters["idle_us"] = Median(rules);
  } else if (event != nullptr) {
    state.counters["running_frames"] = runFrames;
    state.counters["rules_us"] = Median(rules);
    state.SetLabel(event->title + ": " + event->Progress());
  }
  state.counters["playerKmh"] = car->speedPerHour();
  state.counters["cars"] =
      static_cast<double>(engine::FindObjectsOfType<kit::VehicleController>().size());
  engine::Http::Shutdown();
}

void BM_EventFrame(benchmark::State& state) {
  RunDrive(state, static_cast<Kind>(state.range(0)));
}
BENCHMARK(BM_EventFrame)
    ->ArgName("kind")
    ->Arg(static_cast<int>(Kind::kNone))
    ->Arg(static_cast<int>(Kind::kDrift))
    ->Arg(static_cast<int>(Kind::kRace))
    ->Arg(static_cast<int>(Kind::kDelivery))
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

void BM_IdleEvents(benchmark::State& state) {
  RunDrive(state, Kind::kIdle);
}
BENCHMARK(BM_IdleEvents)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
