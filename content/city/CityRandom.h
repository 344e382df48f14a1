#pragma once

#include <cstdint>

namespace content {

// The city's own generator (SplitMix64): the standard library's distributions differ between
// implementations, and a seed must give the same city everywhere.
class CityRandom {
 public:
  explicit CityRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
  }
  // Uniform in [0, 1), from 24 bits so every value is exact in a float.
  float Unit() { return static_cast<float>(Next() >> 40U) * (1.0F / 16777216.0F); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // Uniform in [lo, hi].
  int Int(int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    return lo + static_cast<int>(Next() % span);
  }

 private:
  std::uint64_t state_;
};

}  // namespace content
