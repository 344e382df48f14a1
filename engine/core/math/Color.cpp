/*
 * Blends, converts and compares colours channel by channel.
 */
#include "engine/core/math/Color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/MathUtil.h"

namespace engine {

Color Color::Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color Color::HSVToRGB(float h, float s, float v) {
  // Without saturation the hue has no effect, so the result is a grey of brightness v.
  if (s <= 0.0F) return {v, v, v, 1.0F};
  const float hh = Repeat(h, 1.0F) * 6.0F;
  // Repeat can return exactly 1 through rounding, which makes hh 6; the modulo folds that back to
  // sector 0. Hue 0.5 at full saturation and value gives sector 3, f 0 and cyan (0,1,1).
  const int sector = static_cast<int>(std::floor(hh)) % 6;
  const float f = hh - std::floor(hh);
  const float p = v * (1.0F - s);
  const float q = v * (1.0F - s * f);
  const float t = v * (1.0F - s * (1.0F - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1.0F};
    case 1:
      return {q, v, p, 1.0F};
    case 2:
      return {p, v, t, 1.0F};
    case 3:
      return {p, q, v, 1.0F};
    case 4:
      return {t, p, v, 1.0F};
    default:
      return {v, p, q, 1.0F};
  }
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  const float maxC = std::max({c.r, c.g, c.b});
  const float minC = std::min({c.r, c.g, c.b});
  const float delta = maxC - minC;
  v = maxC;
  s = maxC > 0.0F ? delta / maxC : 0.0F;
  // Greys have no hue; 0 is reported and the divisions by delta are avoided.
  if (delta <= 0.0F) {
    h = 0.0F;
    return;
  }
  float hue = 0.0F;
  if (maxC == c.r) {
    hue = (c.g - c.b) / delta;
  } else if (maxC == c.g) {
    hue = 2.0F + (c.b - c.r) / delta;
  } else {
    hue = 4.0F + (c.r - c.g) / delta;
  }
  // Hue is negative when red leads and blue exceeds green: magenta gives -1/6, wrapped to 5/6.
  h = Repeat(hue / 6.0F, 1.0F);
}

bool Approximately(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4F && std::fabs(a.g - b.g) < 1e-4F &&
         std::fabs(a.b - b.b) < 1e-4F && std::fabs(a.a - b.a) < 1e-4F;
}

}  // namespace engine
