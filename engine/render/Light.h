#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"

namespace engine {

enum class LightType { kDirectional, kPoint, kSpot };
enum class LightShadows { kNone, kHard, kSoft };

// A light source at its object's transform; directional and spot lights shine along its Z axis.
class Light : public Component {
 public:
  Light();
  ~Light() override;

  LightType type = LightType::kPoint;
  Color color = Color::White();
  float intensity = 1.0F;
  float range = 10.0F;      // m, point and spot lights
  float spotAngle = 30.0F;  // degrees, full cone
  LightShadows shadows = LightShadows::kNone;
  float shadowStrength = 1.0F;  // 0..1
  int cullingMask = -1;         // layers lit, bit per layer
};

}  // namespace engine
