/*
 * Keeps one running score that Update feeds each frame from two tests, drifting and speeding. A
 * frame that passes either goes to Scoring, which adds points and refills the timeout; any other
 * goes to NotScoring, which drains it and finally calls Crash to bank the run. Crash and Forfeit
 * both zero the score and set crashed_, which stays set until scoring resumes. The interface,
 * sound and coin references may each be empty, and the points are counted regardless.
 */
#include "game/gameplay/ScoreSystem.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "engine/ui/Text.h"
#include "game/car/CustomCarController.h"
#include "game/data/Save.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/ScoreUI.h"
#include "game/store/AnimatedCoinsUI.h"
#include "kit/CarController.h"
#include "kit/Wheel.h"

namespace game {

void ScoreSystem::OnEnable() {
  TakeCarFromCamera();
}

void ScoreSystem::TakeCarFromCamera() {
  // While the camera has no car the reference stays empty, and Update tries again next frame.
  controller.Reset(Mavren::CarCamera::carTarget.Get());
}

// Reads 0, meaning no drift, for a missing car, wheel or collider as well as for a wheel off the
// ground.
float ScoreSystem::SidewaysSlip(std::size_t wheel) const {
  const kit::CarController* car = controller.Get();
  if (car == nullptr || wheel >= car->wheels.size()) return 0.0F;
  const kit::Wheel* kitWheel = car->wheels[wheel].Get();
  const engine::WheelCollider* collider = kitWheel != nullptr ? kitWheel->collider() : nullptr;
  // A wheel in the air gives an empty contact.
  engine::WheelHit hit;
  if (collider == nullptr || !collider->GetGroundHit(hit)) return 0.0F;
  return hit.sidewaysSlip;
}

float ScoreSystem::SpeedPerHour() const {
  const kit::CarController* car = controller.Get();
  return car != nullptr ? car->speedPerHour() : 0.0F;
}

bool ScoreSystem::Drifting() {
  // The slip is signed by side, so its size is compared; exactly 0.5 does not count.
  const bool drifting =
      std::fabs(SidewaysSlip(2)) > kDriftSlip || std::fabs(SidewaysSlip(3)) > kDriftSlip;
  if (ScoreUI* panel = ui.Get()) {
    if (engine::GameObject* drift = panel->drift.Get()) drift->SetActive(drifting);
  }
  return drifting;
}

bool ScoreSystem::Speeding() {
  const bool speeding = SpeedPerHour() > kSpeedPerHour;
  if (ScoreUI* panel = ui.Get()) {
    if (engine::GameObject* speed = panel->speed.Get()) speed->SetActive(speeding);
  }
  return speeding;
}

void ScoreSystem::Update() {
  if (!controller) {
    TakeCarFromCamera();
    return;
  }
  // Both are read every frame so both indicators stay current.
  const bool drifting = Drifting();
  const bool speeding = Speeding();
  const float dt = engine::Time::deltaTime();
  // A held car still updates its indicators, but its frames count as not scoring, so the timeout
  // keeps running.
  if ((drifting || speeding) && !held) {
    Scoring(drifting, speeding, dt);
  } else {
    NotScoring(dt);
  }
  UI();
}

void ScoreSystem::Scoring(bool drifting, bool speeding, float dt) {
  ScoreUI* panel = ui.Get();
  // The panel shows from the second scoring frame of a run on.
  if (score_ > 1.0F && panel != nullptr) panel->ActivateScore();
  if (drifting) {
    // Drifting and speeding add up: both together earn 300 points per second, or 5 in a frame of
    // 1/60 s.
    score_ += kPointsPerSecond * dt;
    driftPoints_ += kPointsPerSecond * dt;
  }
  if (speeding) score_ += kPointsPerSecond * dt;
  if (panel != nullptr) panel->TimeoutMode(false);
  if (engine::AudioSource* source = audioSource.Get()) {
    // Play is called only when the loop is not already running; calling it every frame would keep
    // restarting the clip.
    if (!(source->isPlaying() && source->clip == scoreClip)) {
      source->clip = scoreClip;
      source->Play();
      source->loop = true;
      source->pitch = kScorePitch;
    }
  }
  crashed_ = false;
  // Refilled on each scoring frame, so a short break in a drift does not end the run.
  timeout_ = kTimeoutSeconds;
}

void ScoreSystem::NotScoring(float dt) {
  timeout_ -= dt;
  engine::AudioSource* source = audioSource.Get();
  // In the first second after scoring stops any sound is cut; from then on the tick is
  // restarted whenever it has finished, and the panel blinks from 4 s left.
  if (source != nullptr && source->isPlaying() && timeout_ > kTimeoutSeconds - 1.0F) {
    source->Stop();
  } else if (source != nullptr && !source->isPlaying() && score_ > 0.0F) {
    source->clip = timeoutClip;
    source->loop = false;
    source->pitch = 1.0F;
    source->Play();
    if (timeout_ < kTimeoutSeconds - 1.0F) {
      if (ScoreUI* panel = ui.Get()) panel->TimeoutMode(true);
    }
  }
  // crashed_ keeps a run that has ended from being ended again on the frames that follow.
  if (timeout_ <= 0.0F && !crashed_) Crash(false);
}

void ScoreSystem::Crash(bool /*force*/) {
  // Without points there is nothing to end, so repeated impacts, or a timeout with no run, change
  // nothing.
  if (score_ == 0.0F) return;
  crashed_ = true;
  // A run of 100 points or fewer pays nothing, though the panel still shows its end. Above that
  // the fraction is dropped: 250.9 points pay 250 coins.
  if (Save::HasInstance() && score_ > 100.0F) {
    if (AnimatedCoinsUI* coins = animatedCoins.Get()) coins->OnAddCons(static_cast<int>(score_));
  }
  // Cleared only after the payout above has read it.
  score_ = 0.0F;
  if (ScoreUI* panel = ui.Get()) panel->CrashScore();
}

void ScoreSystem::Forfeit() {
  if (score_ == 0.0F) return;
  crashed_ = true;
  score_ = 0.0F;
  // An empty timeout also skips NotScoring's first second, in which it would stop whatever the
  // source plays.
  timeout_ = 0.0F;
  if (engine::AudioSource* source = audioSource.Get()) source->Stop();
  if (ScoreUI* panel = ui.Get()) panel->HideScore();
}

void ScoreSystem::UI() {
  ScoreUI* panel = ui.Get();
  if (panel == nullptr) return;
  if (engine::Text* label = panel->score.Get()) label->text() = std::to_string(std::lround(score_));
}

}  // namespace game
