#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/Ref.h"
#include "kit/SingleInstance.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine
namespace kit {
class CarController;
}

namespace game {

class AnimatedCoinsUI;
class ScoreUI;

// The scene's score system, reached through `ScoreSystem::instance()`: drifting and speeding
// earn points while they last; a run is banked as coins after 5 s without scoring or when the
// player's car hits something.
class ScoreSystem : public kit::SingleInstance<ScoreSystem> {
 public:
  engine::Ref<ScoreUI> ui;
  engine::Ref<engine::AudioSource> audioSource;    // switched between the two clips
  std::shared_ptr<engine::AudioClip> scoreClip;    // looped while scoring
  std::shared_ptr<engine::AudioClip> timeoutClip;  // ticks while a run times out
  engine::Ref<AnimatedCoinsUI> animatedCoins;      // pays the banked score
  engine::Ref<kit::CarController> controller;      // the player's car

  static constexpr float kPointsPerSecond = 150.0F;  // per condition held
  static constexpr float kTimeoutSeconds = 5.0F;     // without scoring before a run ends
  static constexpr float kDriftSlip = 0.5F;          // rear sideways slip above this drifts
  static constexpr float kSpeedPerHour = 100.0F;     // faster than this speeds
  static constexpr float kScorePitch = 0.74F;

  // A rear wheel (third or fourth of the car's list) slides sideways past 0.5; shows the drift
  // indicator exactly then.
  bool Drifting();
  // Faster than 100 per hour; shows the speed indicator exactly then.
  bool Speeding();
  // Ends and banks the current run. `force` changes nothing; every caller passes false.
  virtual void Crash(bool force);
  // Writes the score to the live label, as a whole number.
  void UI();

  // The run is lost (the player was arrested): nothing is paid and no result is shown.
  void Forfeit();

  // While set (the player stands pinned by the police) no frame scores.
  bool held = false;

  float score() const { return score_; }
  float timeout() const { return timeout_; }
  bool crashed() const { return crashed_; }
  // Every drift point scored since the scene began, banked or not: a drift zone counts the
  // part scored inside it.
  double driftPoints() const { return driftPoints_; }

 protected:
  void OnEnable() override;
  void Update() override;

  // The readings the rules run on; tests replace them to hit a threshold exactly.
  virtual float SidewaysSlip(std::size_t wheel) const;
  virtual float SpeedPerHour() const;

 private:
  void TakeCarFromCamera();
  void Scoring(bool drifting, bool speeding, float dt);
  void NotScoring(float dt);

  float score_ = 0.0F;        // points of the current run
  float timeout_ = 0.0F;      // s left before the run ends; held at 5 while scoring
  bool crashed_ = false;      // banked, and nothing scored since
  double driftPoints_ = 0.0;  // drift points ever scored here
};

}  // namespace game
