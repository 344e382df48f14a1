/*
 * Turns a jittery stream of timed poses into one smooth pose per query. Add keeps samples in
 * strictly increasing sender time and updates the clock offset; Sample uses that offset to look
 * up, blend or extend them, and changes nothing.
 */
#include "game/net/PoseBuffer.h"

#include <algorithm>

namespace game {

void PoseBuffer::Add(const PoseSample& sample, double localTime) {
  if (!samples_.empty() && sample.time <= samples_.back().time) return;
  const double transit = localTime - sample.time;
  if (samples_.empty()) {
    offset_ = transit;
  } else {
    // Forget a lucky fast packet slowly; take a faster one at once.
    offset_ += kOffsetDrift * (localTime - lastArrival_);
    offset_ = std::min(offset_, transit);
  }
  lastArrival_ = localTime;
  samples_.push_back(sample);
  while (samples_.size() > kCapacity)
    samples_.pop_front();
}

std::optional<PoseSample> PoseBuffer::Sample(double localTime) const {
  if (samples_.empty()) return std::nullopt;
  // Local time becomes sender time, less the delay: a sample stamped 10.0 that arrives at 15.05
  // gives an offset of 5.05, so a query at 15.2 looks up 10.05.
  const double at = localTime - offset_ - kDelay;
  if (at <= samples_.front().time) return samples_.front();
  const PoseSample& last = samples_.back();
  if (at >= last.time) {
    PoseSample coast = last;
    const double ahead = std::min(at - last.time, kMaxExtrapolation);
    coast.position = last.position + last.velocity * static_cast<float>(ahead);
    coast.time = last.time + ahead;
    return coast;
  }
  // The newest pair that brackets `at`.
  auto later = std::upper_bound(samples_.begin(), samples_.end(), at,
                                [](double t, const PoseSample& s) { return t < s.time; });
  // The early returns leave `at` strictly between the first and last times, so `later` has a
  // predecessor, and strictly increasing times keep the divisor above zero.
  const PoseSample& b = *later;
  const PoseSample& a = *(later - 1);
  const auto t = static_cast<float>((at - a.time) / (b.time - a.time));
  PoseSample blend;
  blend.time = at;
  blend.position = engine::Vector3::Lerp(a.position, b.position, t);
  // Slerp turns the short way: from 350 to 10 degrees through 0.
  blend.rotation = engine::Quaternion::Slerp(a.rotation, b.rotation, t);
  blend.velocity = engine::Vector3::Lerp(a.velocity, b.velocity, t);
  return blend;
}

}  // namespace game
