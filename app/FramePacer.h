#pragma once

#include <chrono>

namespace app {

// Paces a frame loop on the wall clock: frames start one period apart, and after a stall the
// schedule starts again from now, so the frames missed meanwhile are dropped rather than run
// back to back (the engine clamps the long frame's time step anyway).
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(double periodSeconds, Clock::time_point start)
      : period_(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(periodSeconds))),
        due_(start) {}

  // When the next frame may start, once the current one has ended at `now`.
  Clock::time_point Next(Clock::time_point now) {
    due_ += period_;
    if (due_ < now) due_ = now;  // late: start at once, and count the period from here
    return due_;
  }

 private:
  Clock::duration period_;
  Clock::time_point due_;
};

}  // namespace app
