#include "engine/gl/RenderInterpolation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace engine::gl {

namespace {
constexpr float kMaxStepTravel = 25.0F;  // m in one fixed step: over 4,000 km/h
}  // namespace

void RenderInterpolation::Rescan() {
  const auto& all = Engine::Current().AllComponents();
  scannedCount_ = all.size();
  scannedLast_ = all.empty() ? nullptr : all.back();
  std::unordered_map<const Rigidbody*, Body> known;
  for (Body& b : bodies_)
    known.emplace(b.body, b);
  bodies_.clear();
  byTransform_.clear();
  for (Component* c : all) {
    auto* body = dynamic_cast<Rigidbody*>(c);
    if (body == nullptr) continue;
    const auto found = known.find(body);
    Body entry = found != known.end() ? found->second : Body{};
    entry.body = body;
    entry.transform = &body->transform();
    byTransform_[entry.transform] = bodies_.size();
    bodies_.push_back(entry);
  }
}

void RenderInterpolation::OnFixedStep(float /*fixedDeltaTime*/) {
  const auto& all = Engine::Current().AllComponents();
  if (all.size() != scannedCount_ || (all.empty() ? nullptr : all.back()) != scannedLast_) {
    Rescan();
  }
  for (Body& b : bodies_) {
    const Vector3 p = b.transform->position();
    const Quaternion q = b.transform->rotation();
    b.previousPosition = b.sampled ? b.currentPosition : p;
    b.previousRotation = b.sampled ? b.currentRotation : q;
    b.currentPosition = p;
    b.currentRotation = q;
    b.sampled = true;
  }
}

void RenderInterpolation::OnObjectDestroyed(Object& object) {
  // Every component of a dying object is reported on its own, so the body itself is enough.
  const auto gone = [&object](const Body& b) {
    return static_cast<const Object*>(b.body) == &object;
  };
  if (std::erase_if(bodies_, gone) == 0) return;
  byTransform_.clear();
  for (std::size_t i = 0; i < bodies_.size(); ++i)
    byTransform_[bodies_[i].transform] = i;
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
