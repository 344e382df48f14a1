#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/car/CarSoundSet.h"
#include "kit/CarController.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

// What a car sounds like, from what its kit controller and wheels do: the engine note (loops
// crossfaded over rpm bands, pitched by rpm, under load or off the throttle), gear changes, the
// rev limiter, tyre squeal by slip, one impact per hit by its speed, scrapes while sliding along
// what it hit, and a siren while `sirenWhen` says so. Sits on the car's body object; its sources
// are on a child made when the car is first heard, heard from the car's place with distance and
// Doppler.
class CarSounds : public engine::Component {
 public:
  std::shared_ptr<const CarSoundSet> sounds;  // empty: the car is silent
  float engineVolume = 0.55F;                 // 0..1 at full throttle
  float idleVolumeShare = 0.45F;              // share of engineVolume with no throttle (on loop)
  float offThrottleVolume = 0.4F;             // 0..1 of the overrun loop
  float limiterShare = 0.97F;                 // of the engine's max rpm where the limiter cuts in
  float limiterRate = 14.0F;                  // cuts per second
  // Tyre slip is counted in the tyre's own grip peaks (1: at the peak of its friction curve,
  // forwards or sideways), so a tyre at the limit of its grip starts to squeal.
  float squealFromSlip = 1.1F;    // slip where the squeal starts
  float fullSquealSlip = 3.0F;    // slip of the loudest squeal
  float squealVolume = 0.5F;      // 0..1
  float impactMinSpeed = 3.0F;    // m/s along the contact normal; slower is silent
  float impactFullSpeed = 20.0F;  // m/s of the loudest impact
  float impactGap = 0.3F;         // s: contacts closer than this are the same crash
  float scrapeMinSpeed = 2.0F;    // m/s of sliding along what was hit
  float sirenVolume = 0.9F;       // 0..1
  float minDistance = 4.0F;       // m within which the car is at full volume
  float maxDistance = 400.0F;     // m past which it fades no further
  // Police cars: true while the siren sounds (they noticed the player). Empty: no siren.
  std::function<bool()> sirenWhen;

  // Counted for tests and the benchmark.
  int impactCount() const { return impacts_; }
  bool squealing() const { return squeal_ > 0.0F; }
  float squealLevel() const { return squeal_; }  // 0..1
  bool scraping() const { return scraping_; }
  bool sirenOn() const { return sirenOn_; }
  // The engine runs once the car is driven (an AI driver, the player's controls, or moving).
  bool engineRunning() const { return running_; }
  // The greatest tyre slip of the grounded wheels this frame, in grip peaks (see above).
  float tyreSlip() const { return slip_; }
  engine::AudioSource* sirenSource() const;
  engine::AudioSource* squealSource() const;

  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;  // a car switched off is silent
  void Start() override;
  void Update() override;

 private:
  void MakeSpeaker();
  engine::AudioSource& Loop(const std::shared_ptr<engine::AudioClip>& clip);
  void UpdateEngine(const kit::CarController& car, float dt);
  void UpdateTyres(const kit::CarController& car);
  void UpdateScrape(const kit::CarController& car);
  void UpdateSiren();

  engine::Ref<kit::CarController> car_;      // on this object, found at Start
  engine::Ref<engine::GameObject> speaker_;  // the child holding the sources
  std::array<engine::Ref<engine::AudioSource>, CarSoundSet::kBands> on_;
  std::array<engine::Ref<engine::AudioSource>, CarSoundSet::kBands> off_;
  engine::Ref<engine::AudioSource> squealSource_;
  engine::Ref<engine::AudioSource> scrapeSource_;
  engine::Ref<engine::AudioSource> sirenSource_;
  engine::Ref<engine::AudioSource> shots_;  // impacts and gear changes
  engine::Ref<engine::Collider> scrapingOn_;
  float throttle_ = 0.0F;  // smoothed 0..1
  float limiterClock_ = 0.0F;
  float shiftDip_ = 0.0F;  // s left of the dip a gear change makes
  float slip_ = 0.0F;
  float squeal_ = 0.0F;
  float lastImpact_ = -1000.0F;  // game time, s
  float scrapeSpeed_ = 0.0F;     // m/s
  int gear_ = 0;
  int impacts_ = 0;
  bool running_ = false;
  bool scraping_ = false;
  bool sirenOn_ = false;
};

}  // namespace game
