#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "game/net/CustomizableProps.h"
#include "game/net/GameObjectSync.h"
#include "game/net/PoseBuffer.h"

namespace game {

// A car on the room. The owner sends its pose, velocity, clock and look ten times a second;
// another player's copy shows it a little in the past from an interpolation buffer, moving
// its body as a kinematic one (solid, never simulated here) and wearing the look it is sent.
// The state starts as a networked transform's (position, Euler angles), so a plain reader of
// the first 24 bytes sees the car's pose.
class CarSync : public GameObjectSync {
 public:
  // Past this a copy is put where it belongs instead of travelling there: a respawn or a
  // reset, not driving. Travelling would sweep the body through whatever is in between.
  static constexpr float kSnapDistance = 25.0F;  // m
  // A kinematic body pushes what it meets with its own speed: capped, so a burst of states
  // after a stall never fires the player's car off.
  static constexpr float kMaxSpeed = 70.0F;  // m/s
  // A copy that appears (or is put) on top of the player's car would shove it through the
  // ground: it stays a ghost, colliders off, until the two are this far apart.
  static constexpr float kClearDistance = 6.0F;  // m between the cars' roots

  std::string loginName;   // the driver's name, for the name tag
  std::string model;       // catalog model of the car (the template's name)
  CustomizableProps look;  // the car's look; the owner's is read from its Customs
  PoseBuffer poses;        // a copy's received states (main thread)

  // Owner: the state after the id. Copy: queued for the next update (any thread).
  void Receive(BytePacket& received) override;
  void Send() override;

  // The pose a copy shows now (main thread), the last one worked out in Update.
  engine::Vector3 shownPosition() const { return target_; }
  engine::Quaternion shownRotation() const { return targetRotation_; }
  // A copy has received at least one state.
  bool seen() const { return !poses.empty(); }
  // A copy's colliders are on (it pushes the player's car); off while it is a ghost.
  bool solid() const { return solid_; }

  // The look as a car's customisation shows it, and back.
  static CustomizableProps::Color32 ToColor32(const engine::Color& c);
  static engine::Color FromColor32(const CustomizableProps::Color32& c);

 protected:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  struct Incoming {
    PoseSample sample;
    CustomizableProps look;
    std::string name;
  };
  void ReadOwnLook();
  void WearLook();
  void MoveBody(float seconds);
  void SetSolid(bool solid);
  // Turns a ghost solid once it is clear of the player's car.
  void SettleGhost();

  std::mutex incomingLock;  // Receive may run on the socket's receiving thread
  std::vector<Incoming> incoming_;
  engine::Vector3 target_;
  engine::Quaternion targetRotation_ = engine::Quaternion::Identity();
  bool placed_ = false;  // a copy has been put at its first pose
  bool lookWorn_ = false;
  bool solid_ = true;
  CustomizableProps worn_;
};

}  // namespace game
