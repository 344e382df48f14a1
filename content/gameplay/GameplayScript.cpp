#include "content/gameplay/GameplayScript.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "content/city/CityLayout.h"
#include "content/gameplay/TouchControls.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/FullMapTap.h"
#include "game/replay/GhostCar.h"
#include "game/store/InGameStoreUI.h"
#include "kit/VehicleController.h"
#include "kit/VehicleInput.h"

namespace content {

std::string GameplayScript::FromEnvironment() {
  const char* value = std::getenv("CORVANTEL_GAMEPLAY_SCRIPT");
  return value != nullptr ? std::string(value) : std::string();
}

void GameplayScript::Start() {
  startTime_ = engine::Time::unscaledTime();
  if (script == "touch") {
    // The drift, seen as a touch-screen player sees it.
    if (auto* touch = engine::FindObjectOfType<TouchControls>()) {
      touch->hideAfter = 0.0F;  // no finger ever touches the picture's run
      touch->Show();
    }
    script = "drift";
  }
  if (script != "drift" && script != "shop" && script != "store" && script != "map" &&
      script != "pause" && script != "wall" && script != "busted" && script != "traffic" &&
      script != "destination" && script != "map-destination" && script != "ghost") {
    if (!script.empty()) engine::Log::Warning("Unknown gameplay script \"" + script + "\"");
    SetEnabled(false);
  }
}

// Turns the car to face across the street with its tail a little way from the buildings on its
// right, where the chase camera's place behind it lies inside them.
void GameplayScript::BackUpToWall(kit::VehicleController& car) {
  engine::Transform& t = car.transform();
  const engine::Vector3 eye = t.position() + engine::Vector3::Up() * 1.5F;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(eye, t.right(), hit, 60.0F, 1 << CityLayout::kSolidLayer)) return;
  const engine::Vector3 away = -t.right();
  const engine::Vector3 at = hit.point + away * 4.5F;
  t.SetPositionAndRotation({at.x, t.position().y + 0.2F, at.z},
                           engine::Quaternion::LookRotation(away, engine::Vector3::Up()));
  if (engine::Rigidbody* body = car.rigidbody()) {
    body->SetVelocity(engine::Vector3::Zero());
    body->SetAngularVelocity(engine::Vector3::Zero());
  }
}

void GameplayScript::ChooseDestination(float t) {
  // After the spawner's first route: the full map opens, and a tap north-east of the start
  // picks a corner there.
  if (t > 6.0F && !done_ && fullMap) {
    done_ = true;
    fullMap->SetActive(true);
  }
  auto* tap = engine::FindObjectOfType<game::FullMapTap>();
  if (t > 8.0F && !placed_ && tap != nullptr && tap->map) {
    placed_ = true;
    const engine::Vector3 at = tap->map->LocalToWorld({kChosenMapPoint.x, kChosenMapPoint.y, 0});
    engine::PointerEventData press;
    press.position = {at.x, at.y};
    tap->OnPointerClick(press);
    if (script == "destination") fullMap->SetActive(false);
  }
}

void GameplayScript::GhostBeside(kit::VehicleController& car, float t) {
  auto* ghost = engine::FindObjectOfType<game::GhostCar>();
  const game::ScoreSystem* score = game::ScoreSystem::instance();
  if (!placed_ && ghost != nullptr && score != nullptr && ghost->track().hasBest()) {
    // The run is banked: stand beside and behind where it began, and the ghost sets off from there.
    placed_ = true;
    const std::vector<game::GhostPose>& run = ghost->track().best();
    const engine::Vector3 from = run.front().position;
    engine::Vector3 ahead = run[std::min<std::size_t>(run.size() - 1, 50)].position - from;
    ahead.y = 0.0F;
    ahead = ahead.magnitude() > 0.1F ? ahead.normalized() : engine::Vector3::Forward();
    const engine::Quaternion facing =
        engine::Quaternion::LookRotation(ahead, engine::Vector3::Up());
    const engine::Vector3 side = facing * engine::Vector3::Left();
    car.transform().SetPositionAndRotation(
        from - ahead * 6.0F + side * 1.5F + engine::Vector3{0, 0.2F, 0}, facing);
    if (engine::Rigidbody* body = car.rigidbody()) {
      body->SetVelocity(engine::Vector3::Zero());
      body->SetAngularVelocity(engine::Vector3::Zero());
    }
    ghost->SetShown(true);
    if (auto* camera = engine::FindObjectOfType<Mavren::CarCamera>()) {
      camera->Initialize(engine::Ref<kit::VehicleController>(car));
    }
  }
  kit::VehicleInput input;
  // The drift's handbrake turn scores; then the car stops until the run is banked.
  if (!placed_ && t > 0.5F) {
    input = t < 5.0F   ? kit::VehicleInput{0.0F, 1.0F, false, false}
            : t < 6.2F ? kit::VehicleInput{1.0F, 0.0F, true, false}
                       : kit::VehicleInput{0.0F, -1.0F, false, false};
  }
  car.input() = input;
}

