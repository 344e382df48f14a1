/*
 * Turns wheel slip and collisions into smoke, skid marks and sparks. Update first follows a scrape
 * already under way, then takes the ground hit of each wheel and holds one combined slip figure
 * against separate thresholds for marks and smoke. OnCollisionEnter throws a burst of sparks and,
 * if the contact slides fast enough, stores the collider, the contact point and the normal.
 * UpdateScrape works from those three on later frames and forgets the collider once the slide
 * slows or the touch ends.
 */
#include "game/car/CarEffects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "kit/CarController.h"
#include "kit/Wheel.h"

namespace game {

namespace {

constexpr float kScrapeMargin = 0.15F;  // m round the car's box where a wall still touches
constexpr float kScrapeProbe = 0.5F;    // m either side of the contact searched for the wall

// Takes away the part of `v` along `normal`, which must be unit length for the result to lie in
// the surface: (3, 0, 4) against (0, 0, 1) leaves (3, 0, 0).
engine::Vector3 Tangential(engine::Vector3 v, engine::Vector3 normal) {
  return v - normal * engine::Vector3::Dot(v, normal);
}

// Sparks thrown where two surfaces grind: `along` is the other side's motion past this car,
// so they trail the car's own way, and fly off the surface.
engine::Vector3 SparkVelocity(engine::Vector3 along, engine::Vector3 normal) {
  // The minus turns the wall's motion back into the car's: a wall passing at -10 m/s gives sparks
  // 5 m/s the car's way, plus 2 m/s off the surface.
  return along * -0.5F + normal * 2.0F;
}

}  // namespace

// Each part is held to -1..1 before the two are joined, so 0.3 and 0.4 give 0.5 and the largest
// result is about 1.41; callers cap what they derive from it.
float CarEffects::CombinedSlip(float forwardSlip, float sidewaysSlip) {
  const float f = std::clamp(forwardSlip, -1.0F, 1.0F);
  const float s = std::clamp(sidewaysSlip, -1.0F, 1.0F);
  const float combined = std::sqrt(f * f + s * s);
  // The clamp turns an infinite slip into 1 but lets a NaN through; that ends here as 0, which
  // counts as rolling.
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
  UpdateScrape(*controller, dt);
  for (std::size_t i = 0; i < controller->wheels.size(); ++i) {
    const int track = static_cast<int>(i);
    const kit::Wheel* wheel = controller->wheels[i].Get();
    const engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    engine::WheelHit hit;
    if (collider == nullptr || !collider->GetGroundHit(hit)) {
      // The `continue` skips the mark code below, so a wheel that is missing or off the ground has
      // to end its track here.
      if (marks != nullptr) marks->EndTrack(track);
      continue;
    }
    const float slip = CombinedSlip(hit.forwardSlip, hit.sidewaysSlip);
    if (marks != nullptr) {
      if (slip > markSlip) {
        // Maps markSlip..1 onto 0..1: with 0.35, a slip of 0.675 gives 0.325 / 0.65 = 0.5. The
        // 0.01 floor keeps the divisor positive if markSlip is set to 1 or more.
        const float strength = (slip - markSlip) / std::max(1.0F - markSlip, 0.01F);
        marks->AddPoint(track, hit.point, hit.normal, hit.sidewaysDir, std::min(strength, 1.0F));
      } else {
        marks->EndTrack(track);
      }
    }
    if (puffs != nullptr && slip > smokeSlip && dt > 0.0F) {
      // The same mapping from smokeSlip. Multiplying by dt below makes the amount follow time and
      // not frame count: half share over 0.02 s asks for 60 * 0.5 * 0.02 = 0.6 of a particle.
      const float share = std::min((slip - smokeSlip) / std::max(1.0F - smokeSlip, 0.01F), 1.0F);
      puffs->Emit(hit.point + hit.normal * 0.2F, carried + hit.normal * smokeRise,
                  smokePerSecond * share * dt);
    }
  }
}

void CarEffects::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.contacts.empty()) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  const engine::Vector3 v = collision.relativeVelocity;
  const float across = std::fabs(engine::Vector3::Dot(v, contact.normal));
  const engine::Vector3 along = Tangential(v, contact.normal);
  const float sliding = along.magnitude();
  // A zero normal has no direction to normalise, so it starts no scrape. A later contact that
  // passes this test replaces the one being followed.
  if (sliding >= scrapeSpeed && collision.collider != nullptr &&
      contact.normal.sqrMagnitude() > 0.0F) {
    scrapingOn_ = engine::Ref<engine::Collider>(*collision.collider);
    // Kept in body space so that the point travels and turns with the car until UpdateScrape maps
    // it back to the world.
    scrapeLocal_ = transform().InverseTransformPoint(contact.point);
    scrapeNormal_ = contact.normal.normalized();
  }
  engine::ParticleSystem* flying = sparks.Get();
  if (flying == nullptr || (across < sparkSpeed && sliding < scrapeSpeed)) return;
  flying->Emit(contact.point, SparkVelocity(along, contact.normal),
               sparksPerSpeed * std::max(across, sliding));
}

void CarEffects::UpdateScrape(const kit::CarController& controller, float dt) {
  scraping_ = false;
  const engine::Collider* wall = scrapingOn_.Get();
  if (wall == nullptr) return;
  // The wall's motion past the car, as in a collision's relative velocity.
  engine::Vector3 relative;
  if (const engine::Rigidbody* body = controller.rigidbody()) relative = -body->velocity();
  if (const engine::Rigidbody* other = wall->attachedRigidbody()) {
    relative = relative + other->velocity();
  }
  const engine::Vector3 along = Tangential(relative, scrapeNormal_);
  const float sliding = along.magnitude();
  bool touching = false;
  // Below scrapeSpeed the overlap query is skipped and `touching` stays false, so the scrape is
  // dropped; it takes a new collision to start another.
  if (sliding >= scrapeSpeed) {
    const engine::Bounds box = controller.bounds();
    const engine::Vector3 margin{kScrapeMargin, kScrapeMargin, kScrapeMargin};
    for (const engine::Collider* c :
         engine::Physics::OverlapBox(box.center, box.extents + margin)) {
      touching = touching || c == wall;
    }
  }
  if (!touching) {
    scrapingOn_.Reset();
    return;
  }
  // Set before the checks on sparks and dt, so scraping() holds true without a particle system and
  // while time stands still.
  scraping_ = true;
  engine::ParticleSystem* flying = sparks.Get();
  if (flying == nullptr || !(dt > 0.0F)) return;
  // The part of the car that first touched is the part still grinding; the sparks come from
  // where it meets the wall now.
  engine::Vector3 point = transform().TransformPoint(scrapeLocal_);
  // Starts half a metre out on the car's side and looks one metre back through the point. Hits on
  // other colliders are passed over; if the wall is not among them, the carried point and the old
  // normal serve.
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(
           point + scrapeNormal_ * kScrapeProbe, -scrapeNormal_, 2.0F * kScrapeProbe)) {
    if (hit.collider == wall) {
      point = hit.point;
      scrapeNormal_ = hit.normal;  // a curved wall turns under the car
      break;
    }
  }
  flying->Emit(point, SparkVelocity(along, scrapeNormal_), scrapeSparksPerSpeed * sliding * dt);
}

}  // namespace game
