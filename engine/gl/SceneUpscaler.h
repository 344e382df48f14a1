#pragma once

#include <array>
#include <memory>
#include <string>

namespace engine::gl {

class ShaderProgram;

// Stretches a scene drawn at a lower resolution over the whole target with edges steeper than
// a plain bilinear stretch and no halos. Alpha follows the colour's weights, so a transparent
// background stays transparent. Needs the GL context current.
class SceneUpscaler {
 public:
  enum class Filter {
    // One bilinear fetch a pixel, its position pulled towards the nearest texel centre by an
    // S-curve, so the weights stay those of the four texels around it (no value outside
    // their range) but the step between two texels is taken over a shorter distance.
    kSteep,
    // Five bilinear fetches a pixel: the centre pushed away from its four neighbours and
    // clamped to their range. Crisper on fine texture, but ~3 ms at 1280 × 720 on a software
    // rasteriser; kept to compare against in the frame benchmark and the pictures.
    kCross,
  };

  SceneUpscaler();
  ~SceneUpscaler();
  SceneUpscaler(const SceneUpscaler&) = delete;
  SceneUpscaler& operator=(const SceneUpscaler&) = delete;

  bool Initialize(std::string& error);
  Filter& filter() { return filter_; }
  // Draws `texture` (sourceWidth × sourceHeight) over `framebuffer` (width × height).
  void Draw(unsigned texture, int sourceWidth, int sourceHeight, unsigned framebuffer, int width,
            int height);

 private:
  // Built on first use; null when that failed.
  ShaderProgram* Program(Filter filter);

  std::array<std::unique_ptr<ShaderProgram>, 2> programs_;  // by Filter
  std::array<bool, 2> failed_{};
  unsigned vao_ = 0;
  Filter filter_ = Filter::kSteep;
};

}  // namespace engine::gl
