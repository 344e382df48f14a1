#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Collider;
class ParticleSystem;
class SkidMarks;
struct Collision;
}  // namespace engine

namespace kit {
class CarController;
}

namespace game {

// What a car leaves on the road and in the air: tyre smoke and skid marks while a tyre slides,
// sparks where it strikes something and all along a scrape. Reads the kit's wheel slip every frame
// and never writes to the car, so a drive is the same with effects or without. Sits on the car's
// body object (where its collisions arrive).
class CarEffects : public engine::Component {
 public:
  engine::Ref<kit::CarController> car;         // whose wheels are read
  engine::Ref<engine::ParticleSystem> smoke;   // tyre smoke
  engine::Ref<engine::ParticleSystem> sparks;  // hits and scrapes
  engine::Ref<engine::SkidMarks> skidMarks;
  float markSlip = 0.35F;             // combined slip from which a tyre lays a mark
  float smokeSlip = 0.45F;            // combined slip from which a tyre smokes
  float smokePerSecond = 60.0F;       // particles a second from one tyre at full slip
  float smokeRise = 0.8F;             // m/s upwards at birth
  float smokeCarry = 0.3F;            // share of the car's velocity the smoke keeps
  float sparkSpeed = 5.0F;            // m/s of impact across the surface from which sparks fly
  float scrapeSpeed = 4.0F;           // m/s of sliding along the surface from which sparks fly
  float sparksPerSpeed = 2.5F;        // sparks per m/s of the harder of the two
  float scrapeSparksPerSpeed = 5.0F;  // sparks a second per m/s of sliding along a wall

  // A tyre's slip, sideways and forwards together (forwards capped at 1): 0 rolling, about 1
  // sliding flat out.
  static float CombinedSlip(float forwardSlip, float sidewaysSlip);

  // True while the car slides along what it scraped (touching it, faster than scrapeSpeed).
  bool scraping() const { return scraping_; }

  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void UpdateScrape(const kit::CarController& controller, float dt);

  // Contacts are reported only as they begin, so a scrape is followed from its first contact
  // for as long as the car stays against that collider and keeps sliding.
  engine::Ref<engine::Collider> scrapingOn_;
  engine::Vector3 scrapeLocal_;   // m, the contact point in the body's own space
  engine::Vector3 scrapeNormal_;  // world, unit, from the wall towards the car
  bool scraping_ = false;
};

}  // namespace game
