#include "game/car/CarEffects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "kit/CarController.h"
#include "kit/Wheel.h"

namespace game {

float CarEffects::CombinedSlip(float forwardSlip, float sidewaysSlip) {
  const float f = std::clamp(forwardSlip, -1.0F, 1.0F);
  const float s = std::clamp(sidewaysSlip, -1.0F, 1.0F);
  const float combined = std::sqrt(f * f + s * s);
  return std::isfinite(combined) ? combined : 0.0F;
}

void CarEffects::Update() {
  const kit::CarController* controller = car.Get();
  if (controller == nullptr) return;
  engine::ParticleSystem* puffs = smoke.Get();
  engine::SkidMarks* marks = skidMarks.Get();
  const engine::Rigidbody* body = controller->rigidbody();
  const engine::Vector3 carried =
      body != nullptr ? body->velocity() * smokeCarry : engine::Vector3::Zero();
  const float dt = engine::Time::deltaTime();
  for (std::size_t i = 0; i < controller->wheels.size(); ++i) {
    const int track = static_cast<int>(i);
    const kit::Wheel* wheel = controller->wheels[i].Get();
    const engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    engine::WheelHit hit;
    if (collider == nullptr || !collider->GetGroundHit(hit)) {
      if (marks != nullptr) marks->EndTrack(track);
      continue;
    }
    const float slip = CombinedSlip(hit.forwardSlip, hit.sidewaysSlip);
    if (marks != nullptr) {
      if (slip > markSlip) {
        const float strength = (slip - markSlip) / std::max(1.0F - markSlip, 0.01F);
        marks->AddPoint(track, hit.point, hit.normal, hit.sidewaysDir, std::min(strength, 1.0F));
      } else {
        marks->EndTrack(track);
      }
    }
    if (puffs != nullptr && slip > smokeSlip && dt > 0.0F) {
      const float share = std::min((slip - smokeSlip) / std::max(1.0F - smokeSlip, 0.01F), 1.0F);
      puffs->Emit(hit.point + hit.normal * 0.2F, carried + hit.normal * smokeRise,
                  smokePerSecond * share * dt);
    }
  }
}

void CarEffects::OnCollisionEnter(const engine::Collision& collision) {
  engine::ParticleSystem* flying = sparks.Get();
  if (flying == nullptr || collision.contacts.empty()) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  const engine::Vector3 v = collision.relativeVelocity;
  const float across = std::fabs(engine::Vector3::Dot(v, contact.normal));
  const engine::Vector3 along = v - contact.normal * engine::Vector3::Dot(v, contact.normal);
  const float sliding = along.magnitude();
  if (across < sparkSpeed && sliding < scrapeSpeed) return;
  // `along` is the other side's motion past this car: sparks trail the car's own way, and
  // fly off the surface.
  const engine::Vector3 velocity = along * -0.5F + contact.normal * 2.0F;
  flying->Emit(contact.point, velocity, sparksPerSpeed * std::max(across, sliding));
}

}  // namespace game
