#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "kit/AISettings.h"

namespace game {

// The police's settings asset: the kit's AI driver settings plus what the pursuit drivers use to
// notice the player. A driver whose asset is a plain kit one falls back to these defaults.
struct PursuitAIConfig : kit::AISettings {
  // Layers 0, 8, 10, 11, 12, 13, 15 and 17: the world, cars and the city's solids.
  int ObstacleHitMask = 179457;
  float HitPointHeight = 0.5F;                 // m added to the line-of-sight ray's start
  float VisibilityArea = 150.0F;               // m, length of the line-of-sight ray
  float VisibilityAreaIgnoreObstacle = 30.0F;  // m, noticed this close whatever is between
  float HitDellayTime = 5.0F;                  // s between two line-of-sight rays

  static constexpr auto Fields() {
    return std::tuple_cat(
        kit::AISettings::Fields(),
        std::tuple{engine::Field("ObstacleHitMask", &PursuitAIConfig::ObstacleHitMask),
                   engine::Field("HitPointHeight", &PursuitAIConfig::HitPointHeight),
                   engine::Field("VisibilityArea", &PursuitAIConfig::VisibilityArea),
                   engine::Field("VisibilityAreaIgnoreObstacle",
                                 &PursuitAIConfig::VisibilityAreaIgnoreObstacle),
                   engine::Field("HitDellayTime", &PursuitAIConfig::HitDellayTime)});
  }
};

}  // namespace game
