#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"

namespace game {
class GPS;
}

namespace content {

// Drives this object round a closed path of world points at a steady speed, facing where it
// goes, with a camera following behind; turns the GPS on towards `destination` shortly after
// starting. A stand-in for the player's car in the map test scenes.
class MapTestDriver : public engine::Component {
 public:
  std::vector<engine::Vector3> path;            // corners of the loop, m
  float speed = 25.0F;                          // m/s
  engine::Ref<engine::Transform> chaseCamera;   // follows behind, may be empty
  engine::Ref<game::GPS> gps;                   // turned on after gpsDelay
  engine::Ref<engine::GameObject> destination;  // where the GPS leads
  float gpsDelay = 0.1F;                        // s

 protected:
  void Start() override;
  void Update() override;

 private:
  std::size_t next_ = 1;  // the corner driven towards
};

}  // namespace content
