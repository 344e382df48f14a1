#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Texture;

enum class CameraClearFlags { kSkybox, kSolidColor, kDepth, kNothing };

// A view of the scene from its object's transform, looking along its Z axis with Y up. Screen
// points are pixels from the bottom-left corner of the target (the texture, else the screen of
// Platform::screen()); viewport points are 0..1 across it; a point's z is its depth along the
// view axis in metres.
class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0F;     // degrees, vertical
  float nearClipPlane = 0.3F;    // m
  float farClipPlane = 1000.0F;  // m
  CameraClearFlags clearFlags = CameraClearFlags::kSkybox;
  Color backgroundColor{0.2F, 0.3F, 0.45F, 1.0F};  // alpha 0 keeps the background transparent
  int cullingMask = -1;                            // layers drawn, bit per layer
  float depth = 0.0F;                              // cameras draw in increasing depth
  std::shared_ptr<Texture> targetTexture;          // null: the screen
  bool orthographic = false;
  float orthographicSize = 5.0F;  // m, half the view height when orthographic

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;  // width ÷ height
  bool DrawsLayer(int layer) const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;

  // The first active and enabled camera tagged "MainCamera", in creation order; null if none.
  static Camera* main();
  // Active and enabled cameras, in creation order.
  static std::vector<Camera*> allCameras();

  static constexpr const char* kMainCameraTag = "MainCamera";
};

}  // namespace engine
