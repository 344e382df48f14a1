#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace game {

// One received pose of another player's car, stamped with the sender's clock.
struct PoseSample {
  double time = 0.0;         // s, the sender's clock
  engine::Vector3 position;  // m, world
  engine::Quaternion rotation = engine::Quaternion::Identity();
  engine::Vector3 velocity;  // m/s, world
};

// Where a remote car is shown: a short delay behind the newest state, so there are nearly
// always two states to blend between; through a gap in the stream it coasts on the last
// velocity for a while and then waits. The sender's clock is mapped to ours by the smallest
// transit seen, so a late packet never pulls the car back.
class PoseBuffer {
 public:
  static constexpr double kDelay = 0.1;             // s behind the newest state (1 at 10 Hz)
  static constexpr double kMaxExtrapolation = 0.5;  // s of coasting through a gap
  static constexpr std::size_t kCapacity = 32;      // states kept (3 s at 10 Hz)
  // How fast the clock mapping forgets its fastest transit (s per s): enough to follow two
  // clocks that drift apart over a long session, too little for the next fast packet's
  // correction to show as a jump.
  static constexpr double kOffsetDrift = 0.001;

  // A state that arrived at `localTime` (our clock, s). Out-of-order and repeated states are
  // dropped.
  void Add(const PoseSample& sample, double localTime);
  // The pose to show at `localTime`; nothing before the first state.
  std::optional<PoseSample> Sample(double localTime) const;

  bool empty() const { return samples_.empty(); }
  std::size_t size() const { return samples_.size(); }
  // The newest state received, if any.
  const PoseSample* newest() const { return samples_.empty() ? nullptr : &samples_.back(); }

 private:
  std::deque<PoseSample> samples_;
  double offset_ = 0.0;  // our clock minus the sender's at the fastest transit
  double lastArrival_ = 0.0;
};

}  // namespace game
