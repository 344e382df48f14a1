/*
 * Picks the point and spot lights nearest to the view, up to a budget, and packs them into flat
 * float arrays, four floats a light. Candidates are filtered and measured first, so only the
 * chosen ones are packed.
 */
#include "engine/gl/LightList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Light.h"

namespace engine::gl {

void LightList::Build(const std::vector<Light*>& lights, const CullVolume& view, int budget,
                      const PoseOf& pose) {
  // Reset before the early return, so a budget of 0 leaves an empty list rather than the previous
  // one.
  count_ = 0;
  budget = std::clamp(budget, 0, kMaxLights);
  if (budget == 0) return;
  near_.clear();
  for (const Light* l : lights) {
    if (l->type == LightType::kDirectional || !l->isActiveAndEnabled() || l->intensity <= 0.0F) {
      continue;
    }
    const Vector3 pos = pose(l->transform()).translation();
    if (!view.Sees(pos, l->range)) continue;
    near_.emplace_back(Vector3::Distance(pos, view.position), l);
  }
  const auto nearer = [](const auto& a, const auto& b) { return a.first < b.first; };
  const std::size_t n = std::min(near_.size(), static_cast<std::size_t>(budget));
  // Orders only the n nearest: with 40 candidates and a budget of 8, the other 32 stay unsorted.
  std::partial_sort(near_.begin(), near_.begin() + static_cast<std::ptrdiff_t>(n), near_.end(),
                    nearer);
  count_ = static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Light& l = *near_[i].second;
    chosen_[i] = &l;
    const Matrix4 m = pose(l.transform());
    const Vector3 pos = m.translation();
    // The matrix's third column is the light's local z axis in world space; normalising removes
    // any scale.
    const Vector3 dir = Vector3{m.at(0, 2), m.at(1, 2), m.at(2, 2)}.normalized();
    const std::size_t k = i * 4;
    positionRange_[k] = pos.x;
    positionRange_[k + 1] = pos.y;
    positionRange_[k + 2] = pos.z;
    positionRange_[k + 3] = std::max(l.range, 0.01F);
    color_[k] = l.color.r * l.intensity;
    color_[k + 1] = l.color.g * l.intensity;
    color_[k + 2] = l.color.b * l.intensity;
    // Spots store the cosine of half their angle: 60 degrees gives cos 30 = 0.866. Other lights
    // store -1, the cosine of 180 degrees, the lowest a cosine can be.
    color_[k + 3] = l.type == LightType::kSpot ? std::cos(std::clamp(l.spotAngle, 1.0F, 179.0F) *
                                                          0.5F * std::numbers::pi_v<float> / 180.0F)
                                               : -1.0F;
    direction_[k] = dir.x;
    direction_[k + 1] = dir.y;
    direction_[k + 2] = dir.z;
  }
}

}  // namespace engine::gl