void GameplayScript::Update() {
  const game::TargetManager* manager = game::TargetManager::instance();
  kit::VehicleController* car = manager != nullptr ? manager->target.Get() : nullptr;
  if (car == nullptr) return;
  car->playerControlled = false;
  const float t = engine::Time::unscaledTime() - startTime_;
  kit::VehicleInput input;
  if (script == "shop" || script == "store") {
    const game::BlipPoint* place = shop.Get();
    if (!placed_ && place != nullptr) {
      placed_ = true;
      // In the gate, facing into the lot.
      const engine::Transform& zone = place->transform();
      car->transform().SetPositionAndRotation(zone.position() + engine::Vector3{0.0F, 0.2F, 0.0F},
                                              zone.rotation());
      if (engine::Rigidbody* body = car->rigidbody()) {
        body->SetVelocity(engine::Vector3::Zero());
        body->SetAngularVelocity(engine::Vector3::Zero());
      }
    }
    if (script == "store" && t > 1.0F && !done_ && shop) {
      done_ = true;
      shop->Enter(true);
    }
    // Past the starter car, to one with a price.
    if (script == "store" && t > 1.6F && !browsed_) {
      browsed_ = true;
      if (auto* store = engine::FindObjectOfType<game::InGameStoreUI>()) store->ChooseCar(true);
    }
    car->input() = input;
    return;
  }
  if (script == "busted" || script == "traffic") {
    // The police have seen the car standing there, and come for it.
    if (script == "busted" && !done_ && t > 0.5F) {
      done_ = true;
      const std::vector<game::PursuitDriver*> police =
          engine::FindObjectsOfType<game::PursuitDriver>();
      for (game::PursuitDriver* cop : police)
        cop->InPursuit = true;
      // The first of them just round the corner behind, so the picture does not wait for the
      // whole chase across the blocks.
      if (!police.empty()) {
        const engine::Transform& t0 = car->transform();
        police.front()->transform().SetPositionAndRotation(
            t0.position() - t0.forward() * 12.0F + engine::Vector3::Up() * 0.2F, t0.rotation());
      }
    }
    car->input() = input;
    return;
  }
  if (script == "wall") {
    if (!placed_ && t > 0.2F) {
      placed_ = true;
      BackUpToWall(*car);
      // Handed over again, as a spawn does: the camera starts behind it.
      if (game::TargetManager* targets = game::TargetManager::instance())
        targets->SetTarget(engine::Ref<kit::VehicleController>(*car));
    }
    car->input() = input;
    return;
  }
  if (script == "destination" || script == "map-destination") {
    ChooseDestination(t);
    car->input() = input;
    return;
  }
  if (script == "ghost") {
    GhostBeside(*car, engine::Time::time());  // game time: headless frames outrun the clock
    return;
  }
  if (t > 0.5F) input.throttle = 1.0F;
  if (script == "drift" && t > 5.0F) {
    input = t < 6.2F ? kit::VehicleInput{1.0F, 0.0F, true, false}
                     : kit::VehicleInput{0.0F, 0.3F, false, false};
  }
  // The map waits for the first route (the spawner asks for it 5 s into the drive).
  if (t > (script == "map" ? 6.5F : 2.0F) && !done_) {
    if (script == "pause" && pause) {
      done_ = true;
      pause->Pause();
    }
    if (script == "map" && fullMap) {
      done_ = true;
      fullMap->SetActive(true);
    }
  }
  car->input() = input;
}

}  // namespace content
