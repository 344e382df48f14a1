#pragma once

#include <algorithm>
#include <chrono>

namespace server {

// A sender's allowance: `rate` messages a second on average, up to `burst` at once. One per
// connection, used on that connection's strand only. A rate of 0 allows everything.
class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;

  TokenBucket(double rate, double burst, Clock::time_point now = Clock::now())
      : rate_(rate), burst_(std::max(1.0, burst)), tokens_(burst_), last_(now) {}

  // Takes one message's token; false when the sender is over its allowance.
  bool Take(Clock::time_point now) {
    if (rate_ <= 0.0) return true;
    if (now > last_) {
      const double elapsed = std::chrono::duration<double>(now - last_).count();
      tokens_ = std::min(burst_, tokens_ + elapsed * rate_);
      last_ = now;
    }
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
  }

 private:
  double rate_;    // messages per second
  double burst_;   // messages
  double tokens_;  // messages the sender may send right now
  Clock::time_point last_;
};

}  // namespace server
