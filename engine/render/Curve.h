#pragma once

#include <vector>

namespace engine {

// One key of a Curve: a value at a time with the slopes on either side.
struct CurveKey {
  float time = 0.0F;
  float value = 0.0F;
  float inTangent = 0.0F;   // slope arriving at the key
  float outTangent = 0.0F;  // slope leaving the key
};

// A value over time through keys, cubic (Hermite) between them and held flat before the first
// and after the last key. Line widths use it over the line's length 0..1.
class Curve {
 public:
  Curve() = default;
  // Keys in any order; they are sorted by time.
  explicit Curve(std::vector<CurveKey> keys);
  // Keys at (0, value) and (1, value).
  static Curve Constant(float value);
  // A straight line from (time0, value0) to (time1, value1).
  static Curve Linear(float time0, float value0, float time1, float value1);

  // 0 for a curve without keys.
  float Evaluate(float time) const;
  void AddKey(CurveKey key);
  const std::vector<CurveKey>& keys() const { return keys_; }

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace engine
