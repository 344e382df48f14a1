/*
 * Keeps particles in a ring: head_ is the oldest and the count_ live ones follow it, wrapping at
 * the pool's end. Emit appends behind them, and Simulate, run by Update, moves them and retires
 * the expired from the head. The pool's size follows maxParticles, while the quality level only
 * limits how many may be live.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/EffectsQuality.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

ParticleSystem::ParticleSystem() {
  RenderRegistry::Current().Add(*this);
}

ParticleSystem::~ParticleSystem() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

int ParticleSystem::capacity() const {
  const int full = std::max(maxParticles, 0);
  // 200 particles at quality level 2 give 200 × 0.35 = 70.
  return std::min(full,
                  static_cast<int>(std::lround(static_cast<float>(full) * CurrentEffectsScale())));
}

void ParticleSystem::EnsurePool() {
  const auto full = static_cast<std::size_t>(std::max(maxParticles, 0));
  if (pool_.size() == full) return;
  // Only a change of maxParticles lands here: the ring starts over at its new size.
  pool_.assign(full, Particle{});
  head_ = 0;
  count_ = 0;
}

// Zero would stay zero under the shifts, so a zero state is first replaced by the seed, or by 1.
float ParticleSystem::NextSigned() {
  // xorshift32: cheap, and the same sequence in every build.
  if (state_ == 0) state_ = seed != 0 ? seed : 1U;
  state_ ^= state_ << 13U;
  state_ ^= state_ >> 17U;
  state_ ^= state_ << 5U;
  // The top 24 bits fit a float exactly; divided by 2^23 they run from 0 to just under 2, so the
  // result is −1 to just under 1.
  return static_cast<float>(state_ >> 8U) / static_cast<float>(1U << 23U) - 1.0F;
}

void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float count) {
  EnsurePool();
  const int cap = capacity();
  if (cap <= 0 || !(count > 0.0F)) return;
  // The fraction is kept for later calls, so small amounts still emit: 0.3 a call at full quality
  // yields its first particle on the fourth.
  carry_ += count * CurrentEffectsScale();
  const int whole = static_cast<int>(carry_);
  carry_ -= static_cast<float>(whole);
  const int size = static_cast<int>(pool_.size());
  for (int i = 0; i < whole; ++i) {
    // A full pool (at this quality) gives up its oldest particle.
    while (count_ >= cap) {
      // Loops because a drop in quality can leave count_ well above the new cap.
      head_ = (head_ + 1) % size;
      --count_;
    }
    Particle& p = pool_[static_cast<std::size_t>((head_ + count_) % size)];
    p.position = position;
    p.velocity = velocity + Vector3{NextSigned(), NextSigned(), NextSigned()} * spread;
    p.age = 0.0F;
    ++count_;
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (count_ == 0 || !(seconds > 0.0F)) return;
  const int size = static_cast<int>(pool_.size());
  // Stops at zero, as drag 2 over a step of 1 s would otherwise give −1 and reverse the particle.
  const float keep = std::max(0.0F, 1.0F - drag * seconds);
  for (int i = 0; i < count_; ++i) {
    Particle& p = pool_[static_cast<std::size_t>((head_ + i) % size)];
    p.velocity = (p.velocity + gravity * seconds) * keep;
    p.position = p.position + p.velocity * seconds;
    p.age += seconds;
  }
  // Every particle lives as long, so the dead are the oldest, at the head.
  while (count_ > 0 && pool_[static_cast<std::size_t>(head_)].age >= lifetime) {
    head_ = (head_ + 1) % size;
    --count_;
  }
}

void ParticleSystem::Clear() {
  head_ = 0;
  count_ = 0;
  carry_ = 0.0F;
}

// Index 0 is the oldest; i must be below count_, which also means the pool is not empty for the
// modulo.
const Particle& ParticleSystem::Get(int i) const {
  return pool_[static_cast<std::size_t>((head_ + i) % static_cast<int>(pool_.size()))];
}

float ParticleSystem::SizeAt(float age) const {
  // A lifetime of zero or less counts as fully aged, which avoids the division.
  const float t = lifetime > 0.0F ? std::clamp(age / lifetime, 0.0F, 1.0F) : 1.0F;
  return startSize + (endSize - startSize) * t;
}

Color ParticleSystem::ColorAt(float age) const {
  const float t = lifetime > 0.0F ? std::clamp(age / lifetime, 0.0F, 1.0F) : 1.0F;
  return Color::Lerp(startColor, endColor, t);
}

void ParticleSystem::Update() {
  Simulate(Time::deltaTime());
}

}  // namespace engine
