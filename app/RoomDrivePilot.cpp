#include "app/RoomDrivePilot.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/GPS.h"
#include "game/net/ClientServer.h"
#include "kit/VehicleController.h"

namespace app {

namespace {

constexpr float kStandingKmh = 1.0F;  // below this the car stands and the handbrake holds it

kit::VehicleController* PlayerCar() {
  game::TargetManager* targets = game::TargetManager::instance();
  return targets == nullptr ? nullptr : targets->target.Get();
}

}  // namespace

bool RoomDrivePilot::Route() {
  if (!path_.empty()) return true;
  kit::VehicleController* car = PlayerCar();
  game::GPS* gps = engine::FindObjectOfType<game::GPS>();
  game::BlipsBehaviour* blips = game::BlipsBehaviour::instance();
  game::BlipPoint* shop = blips == nullptr ? nullptr : blips->carShopBlip.Get();
  if (car == nullptr || gps == nullptr || shop == nullptr) return false;
  // What the shop's pin on the full map does in the demo.
  goal_ = gps->LigarGPS(engine::Ref<engine::GameObject>(car->gameObject()),
                        engine::Ref<engine::GameObject>(shop->gameObject()));
  // Kept as it was: the GPS's own turning on, a few seconds in, routes elsewhere.
  path_ = gps->route;
  return !path_.empty();
}

void RoomDrivePilot::Frame() {
  kit::VehicleController* car = PlayerCar();
  if (car == nullptr) return;
  const float now = engine::Time::unscaledTime();
  if (startTime_ < 0.0F) {
    startTime_ = now;
    const game::ClientServer* client = game::ClientServer::instance;
    const std::string id = client != nullptr ? client->clientId() : std::string();
    // Consecutive ids differ in their last character.
    follows_ = !id.empty() && (static_cast<unsigned char>(id.back()) % 2U) == 0U;
  }
  const float t = now - startTime_;
  const float start = follows_ ? kFollowerStart : kLeaderStart;
  if (t < start || !Route()) {
    KeyboardPilot::Stand();
    return;
  }
  if (t < start + kDriveSeconds) {
    pilot_.Drive(*car, path_, goal_);
    return;
  }
  if (!released_) {
    KeyboardPilot::Release();
    released_ = true;
  }
  // Brakes to a crawl against the way it moves (the pilot may be backing out of a corner),
  // then holds it: a handbrake at speed would spin it into a wall.
  engine::ScriptedInputBackend& keys = engine::Input::Script();
  const engine::Rigidbody* body = car->rigidbody();
  const float ahead =
      body != nullptr ? engine::Vector3::Dot(body->velocity(), car->transform().forward()) : 0.0F;
  const bool moving = car->speedPerHour() > kStandingKmh;
  const auto hold = [&keys](engine::KeyCode key, bool down) {
    if (down == engine::Input::GetKey(key)) return;
    if (down) {
      keys.PressKey(key);
    } else {
      keys.ReleaseKey(key);
    }
  };
  hold(engine::KeyCode::kS, moving && ahead > 0.0F);
  hold(engine::KeyCode::kW, moving && ahead <= 0.0F);
  if (!moving) KeyboardPilot::Stand();
}

}  // namespace app
