/*
 * Lights the city's lamps at night with a few shared lights. Each LateUpdate reads the night flag
 * and passes it to SetOn, which acts only on a change; while the lamps are on, Place then asks
 * Nearest for the best lamps for the main camera and moves the pool onto them. The on_ flag ties
 * the two together: Place never enables a light while it is false.
 */
#include "content/city/StreetLamps.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"

namespace content {

std::vector<std::size_t> StreetLamps::Nearest(const std::vector<engine::Vector3>& lamps,
                                              engine::Vector3 eye, engine::Vector3 forward,
                                              float behind, std::size_t count) {
  std::vector<std::pair<float, std::size_t>> near;
  near.reserve(lamps.size());
  for (std::size_t i = 0; i < lamps.size(); ++i) {
    const engine::Vector3 to = lamps[i] - eye;
    // The dot product is metres along the view only if forward has unit length. With behind = 20,
    // a lamp 25 m behind the eye is dropped and one 15 m behind stays.
    if (engine::Vector3::Dot(to, forward) < -behind) continue;
    // Squared distance sorts the same as distance and saves the root. The index comes second in
    // the pair, so equally distant lamps keep a fixed order.
    near.emplace_back(to.sqrMagnitude(), i);
  }
  const std::size_t n = std::min(count, near.size());
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(n), near.end());
  std::vector<std::size_t> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(near[i].second);
  return out;
}

void StreetLamps::Start() {
  on_ = true;  // so the first switch below hides whatever the builder left shown
  SetOn(false);
  // Applies the current night state and lamp positions at once instead of waiting for the next
  // LateUpdate.
  LateUpdate();
}

void StreetLamps::SetOn(bool lit) {
  if (lit == on_) return;
  on_ = lit;
  for (const engine::Ref<engine::GameObject>& glow : glows) {
    if (engine::GameObject* g = glow.Get()) g->SetActive(lit);
  }
  for (const engine::Ref<engine::Light>& light : pool) {
    if (engine::Light* l = light.Get()) l->SetEnabled(lit);
  }
}

void StreetLamps::Place(engine::Vector3 eye, engine::Vector3 forward) {
  // The longest range in the pool is the margin, since a lamp farther behind the eye than that
  // cannot light anything in front of it.
  float behind = 0.0F;
  for (const engine::Ref<engine::Light>& light : pool) {
    if (const engine::Light* l = light.Get()) behind = std::max(behind, l->range);
  }
  const std::vector<std::size_t> chosen = Nearest(lamps, eye, forward, behind, pool.size());
  for (std::size_t i = 0; i < pool.size(); ++i) {
    engine::Light* l = pool[i].Get();
    if (l == nullptr) continue;
    // A light with no lamp left (a pool larger than the city's lamps) stays dark.
    l->SetEnabled(on_ && i < chosen.size());
    if (i < chosen.size()) l->transform().SetPosition(lamps[chosen[i]]);
  }
}

void StreetLamps::LateUpdate() {
  const engine::LightEnvironment* environment = engine::LightEnvironment::Find();
  // No light environment counts as day, so the lamps go out.
  SetOn(environment != nullptr && environment->nightLights);
  if (!on_) return;
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return;
  const engine::Transform& eye = camera->transform();
  Place(eye.position(), eye.rotation() * engine::Vector3::Forward());
}

}  // namespace content
