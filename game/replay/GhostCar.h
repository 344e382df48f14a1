#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/replay/GhostTrack.h"

namespace game {

// The ghost of the drive's best score run: keeps the player car's poses of each run (`GhostTrack`)
// and, while shown, drives a see-through copy of the car's meshes along the best run from its
// start, looping. The copy is meshes only (no body, collider or car component), so physics, the
// police, the traffic and the score never meet it, and nothing here touches the simulation:
// a drive plays the same with the ghost on or off. G shows and hides it; off at first.
class GhostCar : public engine::Component {
 public:
  static constexpr float kAlpha = 0.35F;  // of the car's own material alpha
  static constexpr const char* kObjectName = "GhostCar";

  // The player's car; when unset, the score system's car.
  engine::Ref<engine::Transform> car;

  bool shown() const { return shown_; }
  void SetShown(bool on);
  void Toggle() { SetShown(!shown_); }

  const GhostTrack& track() const { return track_; }
  // The copy of the car while it has been made (it is inactive while hidden).
  engine::GameObject* body() const { return body_.Get(); }

 protected:
  void LateUpdate() override;
  void OnDestroy() override;
  // The current run's score as the score system has it; tests replace it to script runs.
  virtual float CurrentScore() const;

 private:
  engine::Transform* Car() const;
  void MakeBody(engine::Transform& from);

  GhostTrack track_;
  bool shown_ = false;
  engine::Ref<engine::GameObject> body_;
  engine::Ref<engine::Transform> bodyOf_;  // the car the copy was made from
  int playing_ = 0;                        // best version the copy replays
  float playStart_ = 0.0F;                 // game time the replay began
};

}  // namespace game
