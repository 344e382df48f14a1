/*
 * Drives a set of audio sources from the state of the car's controller and wheels. Start finds the
 * controller; Update waits until the car runs or its siren is wanted, has MakeSpeaker build the
 * sources on a child object, and from then on refreshes engine, tyres, scrape and siren each
 * frame. OnCollisionEnter plays impacts and notes the collider being scraped, which UpdateScrape
 * follows until contact or speed is lost. Loops are started and stopped by comparing the wanted
 * state with isPlaying, so a running loop is not restarted every frame.
 */
#include "game/car/CarSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "kit/CarController.h"
#include "kit/EngineConfig.h"
#include "kit/Wheel.h"

namespace game {
namespace {

using engine::Clamp;
using engine::Clamp01;

constexpr float kMinPitch = 0.3F;
constexpr float kMaxPitch = 2.5F;
constexpr float kThrottleRate = 8.0F;   // 1/s the heard throttle follows the pedal
constexpr float kShiftDip = 0.15F;      // s the engine note dips at a gear change
constexpr float kScrapeMargin = 0.15F;  // m round the car's box where a wall still touches

}  // namespace

engine::AudioSource* CarSounds::sirenSource() const {
  return sirenSource_.Get();
}

engine::AudioSource* CarSounds::squealSource() const {
  return squealSource_.Get();
}

// Adds a source to the speaker object, so `speaker_` must be set before this is called. The source
// starts at zero volume and does not play by itself; the update methods raise it.
engine::AudioSource& CarSounds::Loop(const std::shared_ptr<engine::AudioClip>& clip) {
  auto& source = speaker_->AddComponent<engine::AudioSource>();
  source.playOnAwake = false;
  source.loop = true;
  source.clip = clip;
  source.volume = 0.0F;
  source.spatialBlend = 1.0F;
  source.minDistance = minDistance;
  source.maxDistance = maxDistance;
  return source;
}

void CarSounds::OnEnable() {
  if (engine::GameObject* speaker = speaker_.Get()) speaker->SetActive(true);
}

// Switching off the child takes its sources with it. Before MakeSpeaker has run there is no child
// and nothing to do.
void CarSounds::OnDisable() {
  if (engine::GameObject* speaker = speaker_.Get()) speaker->SetActive(false);
}

void CarSounds::Start() {
  car_ = engine::Ref<kit::CarController>(GetComponent<kit::CarController>());
  if (const kit::CarController* car = car_.Get()) gear_ = car->currentGear();
}

void CarSounds::MakeSpeaker() {
  auto& speaker = engine::GameObject::Create("CarSounds");
  speaker.transform().SetParent(&transform(), false);
  // Has to come before the Loop calls, which add their sources through `speaker_`.
  speaker_ = engine::Ref<engine::GameObject>(speaker);
  for (int b = 0; b < CarSoundSet::kBands; ++b) {
    on_[b] = engine::Ref<engine::AudioSource>(Loop(sounds->engineOn[b]));
    off_[b] = engine::Ref<engine::AudioSource>(Loop(sounds->engineOff[b]));
  }
  squealSource_ = engine::Ref<engine::AudioSource>(Loop(sounds->tyreSqueal));
  scrapeSource_ = engine::Ref<engine::AudioSource>(Loop(sounds->scrape));
  // Looked at once, here: a `sirenWhen` assigned after this point finds no source, and sirenOn()
  // stays false.
  if (sirenWhen) sirenSource_ = engine::Ref<engine::AudioSource>(Loop(sounds->siren));
  engine::AudioSource& shots = Loop(nullptr);
  shots.loop = false;
  // Loop leaves the volume at 0 and no update method touches this source, so it is raised here for
  // good.
  shots.volume = 1.0F;
  shots_ = engine::Ref<engine::AudioSource>(shots);
}

void CarSounds::Update() {
  const kit::CarController* car = car_.Get();
  if (sounds == nullptr || car == nullptr) return;
  const float dt = engine::Time::deltaTime();
  const kit::VehicleInput& input = car->input();
  // Latches: once true, `running_` is not cleared again, so the engine goes on idling when the
  // controls are let go.
  running_ = running_ || car->aiDriver() != nullptr || input.throttle != 0.0F ||
             input.steering != 0.0F || input.handbrake || car->currentSpeed() > 1.0F;
  if (!speaker_) {
    // Made once the car is heard, so cars on show (the store's) cost nothing.
    if (!running_ && !(sirenWhen && sirenWhen())) return;
    MakeSpeaker();
    // Read again because gears may have changed since Start; otherwise UpdateEngine would play a
    // shift for a change nobody heard.
    gear_ = car->currentGear();
  }
  UpdateEngine(*car, dt);
  UpdateTyres(*car);
  UpdateScrape(*car);
  UpdateSiren();
}

void CarSounds::UpdateEngine(const kit::CarController& car, float dt) {
  // Reverse drives on a negative pedal; forward gears brake on it.
  const float pedal = car.currentGear() < 0 ? -car.input().throttle : car.input().throttle;
  // Closes a share of the gap each frame: at 0.02 s that is 0.16 of what is left. The cap at 1
  // stops a frame longer than 0.125 s from overshooting.
  throttle_ += (Clamp01(pedal) - throttle_) * std::min(1.0F, dt * kThrottleRate);

  const int gear = car.currentGear();
  if (gear != gear_) {
    gear_ = gear;
    if (running_ && sounds->gearShift) shots_->PlayOneShot(sounds->gearShift, 0.6F);
    shiftDip_ = kShiftDip;
  }
  shiftDip_ = std::max(0.0F, shiftDip_ - dt);

  const float rpm = car.engineRpm();
  const float maxRpm = car.engineConfig != nullptr ? car.engineConfig->maxRpm : 6800.0F;
  float gate = 1.0F;
  // With a maximum of 6800 rpm and a share of 0.97 the limiter sets in at 6596 rpm, and only with
  // the smoothed throttle past half.
  if (rpm >= maxRpm * limiterShare && throttle_ > 0.5F) {
    // The limiter cuts the sparks: the note stutters at its rate.
    limiterClock_ += dt * limiterRate;
    // The clock gains limiterRate per second, so at 14 each cycle lasts about 0.07 s: the first
    // half at full level, the second at a fifth.
    gate = std::fmod(limiterClock_, 1.0F) < 0.5F ? 1.0F : 0.2F;
  } else {
    limiterClock_ = 0.0F;
  }
  // A gear change lowers the whole engine to 0.6 of its level while the dip lasts; an engine that
  // is not running gets 0, which stops its loops below.
  const float level = running_ ? engineVolume * gate * (shiftDip_ > 0.0F ? 0.6F : 1.0F) : 0.0F;

  // Equal-power crossfade between the two bands round the rpm; the outer bands hold past
  // their ends. Each loop is pitched by rpm over its own rpm, so the note follows rpm exactly.
  std::array<float, CarSoundSet::kBands> weight{};
  const auto& bands = sounds->bandRpm;
  if (rpm <= bands.front()) {
    weight.front() = 1.0F;
  } else if (rpm >= bands.back()) {
    weight.back() = 1.0F;
  } else {
    for (int b = 0; b + 1 < CarSoundSet::kBands; ++b) {
      // Finds the first band whose upper end reaches the rpm, which relies on `bandRpm` rising
      // from entry to entry.
      if (rpm > bands[b + 1]) continue;
      // At 2550 rpm between 1500 and 3600, t is 1050 / 2100 = 0.5 and both weights are about
      // 0.707; their squares add up to 1.
      const float t = (rpm - bands[b]) / (bands[b + 1] - bands[b]);
      weight[b] = std::cos(t * std::numbers::pi_v<float> / 2.0F);
      weight[b + 1] = std::sin(t * std::numbers::pi_v<float> / 2.0F);
      break;
    }
  }
  for (int b = 0; b < CarSoundSet::kBands; ++b) {
    // At 2550 rpm the 1500 loop plays at 1.7 and the 3600 loop at about 0.71, so both sound the
    // same note. The limits take over at the extremes: 300 rpm on the first loop would be 0.2 and
    // is held at 0.3.
    const float pitch = Clamp(rpm / bands[b], kMinPitch, kMaxPitch);
    // With the default shares, a closed throttle leaves the load loop at 0.45 of its level and the
    // overrun loop at 0.4; full throttle brings them to 1 and 0.
    const float onLevel =
        level * weight[b] * (idleVolumeShare + (1.0F - idleVolumeShare) * throttle_);
    const float offLevel = level * weight[b] * offThrottleVolume * (1.0F - throttle_);
    for (auto [source, volume] :
         {std::pair{on_[b].Get(), onLevel}, std::pair{off_[b].Get(), offLevel}}) {
      if (source == nullptr) continue;
      source->volume = volume;
      source->pitch = pitch;
      // Silent loops stop, so a quiet band costs the mixer nothing.
      if (volume > 0.001F && !source->isPlaying()) {
        source->Play();
      } else if (volume <= 0.001F && source->isPlaying()) {
        source->Stop();
      }
    }
  }
}

void CarSounds::UpdateTyres(const kit::CarController& car) {
  slip_ = 0.0F;
  for (const engine::Ref<kit::Wheel>& wheelRef : car.wheels) {
    const kit::Wheel* wheel = wheelRef.Get();
    const engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    engine::WheelHit hit;
    if (collider == nullptr || !collider->GetGroundHit(hit)) continue;
    const float sideways = std::max(collider->sidewaysFriction.extremumSlip, 0.01F);
    const float forward = std::max(collider->forwardFriction.extremumSlip, 0.01F);
    // Takes the worst single direction of the worst wheel, without adding them up. A sideways slip
    // of 0.3 on a tyre that peaks at 0.2 counts as 1.5; the 0.01 floors above avoid dividing by
    // zero.
    slip_ = std::max(
        {slip_, std::fabs(hit.sidewaysSlip) / sideways, std::fabs(hit.forwardSlip) / forward});
  }
  // Carrying on with 1.5, the squeal is (1.5 - 1.1) / (3.0 - 1.1), about 0.21. fullSquealSlip has
  // to stay above squealFromSlip for this to rise with slip.
  squeal_ = running_ ? Clamp01((slip_ - squealFromSlip) / (fullSquealSlip - squealFromSlip)) : 0.0F;
  engine::AudioSource* source = squealSource_.Get();
  if (source == nullptr) return;
  source->volume = squealVolume * squeal_;
  source->pitch = 0.85F + 0.35F * squeal_;
  if (squeal_ > 0.0F && !source->isPlaying()) {
    source->Play();
  } else if (squeal_ <= 0.0F && source->isPlaying()) {
    source->Stop();
  }
}

void CarSounds::OnCollisionEnter(const engine::Collision& collision) {
  if (sounds == nullptr) return;
  engine::Vector3 normal;
  if (!collision.contacts.empty()) normal = collision.contacts.front().normal;
  const engine::Vector3 v = collision.relativeVelocity;
  // Without a usable normal the whole relative speed counts as the impact.
  const float along =
      normal.sqrMagnitude() > 0.0F ? std::fabs(engine::Vector3::Dot(v, normal)) : v.magnitude();
  const float now = engine::Time::time();
  // One crash touches the body's boxes over several steps; only the first contact is heard.
  if (along >= impactMinSpeed && now - lastImpact_ >= impactGap) {
    lastImpact_ = now;
    ++impacts_;
    if (shots_ && sounds->impact) {
      // Volume grows with speed into the surface: 10 m/s plays at 0.5, and 20 m/s or more at 1.
      shots_->PlayOneShot(sounds->impact, Clamp01(along / impactFullSpeed));
    }
  }
  const engine::Vector3 tangent = v - normal * engine::Vector3::Dot(v, normal);
  // Kept apart from the impact test, so a glancing touch too soft to be heard as a hit can still
  // begin a scrape.
  if (tangent.magnitude() >= scrapeMinSpeed && collision.collider != nullptr) {
    scrapingOn_ = engine::Ref<engine::Collider>(*collision.collider);
  }
}

void CarSounds::UpdateScrape(const kit::CarController& car) {
  scraping_ = false;
  if (const engine::Collider* wall = scrapingOn_.Get()) {
    // Still against what it hit and sliding: the contact holds while the boxes touch.
    const engine::Bounds box = car.bounds();
    const float speed = car.currentSpeed();
    bool touching = false;
    // A car slower than scrapeMinSpeed skips the query and counts as not touching, which makes the
    // code below forget the collider.
    if (speed >= scrapeMinSpeed) {
      const engine::Vector3 margin{kScrapeMargin, kScrapeMargin, kScrapeMargin};
      for (const engine::Collider* c :
           engine::Physics::OverlapBox(box.center, box.extents + margin)) {
        touching = touching || c == wall;
      }
    }
    scraping_ = touching;
    scrapeSpeed_ = touching ? speed : 0.0F;
    if (!touching) scrapingOn_.Reset();
  }
  engine::AudioSource* source = scrapeSource_.Get();
  if (source == nullptr) return;
  // Volume is full at 15 m/s while pitch climbs until 25 m/s: at 7.5 m/s they are 0.4 and 0.92.
  source->volume = Clamp01(scrapeSpeed_ / 15.0F) * 0.8F;
  source->pitch = 0.8F + 0.4F * Clamp01(scrapeSpeed_ / 25.0F);
  if (scraping_ && !source->isPlaying()) {
    source->Play();
  } else if (!scraping_ && source->isPlaying()) {
    source->Stop();
  }
}

void CarSounds::UpdateSiren() {
  engine::AudioSource* source = sirenSource_.Get();
  // The source is tested first, so `sirenWhen` is not called here for a car without a siren
  // source.
  sirenOn_ = source != nullptr && sirenWhen && sirenWhen();
  if (source == nullptr) return;
  source->volume = sirenVolume;
  if (sirenOn_ && !source->isPlaying()) {
    source->Play();
  } else if (!sirenOn_ && source->isPlaying()) {
    source->Stop();
  }
}

}  // namespace game
