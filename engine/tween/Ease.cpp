/*
 * Turns a tween's progress into an eased factor by choosing one of Tweeny's curves. It keeps no
 * state, so equal arguments give equal results. Progress is clamped, but the result is not: back
 * and elastic curves leave 0..1 on the way, and callers have to cope with that.
 */
#include "engine/tween/Ease.h"

// The curve library needs these before its headers.
#include <cstddef>
#include <cstdint>

#include <tweeny/easing.h>

#include "engine/core/math/MathUtil.h"

namespace engine {

float EaseValue(Ease ease, float t) {
  using E = tweeny::easing;
  // Progress of 1.3 counts as 1, so a late frame still ends on the target.
  const float p = Clamp01(t);
  // Curves are run from 0 to 1 and scaled by the caller: some of the library's curves are only
  // right for a start of 0.
  constexpr float kFrom = 0.0F;
  constexpr float kTo = 1.0F;
  switch (ease) {
    case Ease::kLinear:
      return E::linear.run(p, kFrom, kTo);
    // Halfway through, this gives 0.25 and its Out counterpart 0.75; higher powers start more
    // slowly, with cubic at 0.125.
    case Ease::kInQuad:
      return E::quadraticIn.run(p, kFrom, kTo);
    case Ease::kOutQuad:
      return E::quadraticOut.run(p, kFrom, kTo);
    case Ease::kInOutQuad:
      return E::quadraticInOut.run(p, kFrom, kTo);
    case Ease::kInCubic:
      return E::cubicIn.run(p, kFrom, kTo);
    case Ease::kOutCubic:
      return E::cubicOut.run(p, kFrom, kTo);
    case Ease::kInOutCubic:
      return E::cubicInOut.run(p, kFrom, kTo);
    case Ease::kInQuart:
      return E::quarticIn.run(p, kFrom, kTo);
    case Ease::kOutQuart:
      return E::quarticOut.run(p, kFrom, kTo);
    case Ease::kInOutQuart:
      return E::quarticInOut.run(p, kFrom, kTo);
    case Ease::kInQuint:
      return E::quinticIn.run(p, kFrom, kTo);
    case Ease::kOutQuint:
      return E::quinticOut.run(p, kFrom, kTo);
    case Ease::kInOutQuint:
      return E::quinticInOut.run(p, kFrom, kTo);
    case Ease::kInSine:
      return E::sinusoidalIn.run(p, kFrom, kTo);
    case Ease::kOutSine:
      return E::sinusoidalOut.run(p, kFrom, kTo);
    case Ease::kInOutSine:
      return E::sinusoidalInOut.run(p, kFrom, kTo);
    // The exponential curves never quite reach their ends; pin them so a tween lands exactly.
    case Ease::kInExpo:
      // At 0 the raw curve gives 2^-10, about 0.001, which would show as a small jump at the
      // start.
      return p <= 0.0F ? 0.0F : E::exponentialIn.run(p, kFrom, kTo);
    case Ease::kOutExpo:
      // Here the gap is at the end, where the raw curve stops at about 0.999.
      return p >= 1.0F ? 1.0F : E::exponentialOut.run(p, kFrom, kTo);
    case Ease::kInOutExpo:
      // p is exactly 0 or 1 here, so returning it pins both ends.
      if (p <= 0.0F || p >= 1.0F) return p;
      return E::exponentialInOut.run(p, kFrom, kTo);
    case Ease::kInCirc:
      // Takes the square root of 1 - p * p, which the clamp keeps from going negative; 0.6 gives
      // 0.2.
      return E::circularIn.run(p, kFrom, kTo);
    case Ease::kOutCirc:
      return E::circularOut.run(p, kFrom, kTo);
    case Ease::kInOutCirc:
      return E::circularInOut.run(p, kFrom, kTo);
    case Ease::kInBack:
      // Dips below 0 before rising, to about -0.088 at the halfway point; the Out form passes 1
      // and returns.
      return E::backIn.run(p, kFrom, kTo);
    case Ease::kOutBack:
      return E::backOut.run(p, kFrom, kTo);
    case Ease::kInOutBack:
      return E::backInOut.run(p, kFrom, kTo);
    case Ease::kInElastic:
      return E::elasticIn.run(p, kFrom, kTo);
    case Ease::kOutElastic:
      return E::elasticOut.run(p, kFrom, kTo);
    case Ease::kInOutElastic:
      return E::elasticInOut.run(p, kFrom, kTo);
    case Ease::kInBounce:
      // Bounces stay within 0..1, unlike the back and elastic curves.
      return E::bounceIn.run(p, kFrom, kTo);
    case Ease::kOutBounce:
      return E::bounceOut.run(p, kFrom, kTo);
    case Ease::kInOutBounce:
      return E::bounceInOut.run(p, kFrom, kTo);
  }
  // Reached only when ease matches no case; the clamped progress then acts as a linear curve.
  return p;
}

}  // namespace engine
