#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/gl/Matrix4.h"
#include "engine/render/CullingGrid.h"

namespace engine {
class Light;
class Transform;
}  // namespace engine

namespace engine::gl {

// The point and spot lights that shade one camera's frame: the nearest that reach the view, at
// most the quality level's budget, packed as the lit shader's fixed uniform arrays. One list a
// frame and no pass per light keeps a street of lamps as cheap as the budget says.
class LightList {
 public:
  static constexpr int kMaxLights = 12;  // the shader's array size
  static constexpr std::size_t kFloats = static_cast<std::size_t>(kMaxLights) * 4;
  using PoseOf = std::function<Matrix4(const Transform&)>;

  // Chooses among `lights` (directional, disabled and black ones skipped) those whose range
  // reaches inside `view`, nearest to its position first, at most `budget` (clamped to
  // 0..kMaxLights); `pose` gives a light's drawn world matrix.
  void Build(const std::vector<Light*>& lights, const CullVolume& view, int budget,
             const PoseOf& pose);

  int count() const { return count_; }
  const Light* light(int i) const { return chosen_[static_cast<std::size_t>(i)]; }
  // Per light: xyz position, w range (m).
  const float* positionRange() const { return positionRange_.data(); }
  // Per light: rgb colour × intensity, w cosine of the half cone (-1: all round).
  const float* color() const { return color_.data(); }
  // Per light: xyz the way it shines.
  const float* direction() const { return direction_.data(); }

 private:
  int count_ = 0;
  std::vector<std::pair<float, const Light*>> near_;
  std::array<const Light*, kMaxLights> chosen_{};
  std::array<float, kFloats> positionRange_{};
  std::array<float, kFloats> color_{};
  std::array<float, kFloats> direction_{};
};

}  // namespace engine::gl
