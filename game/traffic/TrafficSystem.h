#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "kit/SingleInstance.h"

namespace engine {
class AudioClip;
class Transform;
}  // namespace engine

namespace game {

class MavrenTraffic;
class TrafficCar;

// The city's civilian traffic: a fixed pool of cars driving the GPS's lane graph through
// `MavrenTraffic`, placed out of the player's sight and moved again when they fall far behind
// or get stuck. Each frame every car keeps to its lane, slows for whatever is in front of it
// (other traffic, police, the player, whom it honks at) and crosses a junction only while it
// holds it: one car at a time, first come first through, a hold lapsing after
// `junctionTimeout` so nothing waits for ever.
class TrafficSystem : public kit::SingleInstance<TrafficSystem> {
 public:
  engine::Ref<MavrenTraffic> traffic;  // the graph walker; its GPS's nodes are the lanes
  std::vector<engine::Prefab> bodies;  // the car models traffic is made of, picked at random
  std::vector<engine::Color> paints;   // body colours, picked at random
  std::vector<int> junctionOf;         // per GPS node: the junction it enters, −1 for none
  std::vector<int> spawnNodes;         // GPS nodes a car may be put down on (not at junctions)
  std::vector<engine::Ref<engine::Transform>> others;  // more cars to keep clear of (police)
  std::shared_ptr<engine::AudioClip> hornClip;         // played on a car that honks
  int density = 40;                            // cars round the player at the top quality levels
  std::string densityKey = "traffic_density";  // preference that overrides `density`
  std::vector<float> qualityScale;             // share of `density` per quality level (empty: all)
  int carLayer = 0;                            // layer of the cars' colliders
  float cruiseSpeed = 12.0F;                   // m/s on a straight
  float turnSpeed = 6.0F;                      // m/s into and through a turn
  float spawnMin = 120.0F;                     // m from the player, nearest a car is put down
  float spawnMax = 300.0F;                     // m from the player, farthest
  float firstSpawnMin = 50.0F;                 // m, nearest for the first placing of the pool
  float recycleDistance = 380.0F;              // m behind the player a car is taken away
  float stuckTime = 15.0F;                     // s standing before a car is taken off the road
  float offRoadTime = 2.0F;                    // s off its lane or on its side before the same
  float junctionTimeout = 8.0F;                // s a junction stays held
  float meetDistance = 30.0F;                  // m: a car this near the player has met it

  // Cars in the pool (density scaled by the quality level, at start).
  std::vector<TrafficCar*> cars() const;
  // Distinct meetings with the player since the scene started (a car met again after it was
  // placed anew counts again).
  int carsMet() const { return carsMet_; }
  // Cars taken off the road because they stood or left their lane.
  int resets() const { return resets_; }
  // How many cars a given density gives at the current quality level.
  int PoolSize() const;
  // Puts the car on a free lane out of the player's sight; false when none was found (the car
  // is then parked and tried again next frame).
  bool Place(TrafficCar& car, float minimum);

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Junction {
    const TrafficCar* holder = nullptr;
    float heldFor = 0.0F;  // s
  };
  struct Body {
    engine::Vector3 position;
    engine::Vector3 forward;
    const TrafficCar* car = nullptr;  // empty for the player and the others
    bool player = false;
  };

  void Drive(TrafficCar& car, float dt);
  void Advance(TrafficCar& car);
  int PickNext(int current, int last) const;
  engine::Vector3 Node(int index) const;
  bool TryHold(TrafficCar& car, int junction);
  void Release(TrafficCar& car);
  bool SpotFree(engine::Vector3 at, const TrafficCar* except) const;
  bool OutOfSight(engine::Vector3 at) const;
  void Park(TrafficCar& car);
  void Gather();

  std::vector<engine::Ref<TrafficCar>> cars_;
  std::vector<Junction> junctions_;
  std::vector<Body> bodies_;  // this frame's cars, for following
  engine::Vector3 player_;
  bool havePlayer_ = false;
  bool firstPlacing_ = true;
  int carsMet_ = 0;
  int resets_ = 0;
};

}  // namespace game
