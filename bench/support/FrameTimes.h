#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// Runs `frame` once per benchmark iteration and reports the frames' median and 90th
// percentile in milliseconds: a frame budget is about the slow frames, not the mean.
template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame) {
  std::vector<double> frames;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    frames.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
}

}  // namespace bench
