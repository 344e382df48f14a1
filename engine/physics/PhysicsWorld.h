#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;

// The engine's physics module (Engine::Current().Module<PhysicsWorld>()). Each fixed step:
// bring in new, changed and moved bodies and colliders; update every wheel (in the order the
// wheels were enabled); advance the simulation by exactly one fixed step; write body poses
// back to their transforms; reset bodies that fell out of the world; then call
// OnCollisionEnter for contacts that are new since the previous step.
class PhysicsWorld final : public EngineModule {
 public:
  // Bodies whose centre of mass falls below this height are put back where they started.
  static constexpr float kFallOutHeight = -1000.0F;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The current engine's world, created on first use.
  static PhysicsWorld& Current();

  void OnFixedStep(float fixedDeltaTime) override;
  void OnObjectDestroyed(Object& object) override;
  void OnShutdown() override;

  Vector3& gravity() { return gravity_; }  // m/s²
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Bit n set when layer `layer` collides with layer n.
  std::uint32_t CollisionMask(int layer) const;

  // Steps taken since the world was created.
  std::int64_t stepCount() const { return stepCount_; }
  // Bodies of enabled Rigidbody components, in registration order, for modules that follow
  // them (the renderer's interpolation).
  std::size_t bodyCount() const;
  Rigidbody& bodyAt(std::size_t index) const;

  // Queries behind Physics::; `ignore` skips one body (a car's own wheels use it).
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
               const Rigidbody* ignore = nullptr, bool hitTriggers = true);
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                     int layerMask);
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                    int layerMask);
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask);

  // Brings bodies and colliders created, enabled or disabled since the last step into the
  // simulation; moves, layer and shape changes of bodies made by game code are picked up once
  // per frame (by the first query or accessor that needs them, else by the next step). Static
  // colliders moved or reshaped by game code are picked up by the next step. Queries and
  // accessors call it; game code rarely needs to.
  void Sync();

  // Registration, called by the physics components as they are enabled and disabled.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(WheelCollider& wheel);
  void Remove(WheelCollider& wheel);

 private:
  friend class WheelSolver;
  // Sync() without the once-per-frame shortcut. Every step starts with it (`statics`: static
  // colliders are checked for moves and shape changes too; between steps only when colliders
  // came or went).
  void FullSync(bool statics);
  // A ray through the synced world.
  bool CastRay(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
               const Rigidbody* ignore, bool hitTriggers);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0.0F, -9.81F, 0.0F};
  std::int64_t stepCount_ = 0;
};

}  // namespace engine
