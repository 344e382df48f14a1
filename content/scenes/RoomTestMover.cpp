#include "content/scenes/RoomTestMover.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "game/net/GameObjectSync.h"

namespace content {

namespace {
constexpr float kDegToRad = 3.14159265358979F / 180.0F;
}  // namespace

void RoomTestMover::Update() {
  const auto* sync = gameObject().GetComponent<game::GameObjectSync>();
  if (sync == nullptr || !sync->isLocal() || !sync->registered) return;
  if (angle_ < 0.0F) {
    // Each client starts at its own point of the circle, so two clients' objects stay apart.
    angle_ = static_cast<float>(std::hash<std::string>{}(sync->owner) % 360U);
  }
  angle_ = std::fmod(angle_ + angularSpeed * engine::Time::deltaTime(), 360.0F);
  const float a = angle_ * kDegToRad;
  const engine::Vector3 position{radius * std::cos(a), 0.0F, radius * std::sin(a)};
  // Going anticlockwise seen from above, the heading is the tangent (-sin, 0, cos).
  const engine::Vector3 heading{-std::sin(a), 0.0F, std::cos(a)};
  transform().SetPositionAndRotation(position, engine::Quaternion::LookRotation(heading));
}

}  // namespace content
