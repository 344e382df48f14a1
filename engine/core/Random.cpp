/*
 * Draws ints, floats and points from one process-wide generator behind a mutex. A draw takes the
 * lock for its whole length, so the values of one point stay together, and the float Range gets
 * the same lock through value(). Threads share a single sequence, so which thread receives which
 * number depends on call order.
 */
#include "engine/core/Random.h"

#include <mutex>
#include <random>
#include <sstream>

namespace engine {

namespace {

struct RandomState {
  std::mutex mutex;
  std::mt19937 engine{static_cast<std::uint32_t>(Random::kDefaultSeed)};
};

RandomState& State() {
  static RandomState state;
  return state;
}

// 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
float UnitLocked(std::mt19937& engine) {
  return static_cast<float>(static_cast<double>(engine() >> 8) / 16777215.0);
}

}  // namespace

void Random::InitState(int seed) {
  RandomState& s = State();
  const std::lock_guard lock(s.mutex);
  s.engine.seed(static_cast<std::uint32_t>(seed));
}

std::string Random::SaveState() {
  RandomState& s = State();
  const std::lock_guard lock(s.mutex);
  std::ostringstream out;
  out << s.engine;
  return out.str();
}

bool Random::RestoreState(const std::string& state) {
  std::istringstream in(state);
  // Parsed into a local generator first, so bad text leaves the shared one untouched.
  std::mt19937 restored;
  in >> restored;
  if (in.fail()) return false;
  RandomState& s = State();
  const std::lock_guard lock(s.mutex);
  s.engine = restored;
  return true;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty or reversed range consumes no output, so the sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Subtracted in 64 bits because the full int range spans 4294967295, which overflows int but
  // fits 32 unsigned bits.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                               static_cast<std::int64_t>(minInclusive));
  RandomState& s = State();
  const std::lock_guard lock(s.mutex);
  // Multiply-and-shift with rejection of the biased low products: exact and portable.
  std::uint64_t product = static_cast<std::uint64_t>(s.engine()) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    // The unsigned wrap makes this 2^32 mod span. For span 10 it is 6, so low words 0 to 5 are
    // drawn again.
    const std::uint32_t threshold = (0U - span) % span;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(s.engine()) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                          static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
  // Must not lock here: value() takes the mutex, which is not recursive.
  return minInclusive + (maxInclusive - minInclusive) * value();
}

float Random::value() {
  RandomState& s = State();
  const std::lock_guard lock(s.mutex);
  return UnitLocked(s.engine);
}

Vector2 Random::insideUnitCircle() {
  RandomState& s = State();
  const std::lock_guard lock(s.mutex);
  while (true) {
    // Braces fix the order, x before y. Corners of the square are rejected, so a point may use
    // several pairs.
    const Vector2 point{UnitLocked(s.engine) * 2.0F - 1.0F, UnitLocked(s.engine) * 2.0F - 1.0F};
    if (point.sqrMagnitude() <= 1.0F) return point;
  }
}

}  // namespace engine
