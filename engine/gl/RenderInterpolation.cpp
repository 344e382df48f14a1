#include "engine/gl/RenderInterpolation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::gl {

namespace {
constexpr float kMaxStepTravel = 25.0F;  // m in one fixed step: over 4,000 km/h
}  // namespace

void RenderInterpolation::Reindex() {
  byBody_.clear();
  byTransform_.clear();
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    byBody_[bodies_[i].body] = i;
    byTransform_[bodies_[i].transform] = i;
  }
}

void RenderInterpolation::OnFixedStep(float /*fixedDeltaTime*/) {
  const auto* world = Engine::Current().FindModule<PhysicsWorld>();
  const std::size_t count = world != nullptr ? world->bodyCount() : 0;
  // Follow the world's own list, keeping the samples of bodies already known.
  std::vector<Body> next;
  next.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Rigidbody& body = world->bodyAt(i);
    const auto known = byBody_.find(&body);
    Body entry = known != byBody_.end() ? bodies_[known->second] : Body{};
    entry.body = &body;
    entry.transform = &body.transform();
    const Vector3 p = entry.transform->position();
    const Quaternion q = entry.transform->rotation();
    entry.previousPosition = entry.sampled ? entry.currentPosition : p;
    entry.previousRotation = entry.sampled ? entry.currentRotation : q;
    entry.currentPosition = p;
    entry.currentRotation = q;
    entry.sampled = true;
    next.push_back(entry);
  }
  bodies_ = std::move(next);
  Reindex();
}

void RenderInterpolation::OnObjectDestroyed(Object& object) {
  // Every component of a dying object is reported on its own, so the body itself is enough.
  const auto* body = dynamic_cast<const Rigidbody*>(&object);
  if (body == nullptr) return;
  const auto found = byBody_.find(body);
  if (found == byBody_.end()) return;
  bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(found->second));
  Reindex();
}

void RenderInterpolation::BeginFrame(float fraction) {
  anyCorrection_ = false;
  for (Body& b : bodies_) {
    b.corrected = false;
    if (!b.sampled || !b.body->isActiveAndEnabled()) continue;
    const Vector3 p = b.transform->position();
    const Quaternion q = b.transform->rotation();
    // Moved by game code since the step: the sample is stale, draw it where it is.
    if (!(p == b.currentPosition) || !(q == b.currentRotation)) continue;
    if (b.previousPosition == b.currentPosition && b.previousRotation == b.currentRotation) {
      continue;
    }
    // A jump no body makes in one step (put back after falling out of the world): no blend
    // across it.
    if (Vector3::Distance(b.previousPosition, b.currentPosition) > kMaxStepTravel) continue;
    const Vector3 drawnPosition =
        Vector3::LerpUnclamped(b.previousPosition, b.currentPosition, fraction);
    const Quaternion drawnRotation =
        Quaternion::Slerp(b.previousRotation, b.currentRotation, fraction);
    b.correction = Matrix4::TRS(drawnPosition, drawnRotation, Vector3::One()) *
                   Matrix4::View(p, q);  // View() is the inverse of the actual pose
    b.corrected = true;
    anyCorrection_ = true;
  }
}

const Matrix4* RenderInterpolation::CorrectionFor(const Transform& transform) const {
  if (!anyCorrection_) return nullptr;
  for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
    const auto found = byTransform_.find(t);
    if (found == byTransform_.end()) continue;
    const Body& b = bodies_[found->second];
    return b.corrected ? &b.correction : nullptr;
  }
  return nullptr;
}

}  // namespace engine::gl

namespace engine::gl {

const Matrix4* RenderInterpolation::FollowedCorrection(Vector3 eye, Vector3 forward,
                                                       float maxDistance, float maxDegrees) const {
  if (!anyCorrection_) return nullptr;
  const Body* best = nullptr;
  float bestAngle = maxDegrees;
  for (const Body& b : bodies_) {
    if (!b.corrected) continue;
    const Vector3 to = b.currentPosition - eye;
    if (to.magnitude() > maxDistance) continue;
    const float angle = Vector3::Angle(forward, to);
    if (angle <= bestAngle) {
      bestAngle = angle;
      best = &b;
    }
  }
  return best != nullptr ? &best->correction : nullptr;
}

}  // namespace engine::gl
