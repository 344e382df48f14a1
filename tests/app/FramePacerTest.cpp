#include <gtest/gtest.h>

#include <chrono>

#include "app/FramePacer.h"

namespace {

using std::chrono::milliseconds;
using Clock = app::FramePacer::Clock;

TEST(FramePacer, SpacesFramesAndDropsTheOnesAStallMissed) {
  const Clock::time_point t0{};
  app::FramePacer pacer(0.010, t0);
  EXPECT_EQ(pacer.Next(t0 + milliseconds(3)), t0 + milliseconds(10)) << "waits for its slot";
  EXPECT_EQ(pacer.Next(t0 + milliseconds(12)), t0 + milliseconds(20)) << "keeps the grid";
  // A 100 ms stall: the next frame starts now, not at the eight past slots in a burst.
  EXPECT_EQ(pacer.Next(t0 + milliseconds(120)), t0 + milliseconds(120));
  EXPECT_EQ(pacer.Next(t0 + milliseconds(121)), t0 + milliseconds(130));
}

}  // namespace
