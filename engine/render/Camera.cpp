/*
 * Converts points between world, viewport and screen space, and finds the cameras in use. Viewport
 * space is the hub: the world-to-screen and screen-to-world calls chain through it. The view size
 * is worked out on each call from the public fields and the target's pixel size, so a changed
 * field takes effect at once. Cameras join the render registry on construction, and the static
 * lookups walk its list.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Keeps points on the camera's plane from dividing by zero.
constexpr float kMinDepth = 1e-6F;

float HalfHeightAt(const Camera& camera, float depth) {
  // Orthographic views ignore depth. In perspective, 60 degrees at depth 10 gives 10 * tan(30°),
  // about 5.77 m, and a negative depth gives a negative result.
  if (camera.orthographic) return camera.orthographicSize;
  const float halfAngle = camera.fieldOfView * 0.5F * std::numbers::pi_v<float> / 180.0F;
  return depth * std::tan(halfAngle);
}

}  // namespace

Camera::Camera() {
  RenderRegistry::Current().Add(*this);
}

Camera::~Camera() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

int Camera::pixelWidth() const {
  return targetTexture != nullptr ? targetTexture->width() : Platform::screen().width;
}

int Camera::pixelHeight() const {
  return targetTexture != nullptr ? targetTexture->height() : Platform::screen().height;
}

float Camera::aspect() const {
  const int h = pixelHeight();
  // A target without height counts as square, which avoids dividing by zero.
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0F;
}

bool Camera::DrawsLayer(int layer) const {
  // The range test must come first, as shifting a 32-bit value by a negative amount or by 32 and
  // more is undefined.
  return layer >= 0 && layer < 32 && ((static_cast<unsigned>(cullingMask) >> layer) & 1U) != 0;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform& t = transform();
  const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
  float depth = local.z;
  // Copying the sign keeps the point on its own side of the camera plane. Only the divisor is
  // adjusted; the returned z stays the true depth.
  if (!orthographic && std::fabs(depth) < kMinDepth) depth = std::copysign(kMinDepth, depth);
  const float halfHeight = HalfHeightAt(*this, depth);
  const float halfWidth = halfHeight * aspect();
  return {local.x / halfWidth * 0.5F + 0.5F, local.y / halfHeight * 0.5F + 0.5F, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float halfHeight = HalfHeightAt(*this, viewport.z);
  const float halfWidth = halfHeight * aspect();
  // Maps 0..1 to -1..1, so 0.5 lands on the view axis and 1 on the right or top edge.
  const Vector3 local{(viewport.x * 2.0F - 1.0F) * halfWidth,
                      (viewport.y * 2.0F - 1.0F) * halfHeight, viewport.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()),
          viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  const int w = pixelWidth();
  const int h = pixelHeight();
  return {w > 0 ? screen.x / static_cast<float>(w) : 0.0F,
          h > 0 ? screen.y / static_cast<float>(h) : 0.0F, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Camera* Camera::main() {
  for (Camera* c : RenderRegistry::Current().cameras()) {
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag(kMainCameraTag)) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : RenderRegistry::Current().cameras()) {
    if (c->isActiveAndEnabled()) out.push_back(c);
  }
  return out;
}

}  // namespace engine
