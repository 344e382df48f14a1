/*
 * Links a kit wheel to its physics collider and poses the visible wheel from it. The suspension
 * travel measured by compression() feeds the camber, crash damage adds a lasting bend, and side()
 * gives both their direction. UpdateVisual combines these every LateUpdate and changes only the
 * visual, not the physics.
 */
#include "kit/Wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"

namespace kit {

engine::WheelCollider* Wheel::collider() const {
  if (engine::WheelCollider* referred = wheelCollider.Get()) return referred;
  // Looked up once: the car asks for it many times each step.
  if (engine::WheelCollider* own = own_.Get()) return own;
  // While no collider is found the reference stays empty and the next call searches again.
  own_.Reset(GetComponent<engine::WheelCollider>());
  return own_.Get();
}

void Wheel::SetFriction(const engine::WheelFrictionCurve& forward,
                        const engine::WheelFrictionCurve& sideways) {
  engine::WheelCollider* target = collider();
  if (target == nullptr) return;
  target->forwardFriction = forward;
  target->sidewaysFriction = sideways;
}

float Wheel::compression() const {
  const engine::WheelCollider* target = collider();
  // A suspension without travel counts as extended, which also keeps the division below away from
  // zero.
  if (target == nullptr || target->suspensionDistance <= 0.0F) return 0.0F;
  engine::WheelHit hit;
  if (!target->GetGroundHit(hit)) return 0.0F;
  const engine::Transform& frame = target->transform();
  const engine::Vector3 top = frame.TransformPoint(target->center);
  // Spring length is the distance from mount to contact along the collider's up axis, less the
  // radius. With 0.4 m, a radius of 0.35 m and 0.2 m of travel, 0.05 m is left and the compression
  // is 0.75.
  const float length = engine::Vector3::Dot(top - hit.point, frame.up()) - target->radius;
  return 1.0F - engine::Clamp01(length / target->suspensionDistance);
}

void Wheel::AddVisualDamage(float share) {
  // Damage adds up to the limit: with 5 degrees, two hits of 0.6 give 3 and then 5.
  damageAngle_ =
      std::min(damageAngle_ + engine::Clamp01(share) * MaxVisualDamageAngle, MaxVisualDamageAngle);
}

float Wheel::side() const {
  const engine::WheelCollider* target = collider();
  const engine::Rigidbody* body = target != nullptr ? target->attachedRigidbody() : nullptr;
  if (body == nullptr) return 1.0F;
  const engine::Vector3 local = body->transform().InverseTransformPoint(transform().position());
  // A wheel exactly on the centre line counts as right.
  return local.x >= 0.0F ? 1.0F : -1.0F;
}

void Wheel::UpdateVisual() {
  engine::Transform* target = visual.Get();
  const engine::WheelCollider* source = collider();
  if (target == nullptr || source == nullptr) return;
  engine::Vector3 position;
  engine::Quaternion rotation;
  source->GetWorldPose(position, rotation);
  float camber = 0.0F;
  if (DependentSuspension) {
    // A solid axle tilts both wheels by the height difference across the track.
    if (const Wheel* other = axlePartner()) {
      const float track =
          engine::Vector3::Distance(transform().position(), other->transform().position());
      // The partner computes the same rise with the opposite sign, and side() flips it back, so
      // both wheels lean the same way. A rise of 0.08 m over a 1.6 m track is about 2.9 degrees.
      const float rise = (compression() - other->compression()) * source->suspensionDistance;
      if (track > 0.0F) camber = std::atan2(rise, track) * engine::kRad2Deg;
    }
    // With the default maximum of 0 the axle tilt does not show.
    camber = engine::Clamp(camber, -MaxSuspensionWheelAngle, MaxSuspensionWheelAngle);
  } else {
    camber = compression() * MaxSuspensionWheelAngle;
  }
  // Camber tips the top of the wheel inwards, about the steered rolling direction (so the
  // spin does not carry it round); a positive roll about forward tips the top to the left.
  const engine::Transform& frame = source->transform();
  const engine::Vector3 rolling =
      engine::Quaternion::AngleAxis(source->steerAngle, frame.up()) * frame.forward();
  // Damage is added after the camber limit, so a bent wheel may lean further than the suspension
  // alone allows.
  const float roll = (camber + damageAngle_) * side();
  target->SetPositionAndRotation(position, engine::Quaternion::AngleAxis(roll, rolling) * rotation);
}

void Wheel::LateUpdate() {
  UpdateVisual();
}

}  // namespace kit
