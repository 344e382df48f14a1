/*
 * Moves this client's own networked object along a circle and recolours the copies of other
 * clients' objects. Each frame Update asks the object's GameObjectSync whose it is: a copy is
 * painted once and its transform left alone, while an own object has its transform written once it
 * is registered.
 */
#include "content/scenes/RoomTestMover.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/net/GameObjectSync.h"

namespace content {

namespace {
constexpr float kDegToRad = 3.14159265358979F / 180.0F;
}  // namespace

void RoomTestMover::Update() {
  const auto* sync = gameObject().GetComponent<game::GameObjectSync>();
  if (sync == nullptr) return;
  // While the owner is still empty the object cannot be told from a copy, so painting waits for
  // it.
  if (!sync->isLocal() && !sync->owner.empty() && !painted_) PaintAsCopy();
  if (!sync->isLocal() || !sync->registered) return;
  // A negative angle means no start has been chosen. The block adds to radius and so must run
  // once, which holds as long as angularSpeed is not negative: fmod keeps the sign of its first
  // argument.
  if (angle_ < 0.0F) {
    // Each client takes its own circle and starting point, so two clients' objects stay apart.
    const std::size_t h = std::hash<std::string>{}(sync->owner);
    // The remainder picks the starting degree and the quotient one of four rings: a hash of 800
    // gives 80 degrees and, as 800 / 360 is 2, a radius of 4 + 4 = 8.
    angle_ = static_cast<float>(h % 360U);
    radius += 2.0F * static_cast<float>((h / 360U) % 4U);
  }
  angle_ = std::fmod(angle_ + angularSpeed * engine::Time::deltaTime(), 360.0F);
  const float a = angle_ * kDegToRad;
  const engine::Vector3 position{radius * std::cos(a), 0.0F, radius * std::sin(a)};
  // Going anticlockwise seen from above, the heading is the tangent (-sin, 0, cos).
  const engine::Vector3 heading{-std::sin(a), 0.0F, std::cos(a)};
  transform().SetPositionAndRotation(position, engine::Quaternion::LookRotation(heading));
}

void RoomTestMover::PaintAsCopy() {
  // Set before the search, so an object without a painted body is not searched again every frame.
  painted_ = true;
  engine::Transform* body = transform().Find("Body");
  auto* renderer =
      body != nullptr ? body->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
  if (renderer == nullptr || renderer->materials().empty()) return;
  renderer->materials()[0]->SetColor(engine::Color{0.15F, 0.4F, 0.9F, 1.0F});
}

}  // namespace content
