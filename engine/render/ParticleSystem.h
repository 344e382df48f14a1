#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace engine {

enum class ParticleBlend {
  kAlpha,     // smoke, dust: blended over the scene
  kAdditive,  // sparks: light added to it
};

struct Particle {
  Vector3 position;  // world, m
  Vector3 velocity;  // world, m/s
  float age = 0.0F;  // s since birth
};

// Camera-facing soft billboards in world space, drawn instanced by the desktop renderer. The
// pool is one ring of `maxParticles` made on the first emit: particles are born at its tail
// and, all living the same `lifetime`, die from its head, so a full pool gives up its oldest
// and nothing is allocated after warm-up. The quality level scales both the pool in use and
// the number emitted (none at level 0). Visual only: its randomness is its own seeded
// sequence, never the game's Random, so effects cannot change a drive.
class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  int maxParticles = 256;  // pool at full quality
  float lifetime = 1.5F;   // s
  float startSize = 0.4F;  // m across at birth
  float endSize = 1.6F;    // m across at death
  Color startColor = Color::White();
  Color endColor{1.0F, 1.0F, 1.0F, 0.0F};
  Vector3 gravity;      // m/s²
  float drag = 0.5F;    // share of the velocity lost per second
  float spread = 0.5F;  // m/s of random velocity added to each particle
  ParticleBlend blend = ParticleBlend::kAlpha;
  std::uint32_t seed = 1;  // of the system's own random sequence

  // Emits `count` particles (times the quality's share, the fraction carried to the next
  // call) at `position` moving at `velocity` plus the random spread.
  void Emit(Vector3 position, Vector3 velocity, float count);
  // Ages and moves every particle by `seconds`; the dead leave the head of the ring.
  void Simulate(float seconds);
  void Clear();

  // Pool in use at the current quality level.
  int capacity() const;
  int aliveCount() const { return count_; }
  // The i-th oldest living particle, 0..aliveCount-1.
  const Particle& Get(int i) const;
  // Size and colour of a particle at its age.
  float SizeAt(float age) const;
  Color ColorAt(float age) const;
  // What the pool has reserved, for tests and benchmarks.
  std::size_t poolBytes() const { return pool_.capacity() * sizeof(Particle); }

  void Update() override;

 private:
  float NextSigned();  // −1..1 from the system's own sequence
  void EnsurePool();

  std::vector<Particle> pool_;
  int head_ = 0;
  int count_ = 0;
  float carry_ = 0.0F;  // particles owed by fractional emits
  std::uint32_t state_ = 0;
};

}  // namespace engine
