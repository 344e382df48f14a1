#include "engine/gl/RenderQuality.h"

#include <algorithm>
#include <array>

namespace engine::gl {

RenderQuality RenderQuality::ForLevel(int level) {
  // Software GL (llvmpipe) pays for every sample and texel, so the middle levels stay modest;
  // the top levels are for real GPUs. One shadow map covers the whole shadow distance, so the
  // distances stay short enough for texels of under 10 cm. Point and spot lights are shaded at
  // the pixels from level 2: at the vertices a headlight over a road of a few big quads lit
  // nothing, and by day (lamps and car lights off) the loop costs nothing.
  static constexpr std::array<RenderQuality, kLevels> kTable{{
      {0, 0.0F, 0, 150.0F, 0, 1, false, false},
      {512, 25.0F, 0, 250.0F, 2, 1, false, false},
      {1024, 40.0F, 0, 400.0F, 4, 1, true, false},
      {2048, 50.0F, 2, 600.0F, 4, 4, true, false},
      {2048, 60.0F, 4, 800.0F, 8, 4, true, true},
      {4096, 80.0F, 8, 1200.0F, 12, 4, true, true},
  }};
  return kTable[static_cast<std::size_t>(std::clamp(level, 0, kLevels - 1))];
}

}  // namespace engine::gl
