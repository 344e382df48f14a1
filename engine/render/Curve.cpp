/*
 * Evaluates a value over time by cubic Hermite interpolation between neighbouring keys. The
 * constructor and AddKey both keep the keys sorted by time, which the binary searches rely on.
 */
#include "engine/render/Curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  // The stable sort keeps keys of equal time in the order given, so such a pair forms a step from
  // the first value to the second.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::Constant(float value) {
  return Curve({CurveKey{0.0F, value, 0.0F, 0.0F}, CurveKey{1.0F, value, 0.0F, 0.0F}});
}

Curve Curve::Linear(float time0, float value0, float time1, float value1) {
  const float slope = time1 != time0 ? (value1 - value0) / (time1 - time0) : 0.0F;
  return Curve({CurveKey{time0, value0, slope, slope}, CurveKey{time1, value1, slope, slope}});
}

void Curve::AddKey(CurveKey key) {
  const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                   [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(at, key);
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0F;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const CurveKey& k) { return t < k.time; });
  // The early returns leave a time strictly between the first and last keys, so both neighbours
  // exist.
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  const float span = b.time - a.time;
  if (span <= 0.0F) return b.value;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are slopes per unit of time, so span rescales them to s. Keys (0, 0) and (2, 4) with
  // slopes 2 give 0.5 + 2 - 0.5 = 2 at time 1.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

}  // namespace engine
